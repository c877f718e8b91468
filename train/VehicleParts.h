#pragma once
// What every kind of locomotive and wagon does the same way with the parts its content gives it:
// its wheels and emitters as plain lists, its lights, its coupler span, its horn and bell, and
// the smoke and sparks of a locomotive.
#include <memory>
#include <vector>

#include "platform/core/Core.h"
#include "platform/fx/Animator.h"
#include "platform/fx/ParticleEmitter.h"
#include "train/IRailwayVehicle.h"
#include "train/TrainAudio.h"
#include "train/TrainParticles.h"

namespace Varnock::RailroadSystem {

// The parts a list still holds, in order: content may leave a slot empty or name a removed part.
template <class T>
std::vector<T*> livePointers(const std::vector<platform::Ref<T>>& refs) {
  std::vector<T*> out;
  out.reserve(refs.size());
  for (auto& r : refs)
    if (r) out.push_back(r.get());
  return out;
}

// Every slot of the list, empty ones included.
template <class T>
std::vector<T*> allPointers(const std::vector<platform::Ref<T>>& refs) {
  std::vector<T*> out;
  out.reserve(refs.size());
  for (auto& r : refs) out.push_back(r.get());
  return out;
}

// Switches each light of the list the other way.
void toggleLights(const LightList& lights);

// The span between a vehicle's couplers along its length; 0, with the error logged, unless both are set.
float couplersDistance(const platform::SceneObject& vehicle, const platform::physics::Rigidbody* front,
                       const platform::physics::Rigidbody* back);

// 1 when the body moves along the vehicle's forward axis, -1 against it, 0 at rest or without a body.
int travelDirection(const platform::Transform& vehicle, const platform::physics::Rigidbody* body);

// The bell rings or stops through the sound set, and its animation follows.
void toggleBell(TrainAudio* audio, platform::fx::Animator* bell);

// A locomotive's exhaust smoke and brake sparks; the emission range is taken as magnitudes.
std::unique_ptr<TrainParticles> makeTrainParticles(const platform::Ref<platform::fx::ParticleEmitter>& smoke,
                                                   const std::vector<platform::Ref<platform::fx::ParticleEmitter>>& sparks,
                                                   float minSmokeEmission, float maxSmokeEmission);

}  // namespace Varnock::RailroadSystem
