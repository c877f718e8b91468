// The locomotive and wagon templates load, make a train and drive through ILocomotive.
#include <gtest/gtest.h>

#include "platform/audio/AudioSystem.h"
#include "platform/physics/PhysicsSystem.h"
#include "train/TrainCarCoupler.h"
#include "train/TrainController_v3.h"
#include "train/Wagon_v3.h"

using namespace platform;
using namespace Varnock::RailroadSystem;

namespace {

struct Templates : ::testing::Test {
  Engine engine;
  // No ground under these vehicles: the world has no gravity, so they run on the level.
  physics::PhysicsSystem world{physics::Settings{.gravity = {0, 0, 0}}};
  audio::AudioSystem audio{audio::AudioSystem::Output::Silent};
  Templates() {
    engine.addSystem(&world);
    engine.addSystem(&audio);
    log::setEcho(false);
  }
  ~Templates() override {
    engine.removeSystem(&audio);
    engine.removeSystem(&world);
    log::setEcho(true);
  }
  SceneObject* place(const std::string& file, Vec3 at) {
    std::string error;
    auto t = AssetDatabase::get().load<TemplateAsset>("templates/" + file, error);
    EXPECT_TRUE(t && t->root) << error;
    if (!t || !t->root) return nullptr;
    SceneObject* o = engine.instantiate(Template(t), Pose{at, math::kIdentity});
    // Held at its height, as rails would: nothing here takes the downforce that presses it onto them.
    o->getComponent<physics::Rigidbody>()->setConstraints(physics::kFreezePositionY);
    return o;
  }
  static TrainCarCoupler* coupler(SceneObject* o, const char* end) {
    return o->findChild(end)->getComponent<TrainCarCoupler>();
  }
};

TEST_F(Templates, ALocomotiveAndTwoWagonsCoupleAndRunThroughTheLocomotiveInterface) {
  SceneObject* lo = place("locomotive.json", {0, 0, 0});
  SceneObject* box = place("box_wagon.json", {0, 0, -16});
  SceneObject* tank = place("tank_wagon.json", {0, 0, -30});
  ASSERT_TRUE(lo && box && tank);
  auto* t = lo->getComponent<TrainController_v3>();
  auto* w1 = box->getComponent<Wagon_v3>();
  auto* w2 = tank->getComponent<Wagon_v3>();
  ASSERT_TRUE(t && w1 && w2);
  EXPECT_TRUE(lo->compareTag("Train"));
  EXPECT_NE(lo->findChild("Locomotive collider"), nullptr);
  EXPECT_TRUE(lo->findChild("Locomotive collider")->compareTag("Locomotive"));
  EXPECT_FLOAT_EQ(t->CouplersDistance(), 18);
  EXPECT_FLOAT_EQ(w1->CouplersDistance(), 14);

  // Couplers join the wagons in the order they touch.
  TriggerContact c1{lo->findChild("Back coupler"), nullptr, nullptr};
  coupler(box, "Front coupler")->onTriggerEnter(c1);
  TriggerContact c2{box->findChild("Back coupler"), nullptr, nullptr};
  coupler(tank, "Front coupler")->onTriggerEnter(c2);
  ASSERT_EQ(t->ConnectedWagons(), (std::vector<SceneObject*>{box, tank}));
  EXPECT_FLOAT_EQ(t->trainTotalWeight, 80 + 20 + 25);

  ILocomotive& loco = *t;
  loco.ToggleEngine();
  loco.Acceleration(1);
  for (int i = 0; i < 50 * 60; ++i) engine.frame(0.02f);
  const float level = 70 * t->HPT.evaluate(0);
  EXPECT_NEAR(loco.Speed_KPH(), level, 0.1f);
  EXPECT_GT(loco.Speed_KPH(), 60);
  for (Wagon_v3* w : {w1, w2})
    EXPECT_NEAR(w->getComponent<physics::Rigidbody>()->velocity().z, loco.Speed_MPS(), 1e-3f);
  EXPECT_TRUE(t->engineSFX->isPlaying());
  EXPECT_TRUE(t->smokeParticles->isEmitting());

  loco.Acceleration(0);  // automatic brakes: full brake
  for (int i = 0; i < 50 * 30; ++i) engine.frame(0.02f);
  // At rest the coupler joints still correct sub-millimetre errors a kilometre out, so the bodies
  // keep a residual of well under a millimetre per second.
  EXPECT_LT(loco.Speed_MPS(), 2e-3f);
  EXPECT_LT(glm::length(w2->getComponent<physics::Rigidbody>()->velocity()), 2e-3f);
  // The train kept its spacing: each wagon moved exactly as far as the locomotive.
  EXPECT_NEAR(box->transform().position().z - lo->transform().position().z, -16, 1e-2f);
  EXPECT_NEAR(tank->transform().position().z - lo->transform().position().z, -30, 1e-2f);
}

}  // namespace
