#pragma once
// A vehicle's particles: exhaust smoke scaled with the throttle, brake sparks turned to the travel direction.
#include <vector>

#include "platform/core/Core.h"
#include "platform/fx/ParticleEmitter.h"

namespace Varnock::RailroadSystem {

struct VFX {
  platform::Ref<platform::fx::ParticleEmitter> smokeParticles;
  std::vector<platform::Ref<platform::fx::ParticleEmitter>> brakingSparksParticles;
  float minSmokeEmission = 2;
  float maxSmokeEmission = 60;
};

class TrainParticles {
 public:
  explicit TrainParticles(VFX vfx);

  VFX _vfx;
  std::vector<platform::Ref<platform::Transform>> _brakingSparksTransforms;
  platform::Quat _reversedRotation;

  // Once per physics step; currentSpeed in km/h, localDirection 1 forwards, −1 backwards, 0 at rest.
  void UpdateVFX(float currentSpeed, float acceleration, float brake, bool enginesOn, bool smokeEnabled,
                 bool brakingParticlesEnabled, int localDirection);
};

}  // namespace Varnock::RailroadSystem
