// The device backend on OpenAL: one OpenAL source per voice, one buffer per clip.
#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <unordered_map>

#include "platform/audio/AudioBackend.h"

namespace platform::audio {
namespace {

// Needs its context to be current for its whole life, since every al call acts on the current one.
// A voice whose source is 0 is valid but mute: calls on it do nothing and it reports neither
// playing nor paused.
class DeviceBackend final : public AudioBackend {
 public:
  DeviceBackend(ALCdevice* device, ALCcontext* context) : device_(device), context_(context) {
    // Loudness and placement are worked out by the sound system; OpenAL only pans.
    alDistanceModel(AL_NONE);
  }
  ~DeviceBackend() override {
    // Sources are deleted before buffers, because OpenAL refuses to delete a buffer still attached
    // to a source. The context must no longer be current when it is destroyed, and the device
    // closes last.
    for (auto& [id, v] : voices_)
      if (v.source) alDeleteSources(1, &v.source);
    for (auto& [clip, b] : buffers_) alDeleteBuffers(1, &b.buffer);
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context_);
    alcCloseDevice(device_);
  }
  const char* name() const override { return "OpenAL"; }

  Voice createVoice() override {
    ALuint s = 0;
    // OpenAL holds an error until it is read, so an old one is cleared here; otherwise it would be
    // blamed on the next call.
    alGetError();
    alGenSources(1, &s);
    if (alGetError() != AL_NO_ERROR) s = 0;  // out of sources: this voice stays quiet
    if (s) {
      // Positions are relative to OpenAL's own listener, which stays put, so pan can be passed
      // directly as a position.
      alSourcei(s, AL_SOURCE_RELATIVE, AL_TRUE);
      alSource3f(s, AL_POSITION, 0, 0, 0);
    }
    // Ids start at 1, which leaves 0 free to mean no voice, as AudioSource relies on.
    voices_[++next_] = VoiceData{s, nullptr};
    return next_;
  }
  void destroyVoice(Voice v) override {
    auto it = voices_.find(v);
    if (it == voices_.end()) return;
    if (it->second.source) {
      alSourceStop(it->second.source);
      alDeleteSources(1, &it->second.source);
    }
    voices_.erase(it);
  }

  void start(Voice v, std::shared_ptr<const AudioClip> clip, double from) override {
    auto* d = find(v);
    if (!d || !d->source) return;
    // A source must be stopped before its buffer can change. Detaching here also means an
    // unplayable clip leaves the voice idle instead of holding the old sound.
    alSourceStop(d->source);
    alSourcei(d->source, AL_BUFFER, 0);
    d->clip = clip;
    if (!clip || !clip->playable()) return;
    alSourcei(d->source, AL_BUFFER, static_cast<ALint>(bufferFor(clip)));
    alSourcei(d->source, AL_SAMPLE_OFFSET, offsetOf(*clip, from));
    alSourcePlay(d->source);
  }
  void stop(Voice v) override {
    // Rewinding returns the source to its initial state at offset 0, so it counts as neither
    // playing nor paused.
    if (auto* d = find(v); d && d->source) alSourceRewind(d->source);
  }
  void setPaused(Voice v, bool p) override {
    auto* d = find(v);
    if (!d || !d->source) return;
    // The state is checked because alSourcePlay restarts a source that is playing and starts one
    // that is stopped; unpausing must touch paused ones only.
    ALint st = state(*d);
    if (p && st == AL_PLAYING) alSourcePause(d->source);
    if (!p && st == AL_PAUSED) alSourcePlay(d->source);
  }
  void seek(Voice v, double t) override {
    if (auto* d = find(v); d && d->source && d->clip) alSourcei(d->source, AL_SAMPLE_OFFSET, offsetOf(*d->clip, t));
  }
  void setParams(Voice v, const VoiceParams& p) override {
    auto* d = find(v);
    if (!d || !d->source) return;
    alSourcef(d->source, AL_GAIN, std::max(0.0f, p.gain));
    // OpenAL requires a pitch above zero, so a pitch of 0 becomes a crawl instead of an error.
    alSourcef(d->source, AL_PITCH, std::max(0.001f, p.pitch));
    alSourcei(d->source, AL_LOOPING, p.loop ? AL_TRUE : AL_FALSE);
    // OpenAL's frame is right-handed (−z ahead); the game's is left-handed (+z ahead).
    alSource3f(d->source, AL_POSITION, p.pan.x, p.pan.y, -p.pan.z);
  }
  bool playing(Voice v) const override {
    auto it = voices_.find(v);
    return it != voices_.end() && it->second.source && state(it->second) == AL_PLAYING;
  }
  bool paused(Voice v) const override {
    auto it = voices_.find(v);
    return it != voices_.end() && it->second.source && state(it->second) == AL_PAUSED;
  }
  // Reads the offset in frames and divides by the clip's rate: 22050 at 44100 Hz gives 0.5
  // seconds.
  double time(Voice v) const override {
    auto it = voices_.find(v);
    if (it == voices_.end() || !it->second.source || !it->second.clip) return 0.0;
    ALint off = 0;
    alGetSourcei(it->second.source, AL_SAMPLE_OFFSET, &off);
    return static_cast<double>(off) / it->second.clip->sampleRate;
  }
  int voiceCount() const override { return static_cast<int>(voices_.size()); }
  // OpenAL advances its sources by itself, so there is no clock to step.
  void update(double) override {}

 private:
  struct VoiceData {
    ALuint source = 0;
    std::shared_ptr<const AudioClip> clip;
  };
  struct BufferData {
    std::shared_ptr<const AudioClip> clip;  // kept so the key stays unique while the buffer lives
    ALuint buffer = 0;
  };
  static ALint state(const VoiceData& d) {
    ALint st = AL_STOPPED;
    alGetSourcei(d.source, AL_SOURCE_STATE, &st);
    return st;
  }
  static ALint offsetOf(const AudioClip& c, double seconds) {
    double f = std::clamp(seconds, 0.0, c.lengthExact()) * c.sampleRate;
    // Caps at the last frame: in a clip of 44100 frames at 44100 Hz, 1.0 second gives 44100, which
    // becomes 44099. An offset at or past the end would be rejected. Needs a clip with at least
    // one frame.
    return std::min(static_cast<ALint>(f), static_cast<ALint>(c.frames() - 1));
  }
  // Uploads a clip on first use and shares the buffer between all voices playing it. Buffers stay
  // until the backend is destroyed.
  ALuint bufferFor(const std::shared_ptr<const AudioClip>& clip) {
    auto it = buffers_.find(clip.get());
    if (it != buffers_.end()) return it->second.buffer;
    ALuint b = 0;
    alGenBuffers(1, &b);
    alBufferData(b, clip->channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, clip->samples.data(),
                 static_cast<ALsizei>(clip->samples.size() * sizeof(std::int16_t)), clip->sampleRate);
    buffers_[clip.get()] = BufferData{clip, b};
    return b;
  }
  VoiceData* find(Voice v) {
    auto it = voices_.find(v);
    return it == voices_.end() ? nullptr : &it->second;
  }

  ALCdevice* device_;
  ALCcontext* context_;
  std::unordered_map<Voice, VoiceData> voices_;
  // Keyed by clip address; the shared pointer in the value stops that address being reused by
  // another clip.
  std::unordered_map<const AudioClip*, BufferData> buffers_;
  Voice next_ = 0;
};

}  // namespace

// Returns null with error set on failure, after undoing whatever was opened. The context is made
// current before the backend is built, because its constructor already calls OpenAL.
std::unique_ptr<AudioBackend> makeDeviceBackend(std::string& error) {
  ALCdevice* device = alcOpenDevice(nullptr);
  if (!device) {
    error = "no sound device could be opened";
    return nullptr;
  }
  ALCcontext* context = alcCreateContext(device, nullptr);
  if (!context || !alcMakeContextCurrent(context)) {
    if (context) alcDestroyContext(context);
    alcCloseDevice(device);
    error = "the sound device refused a context";
    return nullptr;
  }
  return std::make_unique<DeviceBackend>(device, context);
}

}  // namespace platform::audio
