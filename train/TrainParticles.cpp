/*
 * Turns a vehicle's driving state into emitter calls: smoke follows the engine and throttle,
 * sparks follow speed and brake. Emitters are started and stopped just on a change, judged by
 * isEmitting.
 */
#include "train/TrainParticles.h"

#include <cmath>

namespace Varnock::RailroadSystem {

TrainParticles::TrainParticles(VFX vfx) : _vfx(std::move(vfx)) {
  _reversedRotation = platform::math::angleAxis(180.0f, platform::math::kUp);
  // An empty emitter still gets an entry, so both lists share their indices.
  for (auto& e : _vfx.brakingSparksParticles)
    _brakingSparksTransforms.emplace_back(e ? &e->transform() : nullptr);
}

void TrainParticles::UpdateVFX(float currentSpeed, float acceleration, float brake, bool enginesOn,
                               bool smokeEnabled, bool brakingParticlesEnabled, int localDirection) {
  if (auto* smoke = _vfx.smokeParticles.get(); smokeEnabled && smoke) {
    if (smoke->isEmitting()) {
      // With limits 2 and 60, a throttle of -0.5 gives 31; fabs makes reverse smoke like forwards.
      const float e = platform::math::lerp(_vfx.minSmokeEmission, _vfx.maxSmokeEmission, std::fabs(acceleration));
      if (e != smoke->rateOverTime()) smoke->setRateOverTime(e);
    }
    if (enginesOn) {
      if (!smoke->isEmitting()) smoke->play();
    } else if (smoke->isEmitting()) {
      smoke->stop();
    }
  }

  if (!brakingParticlesEnabled) return;
  // Both limits are strict: a brake of exactly 0.5 makes no sparks.
  const bool active = std::fabs(currentSpeed) > 1.0f && brake > 0.5f;
  for (size_t i = 0; i < _vfx.brakingSparksParticles.size(); ++i) {
    auto* sparks = _vfx.brakingSparksParticles[i].get();
    if (!sparks) continue;
    if (active) {
      if (!sparks->isEmitting()) sparks->play();
      platform::Transform* t = i < _brakingSparksTransforms.size() ? _brakingSparksTransforms[i].get() : nullptr;
      if (sparks->isEmitting() && t) {
        // Direction 0 matches neither branch, so the last rotation stays.
        if (localDirection >= 1)
          t->setLocalRotation(platform::math::kIdentity);
        else if (localDirection < 0)
          t->setLocalRotation(_reversedRotation);
      }
    } else if (sparks->isEmitting()) {
      sparks->stop();
    }
  }
}

}  // namespace Varnock::RailroadSystem
