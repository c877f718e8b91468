#pragma once
// A locomotive coupled as a wagon of another: every physics step its own engine sound and
// effects follow the leading locomotive's state, or idle while it stands loose.
#include <memory>
#include <vector>

#include "platform/audio/AudioSource.h"
#include "platform/core/Core.h"
#include "platform/fx/ParticleEmitter.h"
#include "train/TrainAudio.h"
#include "train/TrainParticles.h"

namespace Varnock::RailroadSystem {
class Wagon_v3;
}

class LocoWagon : public platform::Component {
 public:
  platform::Ref<Varnock::RailroadSystem::Wagon_v3> wagon;
  // The unit's own sound and effect sets; its wheels sound through its wagon.
  platform::Ref<platform::audio::AudioSource> engineSFX;
  platform::Ref<platform::audio::AudioSource> brakesSFX;
  float idleEnginePitch = 0.7f;
  float maxEnginePitch = 1.0f;
  platform::Ref<platform::fx::ParticleEmitter> smokeParticles;
  std::vector<platform::Ref<platform::fx::ParticleEmitter>> brakingSparksParticles;
  float minSmokeEmission = 2;
  float maxSmokeEmission = 60;

  std::unique_ptr<Varnock::RailroadSystem::TrainAudio> trainAudio;
  std::unique_ptr<Varnock::RailroadSystem::TrainParticles> _trainParticles;

  void onCreate() override;
  void onPhysicsStep() override;

  static void describe(platform::TypeBuilder<LocoWagon>& t);
};
