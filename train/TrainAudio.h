#pragma once
// A vehicle's sounds: engine pitch from the smoothed throttle, rail clacks, rolling noise,
// brake squeal, horn, bell, coupling clank and the delayed air release.
#include "platform/audio/AudioSource.h"
#include "platform/core/Core.h"

namespace Varnock::RailroadSystem {

// The sound set of one vehicle; every operation skips a sound that is absent.
struct SFX {
  platform::Ref<platform::audio::AudioSource> hornSFX;
  platform::Ref<platform::audio::AudioSource> bellSFX;
  platform::Ref<platform::audio::AudioSource> engineSFX;
  platform::Ref<platform::audio::AudioSource> wheelsSFX;
  platform::Ref<platform::audio::AudioSource> wheelsBackgroundSFX;
  platform::Ref<platform::audio::AudioSource> brakesSFX;
  platform::Ref<platform::audio::AudioSource> wagonConnectionSFX;
  platform::Ref<platform::audio::AudioSource> airReleaseSFX;
  float minWheelsPitch = 0.6f;
  float maxWheelsPitch = 1.5f;
  float idleEnginePitch = 0.7f;
  float maxEnginePitch = 1.0f;
};

class TrainAudio {
 public:
  explicit TrainAudio(SFX sfx);

  SFX _sfx;
  float smoothTime = 10;  // kept for content; the engine smoothing uses its own 3 seconds
  float accelerationVelocity = 0;
  float railLength = 70;
  float pointOnRail = 0;
  float airReleaseDelay = 0;
  float acccc = 0;

  // Once per physics step; currentSpeed in km/h. isGrounded has no effect.
  void UpdateSFX(float currentSpeed, float brake, bool enginesOn, bool isGrounded, float _acceleration);
  void Honk();
  void ToogleBell();
  bool BellOn() const;
  void PlayConnectionSFX();
  // A timed routine for the owning vehicle to start: waits airReleaseDelay, then plays the release.
  platform::Routine PlayAirRelaseSFXDelay();

  static constexpr float EngineSmoothTime = 3.0f;
};

}  // namespace Varnock::RailroadSystem
