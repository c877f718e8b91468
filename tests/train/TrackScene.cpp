/*
 * Stands template vehicles on a test track and drives them through the engine in fixed steps of
 * 0.02 s. place() loads a vehicle, sets it on the track and keeps its bogie guides. run() samples
 * those guides after every frame, so the worst lateral error and the off-rail flag build up over
 * the life of the scene and are not reset between runs.
 */
#include "TrackScene.h"

#include <algorithm>

using namespace platform;
using namespace Varnock::RailroadSystem;

namespace {
constexpr float kComHeight = 1.5f;  // the templates' origin above the running surface
}

TrackScene::TrackScene() {
  engine.addSystem(&physics);
  engine.addSystem(&audio);
  railscene::configureWorld(physics.world());
  track = std::make_unique<railscene::TestTrack>(physics.world());
}

TrackScene::~TrackScene() {
  // The systems are declared after the engine, so they are destroyed before it and must be taken
  // out of it here.
  engine.removeSystem(&audio);
  engine.removeSystem(&physics);
}

SceneObject* TrackScene::place(const std::string& file, double s, bool backwards) {
  std::string error;
  auto t = AssetDatabase::get().load<TemplateAsset>("templates/" + file, error);
  if (!t || !t->root) {
    log::error(error);
    return nullptr;
  }
  const railscene::TrackFrame f = track->main().frame(s);
  const Vec3 forward = backwards ? -f.tangent : f.tangent;
  SceneObject* o = engine.instantiate(Template(t), Pose{f.position + f.up * kComHeight, math::lookRotation(forward, f.up)});
  for (auto* g : o->getComponentsInChildren<physics::BogieGuide>()) guides_.push_back(g);
  return o;
}

TrainController_v3* TrackScene::placeTrain(double s, int wagons) {
  SceneObject* loco = place("locomotive.json", s);
  // Centres lie half of each length apart: for s = 100 the wagons stand at 84, 70, 56.
  double at = s - (18.0 + 14.0) / 2;
  for (int i = 0; i < wagons; ++i, at -= 14.0) place(i % 2 ? "tank_wagon.json" : "box_wagon.json", at);
  return loco ? loco->getComponent<TrainController_v3>() : nullptr;
}

void TrackScene::measure() {
  for (auto* g : guides_) {
    if (!g || !g->guide()) continue;
    if (!g->onRail()) {
      offRail_ = true;
      continue;
    }
    worstLateral_ = std::max(worstLateral_, std::fabs(g->guide()->frame().lateralError));
  }
}

TrackScene::Lap TrackScene::driveLapAndBrake(Varnock::RailroadSystem::ILocomotive& loco) {
  Lap lap;
  loco.ToggleEngine();
  loco.Acceleration(1);
  const double length = track->length();
  for (int i = 0; i < 50 * 900 && lap.distance < length; ++i) {
    run(0.02f);
    lap.distance += loco.Speed_MPS() * 0.02;
    lap.topKph = std::max(lap.topKph, loco.Speed_KPH());
  }
  loco.Acceleration(0);  // automatic brakes: full service brake
  run(40);
  return lap;
}

void TrackScene::run(float seconds) {
  // Rounds to the nearest frame, as plain truncation could lose one; 0.1 s gives 5.
  const int frames = static_cast<int>(seconds / 0.02f + 0.5f);
  for (int i = 0; i < frames; ++i) {
    engine.frame(0.02f);
    measure();
  }
}
