/*
 * Turns playback requests into backend voices: one reusable voice for the main clip, plus a
 * separate voice for each one-shot. A source joins the audio system on enable or on first use, and
 * system_ stays set while it belongs there. Calls such as play act on the backend at once, while
 * changed settings reach running voices through refresh, which the system runs at the end of the
 * frame before it drops finished one-shots. Voices belong to the system's backend, so they must be
 * released before system_ is cleared.
 */
#include "platform/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioSystem.h"
#include "platform/core/Log.h"

namespace platform::audio {
namespace {
// The static flag is shared by all sources, so a scene full of them logs one line instead of one
// per play.
void warnNoSystem() {
  static bool warned = false;
  if (warned) return;
  warned = true;
  log::warning("No audio system is running: sound sources stay silent");
}
}  // namespace

// Covers a source destroyed while still joined; otherwise the system would keep a dangling pointer
// and refresh it at the next frame end.
AudioSource::~AudioSource() {
  if (system_) {
    releaseVoices();
    system_->remove(this);
  }
}

void AudioSource::describe(TypeBuilder<AudioSource>& b) {
  b.field("clip", &AudioSource::clip_)
      .field("volume", &AudioSource::volume_)
      .field("pitch", &AudioSource::pitch_)
      .field("loop", &AudioSource::loop_)
      .field("mute", &AudioSource::mute_)
      .field("playOnAwake", &AudioSource::playOnAwake_)
      .field("spatialBlend", &AudioSource::spatialBlend_)
      .field("minDistance", &AudioSource::minDistance_)
      .field("maxDistance", &AudioSource::maxDistance_)
      .op("Play", &AudioSource::play)
      .op("Stop", &AudioSource::stop)
      .op("Pause", &AudioSource::pause)
      .op("UnPause", &AudioSource::unPause)
      .op("SetVolume", &AudioSource::setVolume)
      .op("SetPitch", &AudioSource::setPitch)
      .op("SetMute", &AudioSource::setMute);
}

// A source used before its onEnable (another component's onCreate) joins the system at once.
AudioSystem* AudioSource::system() {
  // The stored pointer wins over a lookup, so a joined source keeps talking to the backend that
  // owns its voices.
  if (system_) return system_;
  if (AudioSystem* s = AudioSystem::current()) {
    s->add(this);
    return s;
  }
  warnNoSystem();
  return nullptr;
}

// Setting the clip already held changes nothing, so playback goes on. A different clip stops the
// main voice and forgets any stored start position; one-shots play on.
void AudioSource::setClip(std::shared_ptr<AudioClip> c) {
  if (c == clip_) return;
  if (AudioSystem* s = system_; s && voice_) s->backend().stop(voice_);
  clip_ = std::move(c);
  pendingTime_ = 0;
}

// describe exposes volume_ as a bare member, which bypasses setVolume, so the value is clamped
// again on reading. NaN and infinity give 0.
float AudioSource::volume() const { return std::isfinite(volume_) ? std::clamp(volume_, 0.0f, 1.0f) : 0.0f; }
void AudioSource::setVolume(float v) { volume_ = std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; }
float AudioSource::spatialBlend() const { return std::isfinite(spatialBlend_) ? std::clamp(spatialBlend_, 0.0f, 1.0f) : 0.0f; }

void AudioSource::play() {
  AudioSystem* s = system();
  if (!s) return;
  AudioBackend& b = s->backend();
  // The voice is made on first play and reused until releaseVoices, so later plays restart the
  // same voice instead of stacking up.
  if (!voice_) voice_ = b.createVoice();
  double from = 0;
  // Three cases: a paused voice resumes where it stood, a stopped one starts at the position
  // setTime stored, and one still playing restarts from 0.
  if (b.paused(voice_)) from = b.time(voice_);
  else if (!b.playing(voice_)) from = pendingTime_;
  pendingTime_ = 0;
  VoiceParams p = s->paramsFor(*this, 1.0f);
  lastGain_ = p.gain;
  // Parameters go in before the start, so the first audible moment already has the right gain and
  // pan.
  b.setParams(voice_, p);
  b.start(voice_, clip_, from);
}

// Ends the one-shots for good, while the main voice is kept for the next play.
void AudioSource::stop() {
  pendingTime_ = 0;
  if (!system_) return;
  if (voice_) system_->backend().stop(voice_);
  for (auto& o : oneShots_) system_->backend().destroyVoice(o.voice);
  oneShots_.clear();
}

void AudioSource::pause() {
  if (!system_) return;
  if (voice_) system_->backend().setPaused(voice_, true);
  for (auto& o : oneShots_) system_->backend().setPaused(o.voice, true);
}

void AudioSource::unPause() {
  if (!system_) return;
  if (voice_) system_->backend().setPaused(voice_, false);
  for (auto& o : oneShots_) system_->backend().setPaused(o.voice, false);
}

// Each call gets its own voice, so shots overlap each other and the main clip. An empty or
// unplayable clip is refused before a voice is made.
void AudioSource::playOneShot(std::shared_ptr<AudioClip> c, float volumeScale) {
  AudioSystem* s = system();
  if (!s || !c || !c->playable()) return;
  AudioBackend& b = s->backend();
  Voice v = b.createVoice();
  VoiceParams p = s->paramsFor(*this, volumeScale);
  // A looping one-shot would never finish, so dropFinishedOneShots could never free its voice.
  p.loop = false;
  b.setParams(v, p);
  b.start(v, std::move(c), 0.0);
  // The scale is kept because refresh recomputes the gain from scratch and must apply it again.
  oneShots_.push_back({v, volumeScale});
}

bool AudioSource::isPlaying() const {
  if (!system_) return false;
  const AudioBackend& b = system_->backend();
  if (voice_ && b.playing(voice_)) return true;
  return std::any_of(oneShots_.begin(), oneShots_.end(), [&](const OneShot& o) { return b.playing(o.voice); });
}

bool AudioSource::isPaused() const { return system_ && voice_ && system_->backend().paused(voice_); }

// The backend's clock counts only while the voice plays or is paused; otherwise this returns the
// position the next play would start from.
float AudioSource::time() const {
  if (system_ && voice_) {
    const AudioBackend& b = system_->backend();
    if (b.playing(voice_) || b.paused(voice_)) return static_cast<float>(b.time(voice_));
  }
  return static_cast<float>(pendingTime_);
}

void AudioSource::setTime(float seconds) {
  // The last position there is: the start of the clip's last frame.
  const double last = clip_ && clip_->playable() ? (clip_->frames() - 1.0) / clip_->sampleRate : 0.0;
  // Example: a clip of 44100 frames at 44100 Hz has its last start at 44099 / 44100, so asking for
  // 5 seconds lands just below 1. Non-finite input gives 0.
  const double t = std::isfinite(seconds) ? std::clamp(static_cast<double>(seconds), 0.0, last) : 0.0;
  if (system_ && voice_) {
    AudioBackend& b = system_->backend();
    if (b.playing(voice_) || b.paused(voice_)) {
      b.seek(voice_, t);
      return;
    }
  }
  pendingTime_ = t;
}

// Needs system_ to be set. Mute, volume, pitch and movement are all picked up here, so a change is
// heard from the next frame end.
void AudioSource::refresh() {
  AudioBackend& b = system_->backend();
  if (voice_) {
    VoiceParams p = system_->paramsFor(*this, 1.0f);
    lastGain_ = p.gain;
    b.setParams(voice_, p);
  }
  for (const OneShot& o : oneShots_) {
    VoiceParams p = system_->paramsFor(*this, o.scale);
    p.loop = false;
    b.setParams(o.voice, p);
  }
}

void AudioSource::dropFinishedOneShots() {
  AudioBackend& b = system_->backend();
  std::erase_if(oneShots_, [&](const OneShot& o) {
    // Paused voices do not report as playing, so both states are tested; otherwise pausing a shot
    // would delete it.
    if (b.playing(o.voice) || b.paused(o.voice)) return false;
    b.destroyVoice(o.voice);
    return true;
  });
}

// Zeroing voice_ makes the next play create a fresh voice instead of using a destroyed id.
void AudioSource::releaseVoices() {
  if (!system_) return;
  if (voice_) system_->backend().destroyVoice(voice_);
  voice_ = 0;
  for (auto& o : oneShots_) system_->backend().destroyVoice(o.voice);
  oneShots_.clear();
}

void AudioSource::onEnable() {
  // Joining twice is harmless, since add ignores a source it already lists. With playOnAwake_ set,
  // the clip starts on every enable, not just the first.
  if (AudioSystem* s = AudioSystem::current()) s->add(this);
  if (playOnAwake_) play();
}

void AudioSource::onDisable() {
  if (!system_) return;
  releaseVoices();
  system_->remove(this);
  system_ = nullptr;
}

// After an earlier onDisable system_ is null, so this second pass returns at once.
void AudioSource::onDestroy() { onDisable(); }

PLATFORM_REGISTER(AudioSource);

}  // namespace platform::audio
