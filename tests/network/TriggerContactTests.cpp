// Switch triggers, occupancy volumes and zones fed by the physics layer's own trigger reports:
// a car driven through the volumes step by step.
#include <gtest/gtest.h>

#include "FakeLocomotive.h"
#include "platform/physics/PhysicsSystem.h"
#include "track/HonkZone_v3.h"
#include "track/SwitchTrigger.h"
#include "track/TrackSwitchCkecker.h"

using namespace platform;
using Varnock::RailroadSystem::HonkZone_v3;
using Varnock::RailroadSystem::RailroadSwitch_v3;

namespace {

struct TriggerRun : ::testing::Test {
  Engine engine;
  physics::PhysicsSystem physicsSystem;
  nettest::FakeLocomotive* loco = nullptr;
  SceneObject* wagon = nullptr;

  void SetUp() override {
    engine.addSystem(&physicsSystem);
    std::string error;
    // Points trigger at z = 0, the switch's occupancy volume from z = 5 to 25, a horn zone at 40.
    ASSERT_TRUE(engine.loadSceneDocument(nlohmann::json::parse(R"({"objects": [
      {"name": "Switch", "id": 1, "components": [{"type": "RailroadSwitch_v3"}]},
      {"name": "Points", "components": [{"type": "BoxCollider", "fields": {"size": [4, 4, 1], "isTrigger": true}},
        {"type": "SwitchTrigger", "fields": {"_switchMode": 1, "_railroadSwitches": [{"ref": 1}]}}]},
      {"name": "Occupancy", "position": [0, 0, 15], "components": [
        {"type": "BoxCollider", "fields": {"size": [4, 4, 20], "isTrigger": true}},
        {"type": "TrackSwitchCkecker", "fields": {"pSwitch": {"ref": 1}}}]},
      {"name": "Horn", "position": [0, 0, 40], "components": [
        {"type": "BoxCollider", "fields": {"size": [4, 4, 1], "isTrigger": true}}, {"type": "HonkZone_v3"}]},
      {"name": "Loco", "tag": "Train", "position": [0, 0, -10], "components": [
        {"type": "Rigidbody", "fields": {"useGravity": false, "isKinematic": true}},
        {"type": "BoxCollider", "fields": {"size": [2, 2, 6]}}]},
      {"name": "Wagon", "tag": "Train", "position": [0, 0, -20], "components": [
        {"type": "Rigidbody", "fields": {"useGravity": false, "isKinematic": true}},
        {"type": "BoxCollider", "fields": {"size": [2, 2, 6]}}]}]})"),
                                         "triggers", error))
        << error;
    loco = engine.find("Loco")->addComponent<nettest::FakeLocomotive>();
    wagon = engine.find("Wagon");
    engine.frame(0.02f);
  }
  void TearDown() override { engine.removeSystem(&physicsSystem); }
  RailroadSwitch_v3* points() { return engine.find("Switch")->getComponent<RailroadSwitch_v3>(); }
  // Puts the locomotive's nose at z and the wagon 10 m behind, then runs a physics step.
  void at(float z) {
    loco->transform().setPosition({0, 0, z});
    wagon->transform().setPosition({0, 0, z - 10});
    engine.frame(0.02f);
  }
};

TEST_F(TriggerRun, ATrainRunningThroughThrowsOnceAndHoldsTheSwitchWhileOnIt) {
  at(0);  // over the points
  EXPECT_TRUE(points()->Activated);
  EXPECT_TRUE(points()->canSwitch);
  at(10);  // the wagon now on the points, the locomotive in the occupancy volume
  at(12);
  EXPECT_TRUE(points()->Activated);  // mode Once: the wagon's entry throws nothing
  EXPECT_FALSE(points()->canSwitch);
  points()->SwitchRailsIfCan();
  EXPECT_TRUE(points()->Activated);
  at(30);  // locomotive out, wagon still inside: its leave comes after the wagon's stay...
  EXPECT_TRUE(points()->canSwitch);
  at(30);  // ...and the wagon's next stay report closes the switch again
  EXPECT_FALSE(points()->canSwitch);
  at(40);  // both out; the horn zone hears the locomotive
  EXPECT_TRUE(points()->canSwitch);
  EXPECT_EQ(loco->honks, 1);
  points()->SwitchRailsIfCan();
  EXPECT_FALSE(points()->Activated);
}

}  // namespace
