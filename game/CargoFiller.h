#pragma once
// A loading or unloading point: a trigger volume that fills the cargo wagon standing in it after
// a while, with noise and falling load, or empties it at once.
#include <memory>
#include <vector>

#include "platform/audio/AudioSource.h"
#include "platform/core/Core.h"
#include "platform/fx/ParticleEmitter.h"

class WagonDetails;

enum class WagonCargoStatus { NoChange = 0, Full = 1, Empty = 2 };
enum class WagonCargoType { WoodLogs = 0, WoodPlanks = 1, IronOre = 2, Coal = 3, SteelPlanks = 4 };

class CargoFiller : public platform::Component {
 public:
  float Filltime = 1;
  float tim = 0;
  bool isFilling = false;
  platform::Ref<WagonDetails> wagon;
  platform::Ref<platform::fx::ParticleEmitter> particle;
  WagonCargoType type = WagonCargoType::WoodLogs;
  WagonCargoStatus setStatusTo = WagonCargoStatus::NoChange;
  platform::Ref<platform::audio::AudioSource> audioSource;
  std::vector<std::shared_ptr<platform::audio::AudioClip>> dirtClips;

  void onTriggerStay(const platform::TriggerContact& contact) override;
  void onTriggerLeave(const platform::TriggerContact& contact) override;
  void onFrame() override;

  static void describe(platform::TypeBuilder<CargoFiller>& t);

 private:
  void playNoise();
  bool warnedNoClips_ = false;
};
