#pragma once
// A plain clip for the tests that play sounds and read their play state.
#include <cstddef>
#include <memory>

#include "platform/audio/AudioClip.h"

namespace testsupport {

// A mono clip of `seconds` at 1000 frames per second.
inline std::shared_ptr<platform::audio::AudioClip> monoClip(double seconds) {
  auto c = std::make_shared<platform::audio::AudioClip>();
  c->channels = 1;
  c->sampleRate = 1000;
  c->samples.assign(static_cast<std::size_t>(seconds * 1000 + 0.5), 100);
  return c;
}

}  // namespace testsupport
