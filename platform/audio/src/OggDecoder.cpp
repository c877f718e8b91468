// Ogg Vorbis reader on libvorbisfile, decoding a whole file held in memory (the browser build
// has its own, StbOggDecoder.cpp).
#ifndef __EMSCRIPTEN__
#include <vorbis/vorbisfile.h>

#include <cstring>

#include "platform/audio/AudioClip.h"

namespace platform::audio {
namespace {

// Read cursor over the caller's bytes, which it does not own. pos stays between 0 and the size, so
// the subtraction in readFn cannot wrap.
struct Memory {
  std::span<const std::uint8_t> bytes;
  std::size_t pos = 0;
};

// Follows fread: copies what is left and returns whole items, with 0 meaning the end. Asking for
// 8500 one-byte items with 300 left returns 300.
size_t readFn(void* out, size_t size, size_t n, void* src) {
  auto* m = static_cast<Memory*>(src);
  std::size_t want = size * n;
  std::size_t left = m->bytes.size() - m->pos;
  if (want > left) want = left;
  std::memcpy(out, m->bytes.data() + m->pos, want);
  m->pos += want;
  return size ? want / size : 0;
}

int seekFn(void* src, ogg_int64_t offset, int whence) {
  auto* m = static_cast<Memory*>(src);
  ogg_int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? ogg_int64_t(m->pos) : ogg_int64_t(m->bytes.size());
  ogg_int64_t p = base + offset;
  // Landing exactly on the end is allowed, since the library seeks there to learn the length. A
  // refused seek leaves pos unchanged.
  if (p < 0 || p > ogg_int64_t(m->bytes.size())) return -1;
  m->pos = static_cast<std::size_t>(p);
  return 0;
}

long tellFn(void* src) { return static_cast<long>(static_cast<Memory*>(src)->pos); }

}  // namespace

// Decodes the whole stream to interleaved 16-bit samples. On false, error says why and samples
// must not be used, though channels and sampleRate may already have changed.
bool decodeOgg(std::span<const std::uint8_t> bytes, AudioClip& clip, std::string& error) {
  Memory mem{bytes};
  OggVorbis_File vf;
  // No close callback, because the bytes belong to the caller and there is nothing to close.
  ov_callbacks cb{readFn, seekFn, nullptr, tellFn};
  // A failed open leaves nothing to clear; every exit after it must call ov_clear.
  if (ov_open_callbacks(&mem, &vf, nullptr, 0, cb) != 0) {
    error = "not a readable Ogg Vorbis stream";
    return false;
  }
  vorbis_info* info = ov_info(&vf, -1);
  if (!info || info->channels < 1 || info->channels > 2) {
    error = "unsupported format (" + std::to_string(info ? info->channels : 0) + " channels; mono or stereo only)";
    ov_clear(&vf);
    return false;
  }
  clip.channels = info->channels;
  clip.sampleRate = static_cast<int>(info->rate);
  clip.samples.clear();
  char buf[8192];
  int section = 0;
  for (;;) {
    // Asks for signed 16-bit samples. The result counts bytes over all channels, is often less
    // than the buffer, and is 0 at the end.
    long n = ov_read(&vf, buf, sizeof buf, 0 /*little endian*/, 2, 1, &section);
    if (n == 0) break;
    if (n < 0) {
      if (n == OV_HOLE) continue;  // a gap in the stream; the rest still plays
      error = "corrupt Ogg Vorbis data";
      ov_clear(&vf);
      clip.samples.clear();
      return false;
    }
    std::size_t old = clip.samples.size();
    // Two bytes make one sample, so 4096 bytes add 2048 samples, or 1024 stereo frames.
    clip.samples.resize(old + static_cast<std::size_t>(n) / 2);
    std::memcpy(clip.samples.data() + old, buf, static_cast<std::size_t>(n) / 2 * 2);
  }
  ov_clear(&vf);
  // Drop a trailing half frame, should a stream end oddly.
  clip.samples.resize(clip.samples.size() / clip.channels * clip.channels);
  if (clip.samples.empty()) {
    error = "the Ogg Vorbis stream holds no sound";
    return false;
  }
  return true;
}

}  // namespace platform::audio
#endif
