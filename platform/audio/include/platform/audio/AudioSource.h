#pragma once
// A sound source on a scene object: one clip played, paused and stopped, plus overlapping
// one-shots; heard in 3D from the object's position, blended with plain 2D sound.
#include <memory>
#include <vector>

#include "platform/audio/AudioBackend.h"
#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"
#include "platform/core/Registry.h"

namespace platform::audio {

class AudioSystem;

class AudioSource final : public Component {
 public:
  ~AudioSource() override;
  static void describe(TypeBuilder<AudioSource>& b);

  const std::shared_ptr<AudioClip>& clip() const { return clip_; }
  // A new clip stops what the source is playing.
  void setClip(std::shared_ptr<AudioClip> c);
  float volume() const;
  void setVolume(float v);  // clamped to 0 … 1
  float pitch() const { return pitch_; }
  void setPitch(float p) { pitch_ = p; }
  bool loop() const { return loop_; }
  void setLoop(bool l) { loop_ = l; }
  bool mute() const { return mute_; }
  void setMute(bool m) { mute_ = m; }
  bool playOnAwake() const { return playOnAwake_; }
  void setPlayOnAwake(bool p) { playOnAwake_ = p; }
  float spatialBlend() const;  // 0 plain 2D … 1 fully 3D
  void setSpatialBlend(float b) { spatialBlend_ = b; }
  float minDistance() const { return minDistance_; }
  void setMinDistance(float d) { minDistance_ = d; }
  float maxDistance() const { return maxDistance_; }
  void setMaxDistance(float d) { maxDistance_ = d; }
  // Share of the loudness taken away by what stands between the source and the listener (a cab
  // wall), 0 … 1; kept apart from the volume, which game code rewrites as it plays.
  float occlusion() const { return occlusion_; }
  void setOcclusion(float o) { occlusion_ = o < 0.0f ? 0.0f : (o > 1.0f ? 1.0f : o); }

  // Starts the clip at `time()` (0 unless set or paused); a source already playing starts over.
  void play();
  void stop();   // the clip and every one-shot; time back to 0
  void pause();
  void unPause();
  // Plays a clip over whatever else this source plays; one-shots overlap and end by themselves.
  void playOneShot(std::shared_ptr<AudioClip> c, float volumeScale = 1.0f);
  // The clip or any one-shot is sounding (paused ones are not).
  bool isPlaying() const;
  bool isPaused() const;
  // Seconds into the clip; writable while stopped (the next play starts there) or playing.
  float time() const;
  void setTime(float seconds);
  int oneShotCount() const { return static_cast<int>(oneShots_.size()); }
  // The loudness the backend was last given for the clip (volume, master, mute, distance).
  float effectiveGain() const { return lastGain_; }

  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;

 private:
  friend class AudioSystem;
  AudioSystem* system();
  void refresh();  // pushes this frame's parameters to the backend
  void dropFinishedOneShots();
  void releaseVoices();

  std::shared_ptr<AudioClip> clip_;
  float volume_ = 1.0f;
  float pitch_ = 1.0f;
  bool loop_ = false;
  bool mute_ = false;
  bool playOnAwake_ = false;
  float spatialBlend_ = 0.0f;
  float minDistance_ = 1.0f;
  float maxDistance_ = 500.0f;
  float occlusion_ = 0.0f;

  AudioSystem* system_ = nullptr;  // set while registered with a system
  Voice voice_ = 0;
  double pendingTime_ = 0;
  struct OneShot {
    Voice voice;
    float scale;
  };
  std::vector<OneShot> oneShots_;
  float lastGain_ = 0.0f;
};

}  // namespace platform::audio
