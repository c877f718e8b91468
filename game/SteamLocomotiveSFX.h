#pragma once
// The steam engine's sound: its pitch and volume follow the locomotive's speed.
#include "platform/audio/AudioSource.h"
#include "platform/core/Core.h"
#include "platform/core/FloatCurve.h"
#include "train/TrainController_v3.h"

class SteamLocomotiveSFX : public platform::Component {
 public:
  // The pitch reaches its top at this speed, in km/h.
  static constexpr float kTopPitchSpeed = 70.0f;

  platform::Ref<Varnock::RailroadSystem::TrainController_v3> trainController;
  platform::Ref<platform::audio::AudioSource> engine_SFX;
  float engine_minPitch = 0;
  float engine_maxPitch = 0;
  platform::FloatCurve engine_volumeOverSpeed;

  void onFrame() override;

  static void describe(platform::TypeBuilder<SteamLocomotiveSFX>& t);

 private:
  // Each missing piece is reported once, not every frame.
  bool warnedController_ = false, warnedSource_ = false, warnedCurve_ = false;
};
