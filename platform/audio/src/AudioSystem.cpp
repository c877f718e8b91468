/*
 * Owns the sound backend and decides how loud and from which direction each source is heard.
 * Sources and listeners add and remove themselves, and the system keeps bare pointers to them
 * without owning them. Each endFrame pushes fresh parameters to the voices, advances the backend,
 * then frees finished one-shots. When no device is wanted or available, a silent backend takes its
 * place, so backend_ is set once construction ends and callers need no null test.
 */
#include "platform/audio/AudioSystem.h"

#include <algorithm>

#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"

namespace platform::audio {

AudioSystem::AudioSystem(Output output) {
  if (output == Output::Device) {
    std::string error;
    backend_ = makeDeviceBackend(error);
    if (!backend_) log::warning("No sound device (" + error + "): sound stays silent");
  }
  // Taken before the fallback is installed, so it records both a failed device and a silent output
  // asked for.
  silent_ = !backend_;
  if (!backend_) backend_ = makeSilentBackend();
}

AudioSystem::~AudioSystem() {
  // An engine that outlives its sound system must not call it again.
  if (Engine* e = Engine::currentOrNull()) e->removeSystem(this);
  // Sources outliving the system keep working, silently, without a backend.
  for (AudioSource* s : sources_) {
    // Voices go first, because releaseVoices reaches the backend through system_ and does nothing
    // once that is null.
    s->releaseVoices();
    s->system_ = nullptr;
  }
}

AudioSystem* AudioSystem::current() {
  Engine* e = Engine::currentOrNull();
  return e ? e->system<AudioSystem>() : nullptr;
}

void AudioSystem::setMasterVolume(float v) { master_ = std::clamp(v, 0.0f, 1.0f); }

// Repeated calls keep a single entry, so a source is refreshed once per frame.
void AudioSystem::add(AudioSource* s) {
  if (std::find(sources_.begin(), sources_.end(), s) == sources_.end()) sources_.push_back(s);
  s->system_ = this;
}

// Leaves the source's own system_ untouched; the source clears it itself.
void AudioSystem::remove(AudioSource* s) { std::erase(sources_, s); }

void AudioSystem::addListener(AudioListener* l) {
  // Erasing first moves a listener that is enabled again to the end of the list without
  // duplicating it.
  std::erase(listeners_, l);
  listeners_.push_back(l);
  if (listeners_.size() > 1 && !warnedListeners_) {
    warnedListeners_ = true;
    log::warning("More than one audio listener is enabled; the last one enabled hears");
  }
}

void AudioSystem::removeListener(AudioListener* l) { std::erase(listeners_, l); }

VoiceParams AudioSystem::paramsFor(const AudioSource& s, float volumeScale) const {
  VoiceParams p;
  p.pitch = std::max(0.0f, s.pitch());
  p.loop = s.loop();
  // Example: volume 0.8, scale 0.5, master 1 and occlusion 0.25 give 0.8 * 0.5 * 1 * 0.75 = 0.3.
  float gain = s.mute() ? 0.0f : s.volume() * std::clamp(volumeScale, 0.0f, 1.0f) * master_ * (1.0f - s.occlusion());
  const float blend = s.spatialBlend();
  if (blend > 0.0f) {
    Vec3 ear{0.0f};
    Quat turn{1, 0, 0, 0};
    if (AudioListener* l = listener()) {
      ear = l->transform().position();
      turn = l->transform().rotation();
    }
    // The offset is turned into the listener's frame, so pan is relative to where it faces. With
    // no listener, the ear sits unturned at the origin.
    const Vec3 rel = glm::inverse(turn) * (s.transform().position() - ear);
    const float d = glm::length(rel);
    // Full loudness up to minDistance, falling as minDistance / distance, constant past maxDistance.
    const float lo = std::max(s.minDistance(), 0.0001f);
    const float hi = std::max(s.maxDistance(), lo);
    // Example: minDistance 2, maxDistance 10 and a distance of 4 give a fade of 0.5; at 20 the
    // distance counts as 10 and the fade is 0.2. With blend 0.5, the 0.5 fade scales the gain by
    // 0.75.
    const float fade = lo / std::clamp(d, lo, hi);
    gain *= 1.0f + (fade - 1.0f) * blend;
    // Pan's length equals the blend. A source at the ear has no direction, and the test also
    // avoids dividing by zero.
    if (d > 0.0001f) p.pan = rel / d * blend;
  }
  p.gain = gain;
  return p;
}

void AudioSystem::endFrame() {
  auto list = sources_;  // a source may leave the list while refreshed
  for (AudioSource* s : list) s->refresh();
  // Runs after the refresh so the silent clock uses this frame's pitch, and before the cleanup so
  // shots that end now are freed now. Unscaled time keeps slowed game time from slowing that
  // clock.
  backend_->update(Time::unscaledDeltaTime());
  for (AudioSource* s : sources_) s->dropFinishedOneShots();
}

}  // namespace platform::audio
