/*
 * Turns samples into an Ogg Vorbis stream in memory with libvorbis. Samples go to the analysis in
 * chunks, come back as blocks, become packets and then pages, and each finished page is appended
 * to the result. The loop runs until the page marked as the last has come out.
 */
#include "OggEncode.h"

#include <vorbis/vorbisenc.h>

namespace voiceovers {

std::vector<std::uint8_t> encodeOgg(const std::vector<std::int16_t>& samples, int sampleRate, std::string& error) {
  std::vector<std::uint8_t> out;
  auto emit = [&out](const ogg_page& page) {
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
  };
  vorbis_info vi;
  vorbis_info_init(&vi);
  // Quality 0.2 (about 35 kbit/s for mono speech at espeak-ng's rate): clear speech, no audible hiss.
  if (vorbis_encode_init_vbr(&vi, 1, sampleRate, 0.2f) != 0) {
    // Only the info structure exists yet, so it is all there is to clear; `out` is still empty.
    vorbis_info_clear(&vi);
    error = "the Vorbis encoder refuses mono at " + std::to_string(sampleRate) + " Hz";
    return out;
  }
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_dsp_state vd;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block vb;
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  ogg_stream_init(&os, 1);
  ogg_packet header, comments, codebooks;
  // Decoders need these three packets before any audio, in this order. The flush after them closes
  // the page, so audio starts on a fresh one.
  vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
  ogg_stream_packetin(&os, &header);
  ogg_stream_packetin(&os, &comments);
  ogg_stream_packetin(&os, &codebooks);
  ogg_page page;
  while (ogg_stream_flush(&os, &page)) emit(page);

  constexpr std::size_t kChunk = 4096;
  std::size_t at = 0;
  bool ended = false;
  while (!ended) {
    // Becomes 0 once all samples are handed over, or at once for empty input, and that ends the
    // stream.
    const std::size_t n = std::min(kChunk, samples.size() - at);
    if (n > 0) {
      float** buf = vorbis_analysis_buffer(&vd, static_cast<int>(n));
      for (std::size_t i = 0; i < n; ++i) buf[0][i] = samples[at + i] / 32768.0f;
      vorbis_analysis_wrote(&vd, static_cast<int>(n));
      at += n;
    } else {
      vorbis_analysis_wrote(&vd, 0);  // the end of the stream
    }
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      ogg_packet packet;
      while (vorbis_bitrate_flushpacket(&vd, &packet)) {
        ogg_stream_packetin(&os, &packet);
        while (ogg_stream_pageout(&os, &page)) {
          emit(page);
          if (ogg_page_eos(&page)) ended = true;
        }
      }
    }
  }
  // Taken down in reverse order of dependence: the block and the analysis state refer to `vi`, so
  // it goes last.
  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  return out;
}

}  // namespace voiceovers
