// The game's own train code per physics step, for the step-cost comparison in main.cpp.
#include <chrono>
#include <cstdio>
#include <string>

#include "platform/audio/AudioSystem.h"
#include "platform/core/Core.h"
#include "platform/physics/Rigidbody.h"
#include "train/TrainController_v3.h"

using Clock = std::chrono::steady_clock;

// Microseconds per step of the game's own train code: one engine frame holding one physics step.
double trainStepMicros(int wagons, int steps) {
  // The templates are loaded through the shared asset database, so the content directory is set in
  // the config before the engine is created.
  platform::EngineConfig config;
  config.contentDir = TRAIN_CONTENT_DIR;
  platform::Engine engine(config);
  platform::physics::KinematicWorld bodies;  // moves bodies by their velocity; next to nothing
  platform::audio::AudioSystem audio;
  engine.addSystem(&bodies);
  engine.addSystem(&audio);
  platform::log::setEcho(false);
  std::string error;
  auto loco = platform::AssetDatabase::get().load<platform::TemplateAsset>("templates/locomotive.json", error);
  auto box = platform::AssetDatabase::get().load<platform::TemplateAsset>("templates/box_wagon.json", error);
  auto tank = platform::AssetDatabase::get().load<platform::TemplateAsset>("templates/tank_wagon.json", error);
  // A failed load leaves an empty pointer. The caller gets -1, a value no measured time can have.
  if (!loco || !box || !tank) {
    std::fprintf(stderr, "cannot load the train templates: %s\n", error.c_str());
    return -1;
  }
  auto* l = engine.instantiate(platform::Template(loco))->getComponent<Varnock::RailroadSystem::TrainController_v3>();
  std::vector<platform::SceneObject*> list;
  // Even indices are box wagons and odd ones tank wagons, laid out behind the locomotive at z =
  // -16.5, -31.5, -46.5 and so on.
  for (int i = 0; i < wagons; ++i)
    list.push_back(engine.instantiate(platform::Template(i % 2 ? tank : box),
                                      platform::Pose{{0, 0, -16.5f - 15.0f * i}, platform::math::kIdentity}));
  l->AddWagons(list);
  l->CalculateWagonsPositions();
  l->EnginesOn(true);
  // 100 frames of 0.02 s give two seconds of full throttle before the clock starts, which keeps
  // the start-up out of the average.
  for (int i = 0; i < 100; ++i) {
    l->Acceleration(1);
    engine.frame(0.02f);
  }
  const auto t0 = Clock::now();
  for (int i = 0; i < steps; ++i) {
    // Each 500 steps hold 400 at full throttle and 100 at none, that is 8 s on and 2 s off.
    l->Acceleration(i % 500 < 400 ? 1.0f : 0.0f);
    engine.frame(0.02f);
  }
  const double total = std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
  // Both systems are locals declared after the engine and so are destroyed before it; they leave
  // its list while all three still exist.
  engine.removeSystem(&audio);
  engine.removeSystem(&bodies);
  // steps must be above zero, since the average divides by it.
  return total / steps;
}

