#pragma once
// A decoded sound (WAV or Ogg Vorbis) held as 16-bit PCM, shared by every source that plays it.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

// Asset.h needs SceneObject complete (its Template holds a Ref<SceneObject>).
#include "platform/core/SceneObject.h"
#include "platform/core/Asset.h"

namespace platform::audio {

class AudioClip final : public Asset {
 public:
  int channels = 0;      // 1 or 2
  int sampleRate = 0;    // frames per second
  std::vector<std::int16_t> samples;  // interleaved by channel

  int frames() const { return channels > 0 ? static_cast<int>(samples.size()) / channels : 0; }
  // Seconds of sound; 0 for a clip that could not be read.
  float length() const { return sampleRate > 0 ? static_cast<float>(frames()) / sampleRate : 0.0f; }
  double lengthExact() const { return sampleRate > 0 ? static_cast<double>(frames()) / sampleRate : 0.0; }
  bool playable() const { return frames() > 0; }
  // Why the file gave no sound; empty for a good clip.
  std::string problem;
};

// Decoders fill `clip` and answer true, or answer false with `error` saying what is wrong.
bool decodeWav(std::span<const std::uint8_t> bytes, AudioClip& clip, std::string& error);
bool decodeOgg(std::span<const std::uint8_t> bytes, AudioClip& clip, std::string& error);
// Picks the decoder from the file's first bytes ("RIFF"/"OggS").
bool decodeSound(std::span<const std::uint8_t> bytes, AudioClip& clip, std::string& error);

// Reads a sound file (path as given, already resolved). Never null: a missing, corrupt or
// unsupported file gives a silent clip, with one warning naming the file.
std::shared_ptr<AudioClip> readAudioClip(const std::string& file, const std::string& displayName);

}  // namespace platform::audio
