/*
 * Stateless helpers shared by the vehicle classes, working only on the parts passed in. Missing
 * parts are tolerated: a light is skipped, a direction reads 0, and a coupler span logs an error.
 */
#include "train/VehicleParts.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "platform/physics/Components.h"

namespace Varnock::RailroadSystem {

std::string couplersError(const platform::SceneObject& o) {
  std::string name = o.name();
  // The unsigned char parameter matters: toupper is undefined for negative values, which a plain
  // char may hold for non-ASCII letters.
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::toupper(c); });
  return "Couplers not set on " + name + ". Please manually set the couplers references and try again";
}

void toggleLights(const LightList& lights) {
  for (auto& l : lights)
    if (l) l->setEnabled(!l->enabled());
}

float couplersDistance(const platform::SceneObject& vehicle, const platform::physics::Rigidbody* front,
                       const platform::physics::Rigidbody* back) {
  if (!front || !back) {
    platform::log::error(couplersError(vehicle));
    return 0;
  }
  // Adding magnitudes assumes the couplers sit on opposite sides of the vehicle's origin: local z
  // of 6 and -5 gives 11.
  return std::fabs(front->transform().localPosition().z) + std::fabs(back->transform().localPosition().z);
}

int travelDirection(const platform::Transform& vehicle, const platform::physics::Rigidbody* body) {
  if (!body) return 0;
  // Velocity is turned into the vehicle's axes first, so the sign of z is relative to its nose and
  // not to the world.
  const float z = vehicle.inverseTransformDirection(body->velocity()).z;
  return z > 0 ? 1 : (z < 0 ? -1 : 0);
}

void toggleBell(TrainAudio* audio, platform::fx::Animator* bell) {
  if (audio) audio->ToogleBell();
  // BellOn is read after the toggle, so the animation shows the new state; without audio it is set
  // to false.
  if (bell) bell->setBool("BellPlaying", audio && audio->BellOn());
}

std::unique_ptr<TrainParticles> makeTrainParticles(const platform::Ref<platform::fx::ParticleEmitter>& smoke,
                                                   const std::vector<platform::Ref<platform::fx::ParticleEmitter>>& sparks,
                                                   float minSmokeEmission, float maxSmokeEmission) {
  VFX vfx;
  vfx.smokeParticles = smoke;
  vfx.brakingSparksParticles = sparks;
  vfx.minSmokeEmission = std::fabs(minSmokeEmission);
  vfx.maxSmokeEmission = std::fabs(maxSmokeEmission);
  return std::make_unique<TrainParticles>(vfx);
}

}  // namespace Varnock::RailroadSystem
