// Ogg Vorbis reader for the browser build, on stb_vorbis (Debian's libstb): the browser has no
// libvorbisfile. Same contract as the desktop's reader in OggDecoder.cpp.
#ifdef __EMSCRIPTEN__
#include <climits>
#include <cstdlib>
#include <cstring>

#include "platform/audio/AudioClip.h"

#include <stb_vorbis.h>

namespace platform::audio {

bool decodeOgg(std::span<const std::uint8_t> bytes, AudioClip& clip, std::string& error) {
  if (bytes.size() > static_cast<std::size_t>(INT_MAX)) {
    error = "not a readable Ogg Vorbis stream";
    return false;
  }
  int channels = 0, rate = 0;
  short* pcm = nullptr;
  const int frames = stb_vorbis_decode_memory(bytes.data(), static_cast<int>(bytes.size()), &channels, &rate, &pcm);
  if (frames < 0 || !pcm) {
    std::free(pcm);
    error = frames == -1 ? "not a readable Ogg Vorbis stream" : "corrupt Ogg Vorbis data";
    return false;
  }
  if (channels < 1 || channels > 2) {
    std::free(pcm);
    error = "unsupported format (" + std::to_string(channels) + " channels; mono or stereo only)";
    return false;
  }
  clip.channels = channels;
  clip.sampleRate = rate;
  clip.samples.assign(pcm, pcm + static_cast<std::size_t>(frames) * static_cast<std::size_t>(channels));
  std::free(pcm);
  if (clip.samples.empty()) {
    error = "the Ogg Vorbis stream holds no sound";
    return false;
  }
  return true;
}

}  // namespace platform::audio
#endif
