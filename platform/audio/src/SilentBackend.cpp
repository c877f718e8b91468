// The silent backend: a clock per voice, the same rules the device follows.
#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "platform/audio/AudioBackend.h"

namespace platform::audio {
namespace {

// Keeps time without making sound, so isPlaying, time and the end of a clip still work with no
// device. A paused voice keeps its playing flag set, so paused means both flags and playing means
// the first without the second.
class SilentBackend final : public AudioBackend {
 public:
  const char* name() const override { return "silent"; }

  Voice createVoice() override {
    voices_[++next_] = {};
    return next_;
  }
  void destroyVoice(Voice v) override { voices_.erase(v); }

  // Leaves params alone, since AudioSource sets them before starting.
  void start(Voice v, std::shared_ptr<const AudioClip> clip, double from) override {
    auto* s = find(v);
    if (!s) return;
    s->clip = std::move(clip);
    s->paused = false;
    if (!s->clip || !s->clip->playable()) {
      s->playing = false;
      s->time = 0;
      return;
    }
    s->playing = true;
    s->time = clampTime(*s, from);
  }
  void stop(Voice v) override {
    if (auto* s = find(v)) s->playing = false, s->paused = false, s->time = 0;
  }
  void setPaused(Voice v, bool p) override {
    // Only a started voice can be paused; a stopped one would otherwise begin its next life
    // paused.
    if (auto* s = find(v); s && s->playing) s->paused = p;
  }
  void seek(Voice v, double t) override {
    if (auto* s = find(v); s && s->clip) s->time = clampTime(*s, t);
  }
  void setParams(Voice v, const VoiceParams& p) override {
    if (auto* s = find(v)) s->params = p;
  }
  bool playing(Voice v) const override {
    auto it = voices_.find(v);
    return it != voices_.end() && it->second.playing && !it->second.paused;
  }
  bool paused(Voice v) const override {
    auto it = voices_.find(v);
    return it != voices_.end() && it->second.playing && it->second.paused;
  }
  double time(Voice v) const override {
    auto it = voices_.find(v);
    return it == voices_.end() ? 0.0 : it->second.time;
  }
  int voiceCount() const override { return static_cast<int>(voices_.size()); }

  // Moves each running voice on by dt scaled by its pitch, so a pitch of 0 holds it still. A voice
  // that reaches its end without looping goes idle at time 0.
  void update(double dt) override {
    for (auto& [id, s] : voices_) {
      if (!s.playing || s.paused) continue;
      // The clip cannot be null here, because playing is only set by start after it has checked
      // the clip.
      const double len = s.clip->lengthExact();
      s.time += dt * std::max(0.0f, s.params.pitch);
      if (s.time < len) continue;
      if (s.params.loop) {
        // The remainder carries the overshoot into the next round: length 2, time 1.9 and a step
        // of 0.25 give 2.15, then 0.15. It also copes with a step longer than the whole clip.
        s.time = std::fmod(s.time, len);
      } else {
        s.playing = false;
        s.time = 0;
      }
    }
  }

 private:
  struct State {
    std::shared_ptr<const AudioClip> clip;
    VoiceParams params;
    bool playing = false, paused = false;
    double time = 0;
  };
  static double clampTime(const State& s, double t) {
    // Written as a negated comparison so NaN falls to 0 along with negative times.
    if (!s.clip || !s.clip->playable() || !(t > 0)) return 0;
    // The start of the last frame is the latest position, so a started voice always has something
    // left to play.
    return std::min(t, (s.clip->frames() - 1.0) / s.clip->sampleRate);
  }
  State* find(Voice v) {
    auto it = voices_.find(v);
    return it == voices_.end() ? nullptr : &it->second;
  }
  std::unordered_map<Voice, State> voices_;
  Voice next_ = 0;
};

}  // namespace

std::unique_ptr<AudioBackend> makeSilentBackend() { return std::make_unique<SilentBackend>(); }

}  // namespace platform::audio
