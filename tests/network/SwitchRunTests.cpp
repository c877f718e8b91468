// Cars driven through a switch on rail guidance: thrown from its button, the points send every
// car onto the branch that was set, at 10, 40 and 80 km/h, facing and trailing; a throw under
// a car is refused.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/physics/PhysicsSystem.h"
#include "track/RailroadSwitch_v3.h"
#include "track/TrackSwitchCkecker.h"

using namespace platform;
using namespace platform::physics;
using Varnock::RailroadSystem::RailroadSwitch_v3;
using json = nlohmann::json;

namespace {

constexpr double kRadius = 200;  // the diverging branch curves off at the points, z = 50
constexpr double kPoints = 50;

json rail(const char* name, bool curved, double z0, double length, bool active) {
  json pos = json::array(), tan = json::array(), ups = json::array();
  const double k = curved ? 1.0 / kRadius : 0;
  for (double s = -3; s <= length + 3 + 1e-9; s += 0.5) {
    const double a = s * k;
    pos.push_back({k ? (1 - std::cos(a)) / k : 0, 0, z0 + (k ? std::sin(a) / k : s)});
    tan.push_back({std::sin(a), 0, std::cos(a)});
    ups.push_back({0, 1, 0});
  }
  return {{"name", name}, {"id", curved ? 3 : (z0 > 0 ? 2 : 1)}, {"active", active},
          {"components", {{{"type", "RailCollider"}, {"fields", {{"positions", pos}, {"tangents", tan}, {"ups", ups}}}}}}};
}

json car(const std::string& name) {
  return {{"name", name},
          {"tag", "Train"},
          {"position", {0, -100, 0}},
          {"components", {{{"type", "Rigidbody"}, {"fields", {{"mass", 40000}}}},
                          {{"type", "BoxCollider"}, {"fields", {{"size", {3, 3, 12}}, {"center", {0, 0.8, 0}}}}}}},
          {"children",
           {{{"name", "F"}, {"position", {0, -1.5, 4.5}}, {"components", {{{"type", "BogieGuide"}}}}},
            {{"name", "R"}, {"position", {0, -1.5, -4.5}}, {"components", {{{"type", "BogieGuide"}}}}}}}};
}

// A point s metres along the through (x = 0) or diverging branch from the points, or before them
// for negative s; heading in radians about y.
struct Place {
  double x, z, heading;
};
Place along(bool diverging, double s) {
  if (!diverging || s <= 0) return {0, kPoints + s, 0};
  const double a = s / kRadius;
  return {kRadius * (1 - std::cos(a)), kPoints + kRadius * std::sin(a), a};
}

// Distance of a point from the centre line of the common track and the branch.
double offLine(bool diverging, const Vec3& p) {
  if (!diverging || p.z <= kPoints) return std::abs(p.x);
  return std::abs(kRadius - std::hypot(p.x - kRadius, p.z - kPoints));
}

struct SwitchRun : ::testing::Test {
  Engine engine;
  PhysicsSystem physicsSystem;
  RailroadSwitch_v3* points = nullptr;
  std::vector<Rigidbody*> cars;

  SwitchRun() { engine.addSystem(&physicsSystem); }
  ~SwitchRun() override { engine.removeSystem(&physicsSystem); }

  void build() {
    json doc = {{"objects",
                 {rail("Common", false, 0, kPoints, true), rail("Through", false, kPoints, 100, true),
                  rail("Diverging", true, kPoints, 100, false),
                  {{"name", "Switch"}, {"id", 4},
                   {"components", {{{"type", "RailroadSwitch_v3"},
                                    {"fields", {{"_railsColliders", {{{"ref", 2}}, {{"ref", 3}}}}}}}}}},
                  {{"name", "Occupancy"}, {"position", {0, 1, kPoints + 10}},
                   {"components", {{{"type", "BoxCollider"}, {"fields", {{"size", {8, 4, 30}}, {"isTrigger", true}}}},
                                   {{"type", "TrackSwitchCkecker"}, {"fields", {{"pSwitch", {{"ref", 4}}}}}}}}},
                  car("Car 1"), car("Car 2")}}};
    std::string error;
    ASSERT_TRUE(engine.loadSceneDocument(doc, "switch run", error)) << error;
    points = engine.find("Switch")->getComponent<RailroadSwitch_v3>();
    cars = {engine.find("Car 1")->getComponent<Rigidbody>(), engine.find("Car 2")->getComponent<Rigidbody>()};
  }
  // Car i at s metres (its centre), 14 m behind the car ahead.
  void place(bool diverging, double s, int i) {
    const Place p = along(diverging, s);
    cars[i]->transform().setPositionAndRotation({p.x, 1.5, p.z}, math::euler({0, float(p.heading * 180 / M_PI), 0}));
  }
  // Drives both cars at `kph` (negative: backwards) for `metres`; false if a bogie lost the rail.
  bool drive(float kph, double metres) {
    const float v = kph / 3.6f;
    const int steps = static_cast<int>(metres / std::abs(v) / 0.02);
    for (int i = 0; i < steps; ++i) {
      for (Rigidbody* c : cars) c->setVelocity(c->transform().forward() * v);
      engine.frame(0.02f);
      for (Rigidbody* c : cars)
        for (auto* g : c->sceneObject().getComponentsInChildren<BogieGuide>())
          if (!g->onRail()) return false;
    }
    return true;
  }
  double worstOffLine(bool diverging) {
    double worst = 0;
    for (Rigidbody* c : cars)
      for (auto* g : c->sceneObject().getComponentsInChildren<BogieGuide>())
        worst = std::max(worst, offLine(diverging, g->transform().position()));
    return worst;
  }
};

TEST_F(SwitchRun, FacingMovesTakeTheBranchThatWasSet) {
  for (bool diverging : {false, true}) {
    for (float kph : {10.0f, 40.0f, 80.0f}) {
      build();
      if (diverging) points->SwitchRailsIfCan();  // the button's throw
      ASSERT_EQ(points->Activated, diverging);
      place(false, -20, 0);
      place(false, -34, 1);
      engine.frame(0.02f);
      ASSERT_TRUE(drive(kph, 100)) << "derailed, diverging " << diverging << " at " << kph;
      EXPECT_LT(worstOffLine(diverging), 0.1) << "diverging " << diverging << " at " << kph;
      EXPECT_GT(cars[1]->transform().position().z, kPoints + 40);  // both cars well past the points
    }
  }
}

TEST_F(SwitchRun, TrailingMovesComeBackOntoTheCommonTrack) {
  for (bool diverging : {false, true}) {
    for (float kph : {10.0f, 40.0f, 80.0f}) {
      build();
      if (diverging) points->SwitchRailsIfCan();
      place(diverging, 80, 0);
      place(diverging, 94, 1);
      engine.frame(0.02f);
      ASSERT_TRUE(drive(-kph, 110)) << "derailed, diverging " << diverging << " at " << kph;
      EXPECT_LT(worstOffLine(diverging), 0.1) << "diverging " << diverging << " at " << kph;
      EXPECT_LT(cars[1]->transform().position().z, kPoints - 5);  // both cars back on the common track
    }
  }
}

TEST_F(SwitchRun, AThrowUnderACarIsRefusedAndItKeepsItsBranch) {
  build();
  place(false, -20, 0);
  cars[1]->sceneObject().setActive(false);  // one car is enough here
  cars.pop_back();
  engine.frame(0.02f);
  ASSERT_TRUE(drive(40, 30));  // the first car now stands over the points
  EXPECT_FALSE(points->canSwitch);
  points->SwitchRailsIfCan();
  EXPECT_FALSE(points->Activated);
  ASSERT_TRUE(drive(40, 60));
  EXPECT_LT(offLine(false, cars[0]->transform().position()), 0.1);
  EXPECT_TRUE(points->canSwitch);  // the car has left the volume
  points->SwitchRailsIfCan();
  EXPECT_TRUE(points->Activated);
}

}  // namespace
