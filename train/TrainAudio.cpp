/*
 * Drives a vehicle's sounds from its speed, brake and throttle. UpdateSFX carries state from step
 * to step: the smoothed throttle behind the engine's pitch and volume, and the distance count that
 * triggers rail clacks. Horn, bell, clank and air release are played on request, outside that
 * update.
 */
#include "train/TrainAudio.h"

#include <cmath>

namespace Varnock::RailroadSystem {

using platform::math::lerp;

TrainAudio::TrainAudio(SFX sfx) : _sfx(std::move(sfx)) {
  // A random start within the first third of a rail keeps vehicles from clacking in step.
  pointOnRail = platform::Random::range(0.0f, railLength / 3.0f);
  // Out of phase, so a train's rolling loops do not sound as one.
  if (auto* rolling = _sfx.wheelsBackgroundSFX.get(); rolling && rolling->clip())
    rolling->setTime(platform::Random::range(0.0f, rolling->clip()->length()));
}

void TrainAudio::UpdateSFX(float currentSpeed, float brake, bool enginesOn, bool, float _acceleration) {
  const float s = std::fabs(currentSpeed);
  const float dt = platform::Time::deltaTime();
  const float f = platform::math::clamp01(s * 0.01f);

  if (auto* engine = _sfx.engineSFX.get()) {
    acccc = platform::math::smoothDamp(acccc, std::fabs(_acceleration), accelerationVelocity, EngineSmoothTime, dt);
    engine->setPitch(lerp(_sfx.idleEnginePitch, _sfx.maxEnginePitch, acccc));
    engine->setVolume(lerp(0.2f, 1.0f, acccc));
    if (enginesOn) {
      if (!engine->isPlaying()) engine->play();
    } else if (engine->isPlaying()) {
      engine->stop();
    }
  }

  // The count grows by km/h times seconds: at 35 km/h and the default length of 70, a clack comes
  // about every 2 seconds.
  pointOnRail += s * dt;
  if (pointOnRail > railLength) {
    if (auto* clack = _sfx.wheelsSFX.get()) {
      clack->setVolume(lerp(0.2f, 1.0f, s * 0.05f));
      clack->setPitch(lerp(_sfx.minWheelsPitch, _sfx.maxWheelsPitch, f));
      // Stopping first makes the clack start from its beginning even if the last one is still
      // sounding.
      clack->stop();
      clack->play();
    }
    pointOnRail = 0;
  }

  if (auto* rolling = _sfx.wheelsBackgroundSFX.get()) rolling->setVolume(s / 40.0f);

  if (auto* squeal = _sfx.brakesSFX.get()) {
    const bool playing = squeal->isPlaying();
    // Starting needs both speed and a brake above 0.5; at exactly 0.5 a moving vehicle's squeal
    // stays as it is, on or off.
    if (s >= 0.5f && brake > 0.5f && !playing)
      squeal->play();
    else if (brake < 0.5f || (playing && s <= 0.5f))
      squeal->stop();
  }
}

void TrainAudio::Honk() {
  if (auto* horn = _sfx.hornSFX.get(); horn && !horn->isPlaying()) horn->play();
}

void TrainAudio::ToogleBell() {
  auto* bell = _sfx.bellSFX.get();
  if (!bell) return;
  if (bell->isPlaying())
    bell->stop();
  else
    bell->play();
}

bool TrainAudio::BellOn() const {
  auto* bell = _sfx.bellSFX.get();
  return bell && bell->isPlaying();
}

void TrainAudio::PlayConnectionSFX() {
  if (auto* clank = _sfx.wagonConnectionSFX.get()) clank->play();
}

// The routine reads this object again after the wait, so the object must outlive it.
platform::Routine TrainAudio::PlayAirRelaseSFXDelay() {
  co_await platform::waitSeconds(airReleaseDelay);
  if (auto* release = _sfx.airReleaseSFX.get()) release->play();
}

}  // namespace Varnock::RailroadSystem
