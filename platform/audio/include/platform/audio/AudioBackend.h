#pragma once
// What plays sound: voices that each play one clip. The silent backend keeps the same clock
// and play state as the device backend, so headless runs can ask what is playing.
#include <memory>
#include <string>

#include "platform/audio/AudioClip.h"
#include "platform/core/Math.h"

namespace platform::audio {

using Voice = int;  // 0 is no voice

// Everything a voice needs each frame, already worked out by the sound system.
struct VoiceParams {
  float gain = 1.0f;   // final loudness: volume × master × distance fade, 0 when muted
  float pitch = 1.0f;  // playback rate, > 0
  bool loop = false;
  // Direction from the listener in its own axes, length 0 … 1 (0: centred, 1: fully placed).
  Vec3 pan{0.0f};
};

class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  virtual const char* name() const = 0;

  virtual Voice createVoice() = 0;
  virtual void destroyVoice(Voice v) = 0;
  // Plays `clip` from `fromSeconds`; an unplayable clip leaves the voice stopped.
  virtual void start(Voice v, std::shared_ptr<const AudioClip> clip, double fromSeconds) = 0;
  virtual void stop(Voice v) = 0;             // stopped, time back to 0
  virtual void setPaused(Voice v, bool paused) = 0;
  virtual void seek(Voice v, double seconds) = 0;
  virtual void setParams(Voice v, const VoiceParams& p) = 0;

  virtual bool playing(Voice v) const = 0;    // sounding: started, not paused, not ended
  virtual bool paused(Voice v) const = 0;
  virtual double time(Voice v) const = 0;     // seconds into the clip
  virtual int voiceCount() const = 0;

  // Called once a frame with the real seconds gone by.
  virtual void update(double dt) = 0;
};

// Plays nothing; advances each playing voice by dt × pitch, ends or wraps it at the clip's end.
std::unique_ptr<AudioBackend> makeSilentBackend();
// Opens the default sound device through OpenAL; null with `error` set when there is none.
std::unique_ptr<AudioBackend> makeDeviceBackend(std::string& error);

}  // namespace platform::audio
