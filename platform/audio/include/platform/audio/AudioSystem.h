#pragma once
// The engine's sound service: picks the backend, keeps the master volume and the listener,
// and once a frame hands every source's loudness and placement to the backend.
#include <memory>
#include <vector>

#include "platform/audio/AudioBackend.h"
#include "platform/core/Engine.h"

namespace platform::audio {

class AudioSource;
class AudioListener;

class AudioSystem final : public System {
 public:
  enum class Output { Silent, Device };
  // Device output falls back to the silent backend, with one warning, when no device opens.
  explicit AudioSystem(Output output = Output::Silent);
  ~AudioSystem() override;

  // The current engine's sound system, or null.
  static AudioSystem* current();

  AudioBackend& backend() { return *backend_; }
  bool silent() const { return silent_; }
  float masterVolume() const { return master_; }
  void setMasterVolume(float v);

  AudioListener* listener() const { return listeners_.empty() ? nullptr : listeners_.back(); }
  const std::vector<AudioSource*>& sources() const { return sources_; }

  // What a source's voice gets this frame, for the clip (scale 1) or a one-shot.
  VoiceParams paramsFor(const AudioSource& s, float volumeScale) const;

  void endFrame() override;

 private:
  friend class AudioSource;
  friend class AudioListener;
  void add(AudioSource* s);
  void remove(AudioSource* s);
  void addListener(AudioListener* l);
  void removeListener(AudioListener* l);

  std::unique_ptr<AudioBackend> backend_;
  bool silent_ = true;
  float master_ = 1.0f;
  std::vector<AudioSource*> sources_;
  std::vector<AudioListener*> listeners_;
  bool warnedListeners_ = false;
};

}  // namespace platform::audio
