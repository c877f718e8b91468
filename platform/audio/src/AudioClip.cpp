/*
 * Turns a sound file into a clip, choosing the decoder by the file's first four bytes and not by
 * its extension.
 */
#include "platform/audio/AudioClip.h"

#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/core/Files.h"
#include "platform/core/Log.h"

namespace platform::audio {

bool decodeSound(std::span<const std::uint8_t> bytes, AudioClip& clip, std::string& error) {
  // The size test guards the compare, which would read past the end of a shorter file.
  if (bytes.size() >= 4 && std::memcmp(bytes.data(), "RIFF", 4) == 0) return decodeWav(bytes, clip, error);
  if (bytes.size() >= 4 && std::memcmp(bytes.data(), "OggS", 4) == 0) return decodeOgg(bytes, clip, error);
  error = bytes.empty() ? "the file is empty" : "unsupported format (neither WAV nor Ogg Vorbis)";
  return false;
}

std::shared_ptr<AudioClip> readAudioClip(const std::string& file, const std::string& displayName) {
  auto clip = std::make_shared<AudioClip>();
  clip->path = displayName;
  std::vector<std::uint8_t> bytes;
  std::string error;
  if (!readWholeFile(file, bytes)) {
    error = "file not found or unreadable";
  } else {
    if (!decodeSound(bytes, *clip, error)) {
      // A decoder may have filled part of the clip before failing; emptying it makes playable()
      // false and length() 0.
      clip->samples.clear();
      clip->channels = 0;
      clip->sampleRate = 0;
    }
  }
  if (!error.empty()) {
    clip->problem = error;
    log::warning("Sound \"" + displayName + "\" cannot be played: " + error + "; its sources stay silent");
  }
  return clip;
}

}  // namespace platform::audio
