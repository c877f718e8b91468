/*
 * Sets the engine sound's pitch and volume from the train's speed in every frame. The checks run
 * in order, and a missing controller or source ends the frame's work, while a missing curve still
 * lets the pitch follow.
 */
#include "game/SteamLocomotiveSFX.h"

#include <cmath>

using platform::log::warning;

void SteamLocomotiveSFX::onFrame() {
  if (!trainController) {
    if (!warnedController_) warning("SteamLocomotiveSFX on " + name() + " has no trainController: the engine sound stays as it is");
    warnedController_ = true;
    return;
  }
  if (!engine_SFX) {
    if (!warnedSource_) warning("SteamLocomotiveSFX on " + name() + " has no engine_SFX: there is no engine sound to follow the speed");
    warnedSource_ = true;
    return;
  }
  // Reversing gives a negative speed, which should sound like the same speed forwards.
  const float kph = std::fabs(trainController->Speed_KPH());
  const float t = platform::math::clamp01(kph / kTopPitchSpeed);
  // With pitches 0.8 and 1.6, 35 km/h gives t = 0.5 and a pitch of 1.2; from 70 km/h on it stays
  // at 1.6.
  engine_SFX->setPitch(engine_minPitch + (engine_maxPitch - engine_minPitch) * t);
  // Without a curve the source keeps its own volume rather than falling silent.
  if (engine_volumeOverSpeed.empty()) {
    if (!warnedCurve_) warning("SteamLocomotiveSFX on " + name() + " has no engine_volumeOverSpeed keys: the engine volume stays as it is");
    warnedCurve_ = true;
    return;
  }
  // The curve is read at the speed in km/h, not at the clamped t, so its keys can go on shaping
  // the volume above 70.
  engine_SFX->setVolume(engine_volumeOverSpeed.evaluate(kph));
}

void SteamLocomotiveSFX::describe(platform::TypeBuilder<SteamLocomotiveSFX>& t) {
  t.field("trainController", &SteamLocomotiveSFX::trainController)
      .field("engine_SFX", &SteamLocomotiveSFX::engine_SFX)
      .field("engine_minPitch", &SteamLocomotiveSFX::engine_minPitch)
      .field("engine_maxPitch", &SteamLocomotiveSFX::engine_maxPitch)
      .field("engine_volumeOverSpeed", &SteamLocomotiveSFX::engine_volumeOverSpeed);
}

PLATFORM_REGISTER(SteamLocomotiveSFX);
