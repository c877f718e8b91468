/*
 * Builds small sound files in memory for the audio tests. A generated sine of interleaved floats
 * goes into either the WAV or the Ogg Vorbis encoder, and the resulting bytes go straight to a
 * decoder or to disk. The sample vector does not carry its own layout, so the encoder must be
 * given the same channel count and rate as the generator. The functions share no state, so calls
 * can come in any order.
 */
#include "TestSounds.h"

#include <vorbis/vorbisenc.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>

namespace testsounds {

std::vector<float> sine(int frames, int rate, int channels, float hz) {
  std::vector<float> s(static_cast<std::size_t>(frames) * channels);
  for (int i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c)
      s[i * channels + c] = (c == 0 ? 0.8f : 0.4f) * std::sin(2.0f * 3.14159265f * hz * i / rate);
  return s;
}

namespace {
// Writes the lowest byte first, as WAV needs: put(b, 16, 4) gives 16, 0, 0, 0. Higher bytes beyond
// `bytes` are dropped, which also makes negative samples come out right in two's complement.
void put(std::vector<std::uint8_t>& b, std::uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void tag(std::vector<std::uint8_t>& b, const char* t) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(t[i]));
}
}  // namespace

std::vector<std::uint8_t> wav(const std::vector<float>& samples, int channels, int rate, int formatTag, int bits) {
  std::vector<std::uint8_t> data;
  for (float f : samples) {
    if (formatTag == 3 && bits == 32) {
      std::uint32_t u;
      std::memcpy(&u, &f, 4);
      put(data, u, 4);
    } else if (formatTag == 3) {
      double d = f;
      std::uint64_t u;
      std::memcpy(&u, &d, 8);
      put(data, u, 8);
    } else if (bits == 8) {
      // 8-bit WAV samples are unsigned with silence at 128: 0.8 becomes 102 + 128 = 230.
      data.push_back(static_cast<std::uint8_t>(std::lround(f * 127.0f) + 128));
    } else {
      // The largest positive value, 32767 for 16 bits. A double is used because a float cannot
      // hold the 32-bit limit exactly.
      const double scale = std::ldexp(1.0, bits - 1) - 1;
      put(data, static_cast<std::uint64_t>(static_cast<std::int64_t>(std::llround(f * scale))), bits / 8);
    }
  }
  std::vector<std::uint8_t> b;
  tag(b, "RIFF");
  // Counts what follows this field: "WAVE" (4), the format chunk (8 + 16), the data chunk's header
  // (8) and the samples.
  put(b, 4 + 8 + 16 + 8 + data.size(), 4);
  tag(b, "WAVE");
  tag(b, "fmt ");
  put(b, 16, 4);
  put(b, formatTag, 2);
  put(b, channels, 2);
  put(b, rate, 4);
  put(b, rate * channels * bits / 8, 4);
  put(b, channels * bits / 8, 2);
  put(b, bits, 2);
  tag(b, "data");
  put(b, data.size(), 4);
  b.insert(b.end(), data.begin(), data.end());
  return b;
}

std::vector<std::uint8_t> ogg(const std::vector<float>& samples, int channels, int rate) {
  std::vector<std::uint8_t> out;
  vorbis_info vi;
  vorbis_info_init(&vi);
  vorbis_encode_init_vbr(&vi, channels, rate, 0.4f);
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_dsp_state vd;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block vb;
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  ogg_stream_init(&os, 1234);
  auto writePage = [&](ogg_page& og) {
    out.insert(out.end(), og.header, og.header + og.header_len);
    out.insert(out.end(), og.body, og.body + og.body_len);
  };
  ogg_packet h, hc, hcode;
  vorbis_analysis_headerout(&vd, &vc, &h, &hc, &hcode);
  // The three Vorbis headers must come first and in this order. The flush below closes their page,
  // so audio starts on a new one.
  ogg_stream_packetin(&os, &h);
  ogg_stream_packetin(&os, &hc);
  ogg_stream_packetin(&os, &hcode);
  ogg_page og;
  while (ogg_stream_flush(&os, &og)) writePage(og);
  const int frames = static_cast<int>(samples.size()) / channels;
  const int chunk = 1024;
  // The `<=` allows one more round with n = 0, which marks the end: 2000 frames go in as 1024, 976
  // and 0.
  for (int done = 0; done <= frames;) {
    const int n = std::min(chunk, frames - done);
    if (n > 0) {
      float** buf = vorbis_analysis_buffer(&vd, n);
      for (int i = 0; i < n; ++i)
        for (int c = 0; c < channels; ++c) buf[c][i] = samples[(done + i) * channels + c];
    }
    vorbis_analysis_wrote(&vd, n);  // 0 marks the end of the stream
    done += n;
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      ogg_packet op;
      while (vorbis_bitrate_flushpacket(&vd, &op)) {
        // Pages are written here only once they are full; the flush after the loop writes the
        // rest.
        ogg_stream_packetin(&os, &op);
        while (ogg_stream_pageout(&os, &og)) writePage(og);
      }
    }
    if (n == 0) break;
  }
  while (ogg_stream_flush(&os, &og)) writePage(og);
  // `vi` is cleared last because the encoder state refers to it.
  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  return out;
}

void writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  // Binary mode keeps bytes equal to a newline unchanged on Windows. The folder must already
  // exist, as the stream does not create it.
  std::ofstream f(path, std::ios::binary);
  f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace testsounds
