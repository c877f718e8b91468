// RIFF/WAVE reader: PCM 8/16/24/32-bit and IEEE float, mono or stereo, converted to 16-bit.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/audio/AudioClip.h"

namespace platform::audio {
namespace {

// Reads little-endian bytes on any machine: 44 AC 00 00 in hex is 44100. The top byte is widened
// to unsigned first, since shifting it as an int could reach the sign bit.
std::uint32_t u32(const std::uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t(p[3]) << 24); }
std::uint16_t u16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

// Leaves the top byte zero, so the caller has to extend the sign.
std::uint32_t u32From24(const std::uint8_t* p) { return p[0] | (p[1] << 8) | (std::uint32_t(p[2]) << 16); }

// Drops the low bits with rounding to nearest.
std::int16_t narrow(std::int32_t v, int shift) {
  // Adds half a step before shifting, in 64 bits so that large values cannot overflow. With shift
  // 8, 384 becomes 2, and the largest 24-bit value, 8388607, rounds up to 32768 and is clamped to
  // 32767.
  const std::int64_t r = (static_cast<std::int64_t>(v) + (std::int64_t(1) << (shift - 1))) >> shift;
  return static_cast<std::int16_t>(std::clamp<std::int64_t>(r, -32768, 32767));
}

std::int16_t fromFloat(double v) {
  v = std::clamp(v, -1.0, 1.0);
  // Scaling by 32767 keeps both ends in range: 1.0 gives 32767, -1.0 gives -32767 and 0.5 gives
  // 16384.
  return static_cast<std::int16_t>(std::lround(v * 32767.0));
}

}  // namespace

// Walks the chunks first and converts afterwards, so the format and data chunks may come in either
// order. The clip is not touched until all checks have passed, so a failure leaves it as it was.
bool decodeWav(std::span<const std::uint8_t> b, AudioClip& clip, std::string& error) {
  if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0) {
    error = "not a WAV file (no RIFF/WAVE header)";
    return false;
  }
  int format = -1, channels = 0, bits = 0, blockAlign = 0;
  std::uint32_t rate = 0;
  const std::uint8_t* data = nullptr;
  std::size_t dataSize = 0;
  std::size_t pos = 12;
  // Fewer than 8 bytes cannot hold a chunk header, so a short tail is ignored.
  while (pos + 8 <= b.size()) {
    const std::uint8_t* h = b.data() + pos;
    std::size_t size = u32(h + 4);
    std::size_t body = pos + 8;
    // The loop condition guarantees body is within the file, so the subtraction cannot wrap;
    // adding size to body instead could overflow where size_t is 32 bits.
    if (size > b.size() - body) {
      error = "chunk \"" + std::string(reinterpret_cast<const char*>(h), 4) + "\" runs past the end of the file";
      return false;
    }
    if (std::memcmp(h, "fmt ", 4) == 0) {
      if (size < 16) {
        error = "format chunk too short";
        return false;
      }
      const std::uint8_t* f = b.data() + body;
      format = u16(f);
      channels = u16(f + 2);
      rate = u32(f + 4);
      blockAlign = u16(f + 12);
      bits = u16(f + 14);
      // Extensible format: the real format tag is the first two bytes of the sub-format GUID.
      if (format == 0xFFFE && size >= 40) format = u16(f + 24);
    } else if (std::memcmp(h, "data", 4) == 0) {
      data = b.data() + body;
      dataSize = size;
    }
    // Chunks are padded to an even length that the size field leaves out: a 5-byte body is
    // followed by one extra byte. Unknown chunks are skipped this way too.
    pos = body + size + (size & 1);
  }
  if (format < 0) {
    error = "no format chunk";
    return false;
  }
  if (!data) {
    error = "no data chunk";
    return false;
  }
  const bool pcm = format == 1 && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
  const bool flt = format == 3 && (bits == 32 || bits == 64);
  if (!pcm && !flt) {
    error = "unsupported format (tag " + std::to_string(format) + ", " + std::to_string(bits) + " bits)";
    return false;
  }
  if (channels < 1 || channels > 2) {
    error = "unsupported format (" + std::to_string(channels) + " channels; mono or stereo only)";
    return false;
  }
  if (rate == 0 || rate > 384000) {
    error = "bad sample rate " + std::to_string(rate);
    return false;
  }
  const int bytesPerSample = bits / 8;
  if (blockAlign != bytesPerSample * channels) blockAlign = bytesPerSample * channels;
  // Rounds down to whole frames: 11 bytes of 16-bit stereo hold 5 samples, of which 4 are kept.
  const std::size_t count = dataSize / bytesPerSample / channels * channels;
  clip.samples.resize(count);
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t* s = data + i * bytesPerSample;
    std::int16_t v = 0;
    if (pcm) {
      switch (bits) {
        // 8-bit WAV is unsigned with silence at 128, so 0 becomes -32768, 128 becomes 0 and 255
        // becomes 32512.
        case 8: v = static_cast<std::int16_t>((int(s[0]) - 128) << 8); break;
        case 16: v = static_cast<std::int16_t>(u16(s)); break;
        // Shifting up and back down as a signed value copies bit 23 into the top byte, so FF FF FF
        // reads as -1 and not 16777215.
        case 24: v = narrow((static_cast<std::int32_t>(u32From24(s) << 8) >> 8), 8); break;
        case 32: v = narrow(static_cast<std::int32_t>(u32(s)), 16); break;
      }
    } else if (bits == 32) {
      float f;
      // Copied bytewise because samples in the file may not be aligned for a float. NaN and
      // infinity then become silence.
      std::memcpy(&f, s, 4);
      v = fromFloat(std::isfinite(f) ? f : 0.0f);
    } else {
      double d;
      std::memcpy(&d, s, 8);
      v = fromFloat(std::isfinite(d) ? d : 0.0);
    }
    clip.samples[i] = v;
  }
  clip.channels = channels;
  clip.sampleRate = static_cast<int>(rate);
  return true;
}

}  // namespace platform::audio
