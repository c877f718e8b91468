// Riding a turntable: a locomotive and two wagons stand on the bridge while it turns half round,
// then drive off along the exit it now faces. The bridge is a kinematic body carrying its rail;
// guidance and the standstill hold follow the rail under each bogie, not the world.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioSystem.h"
#include "platform/core/Core.h"
#include "platform/physics/PhysicsSystem.h"
#include "track/TurnTable.h"
#include "train/TrainController_v3.h"
#include "train/Wagon_v3.h"

using namespace platform;
using namespace Varnock::RailroadSystem;

namespace {

constexpr float kHalfBridge = 28.0f;  // a 56 m bridge holds an 18 m locomotive and two 14 m wagons
constexpr float kOverlap = 1.5f;      // rail strips run this far past the pit's rim

// A straight rail along +z of its object from z0 to z1, sampled every 0.5 m.
physics::RailCollider* straightRail(Engine& engine, const char* name, SceneObject* parent, float z0, float z1) {
  SceneObject* o = engine.createObject(name, parent);
  auto* rail = o->addComponent<physics::RailCollider>();
  physics::CentreLine line;
  for (float z = z0; z <= z1 + 1e-3f; z += 0.5f) {
    line.position.push_back({0, 0, z});
    line.tangent.push_back({0, 0, 1});
    line.up.push_back({0, 1, 0});
  }
  rail->setCentreLine(line);
  return rail;
}

struct TurntableRide : ::testing::Test {
  audio::AudioSystem audio{audio::AudioSystem::Output::Silent};
  physics::PhysicsSystem physics;
  Engine engine;
  TurnTable* table = nullptr;
  SceneObject* bridge = nullptr;
  std::vector<physics::BogieGuide*> guides;

  TurntableRide() {
    log::setEcho(false);
    engine.addSystem(&physics);
    engine.addSystem(&audio);
    SceneObject* root = engine.createObject("Turntable");
    bridge = engine.createObject("Bridge", root);
    auto* body = bridge->addComponent<physics::Rigidbody>();
    body->setKinematic(true);
    body->setUseGravity(false);
    straightRail(engine, "Bridge rails", bridge, -kHalfBridge - kOverlap, kHalfBridge + kOverlap);
    table = root->addComponent<TurnTable>();
    table->pivot.reset(&bridge->transform());
    for (float yaw : {0.0f, 75.0f, 180.0f}) {
      SceneObject* exit = engine.createObject("Exit " + std::to_string(int(yaw)));
      exit->transform().setRotation(math::euler(0, yaw, 0));
      straightRail(engine, "Exit rails", exit, kHalfBridge - kOverlap, 160);
    }
  }
  ~TurntableRide() override {
    engine.removeSystem(&audio);
    engine.removeSystem(&physics);
    log::setEcho(true);
  }

  SceneObject* place(const std::string& file, float z) {
    std::string error;
    auto t = AssetDatabase::get().load<TemplateAsset>("templates/" + file, error);
    EXPECT_TRUE(t && t->root) << error;
    if (!t || !t->root) return nullptr;
    SceneObject* o = engine.instantiate(Template(t), Pose{Vec3(0, 1.5f, z), Quat(1, 0, 0, 0)});
    for (auto* g : o->getComponentsInChildren<physics::BogieGuide>()) guides.push_back(g);
    return o;
  }
  Vec3 bogie(const physics::BogieGuide* g) const {
    const physics::RailGuide* r = g->guide();
    physics::WorldPose p = r->body()->pose();
    return p.position + p.rotation * r->desc().bogie;
  }
  void run(float seconds) {
    for (int i = 0, n = int(seconds / 0.02f + 0.5f); i < n; ++i) engine.frame(0.02f);
  }
};

struct Trip {
  float target;
  int steps;  // turning steps and the snap
};

struct TurntableTrip : TurntableRide, ::testing::WithParamInterface<Trip> {};

TEST_P(TurntableTrip, ATrainTurnsOnTheBridgeAndLeavesAlongTheExit) {
  const Trip trip = GetParam();
  const Vec3 exitDir(std::sin(glm::radians(trip.target)), 0, std::cos(glm::radians(trip.target)));
  // Couplers touching: the locomotive's centre 16 m from the first wagon's, wagons 14 m apart.
  auto* loco = place("locomotive.json", 14)->getComponent<TrainController_v3>();
  place("box_wagon.json", -2);
  place("tank_wagon.json", -16);
  ASSERT_EQ(guides.size(), 6u);
  run(2);
  ASSERT_EQ(loco->ConnectedWagons().size(), 2u) << "the wagons couple where they stand";
  // A turn of 180 degrees at 0.1 degree per step (5 degrees a second) with the train held on it.
  table->rotationSpeed = 0.1f;
  table->StartTurn(trip.target);
  // Starting at full turning speed, the train's ends (20 m out) lag the rail by some 5 cm for a
  // few steps; the bridge snaps its last half degree or less onto the target, a jump of up to
  // 17 cm there. The guides take both up within a few steps.
  float worstTurning = 0, worstArriving = 0;
  int steps = 0;
  auto worst = [&] {
    float w = 0;
    for (auto* g : guides) {
      EXPECT_TRUE(g->onRail()) << "step " << steps;
      w = std::max(w, std::fabs(g->guide()->frame().lateralError));
    }
    return w;
  };
  while (table->rotating && steps < 3000) {
    engine.frame(0.02f);
    ++steps;
    if (table->rotating) worstTurning = std::max(worstTurning, worst());
  }
  ASSERT_FALSE(table->rotating);
  EXPECT_EQ(steps, trip.steps) << "0.1 degree a step, and the snap";
  for (int i = 0; i < 50; ++i) {
    worstArriving = std::max(worstArriving, worst());
    engine.frame(0.02f);
  }
  const float settled = worst();
  EXPECT_LT(worstTurning, 0.06f);
  EXPECT_LT(worstArriving, 0.2f);
  EXPECT_LT(settled, 0.01f);
  auto lateral = [&](const Vec3& b) { return std::fabs(b.x * exitDir.z - b.z * exitDir.x); };
  EXPECT_GT(glm::dot(loco->transform().forward(), exitDir), 0.9999f) << "the locomotive turned with the bridge";
  for (auto* g : guides) EXPECT_LT(lateral(bogie(g)), 0.01f);

  // Off along the exit the bridge now faces, until the last wagon is far along it.
  loco->EnginesOn(true);
  loco->AutomaticBrakes(false);
  loco->Brake(0);
  loco->Acceleration(0.4f);
  float worstOnExit = 0;
  bool lastWagonOut = false;
  for (int i = 0; i < 50 * 120 && !lastWagonOut; ++i) {
    engine.frame(0.02f);
    lastWagonOut = true;
    for (auto* g : guides) {
      const Vec3 b = bogie(g);
      const float along = glm::dot(b, exitDir);
      if (along > kHalfBridge) worstOnExit = std::max(worstOnExit, lateral(b));
      if (along < kHalfBridge + 40) lastWagonOut = false;
      ASSERT_TRUE(g->onRail());
    }
  }
  EXPECT_TRUE(lastWagonOut);
  EXPECT_LT(worstOnExit, 0.05f);
  std::printf("worst lateral: turning %.1f mm, arriving %.1f mm, settled %.1f mm, on the exit %.1f mm\n",
              worstTurning * 1000, worstArriving * 1000, settled * 1000, worstOnExit * 1000);
}

// A half-turn, and a turn onto an exit that lies along neither axis.
INSTANTIATE_TEST_SUITE_P(Exits, TurntableTrip, ::testing::Values(Trip{180, 1796}, Trip{75, 747}));

}  // namespace
