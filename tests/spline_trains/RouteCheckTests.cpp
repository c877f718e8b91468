// The content rule for switch triggers and their routes: on a small fixture, and on every scene.
#include <gtest/gtest.h>

#include <fstream>

#include "SplineFixture.h"
#include "spline_trains/SplineBasedLocomotive.h"
#include "spline_trains/SplineBasedWagon.h"
#include "spline_trains/SwitchTriggerRoutesCheck.h"
#include "track/RailroadSwitch_v3.h"
#include "track/RouteManager.h"
#include "track/SwitchTrigger.h"

using namespace platform;
using namespace Varnock::RailroadSystem;
using namespace splinetest;

namespace {

// Four stages share one fixture: a route that lacks the trigger's spline, both routes holding it,
// a train too long for the run-up, and a trigger far from the track. Each stage edits what the one
// before left, so their order matters.
TEST(SwitchTriggerRoutes, ARouteWithoutTheTriggersSplineIsAFault) {
  Engine engine;
  auto* manager = engine.createObject("Routes")->addComponent<RouteManager>();
  Spline* shared = straight(engine, 50, Vec3(0), "Shared");
  Spline* other = straight(engine, 50, Vec3(30, 0, 0), "Other");
  Spline* ahead = straight(engine, 50, Vec3(0, 0, 50), "Ahead");
  manager->CreateRoute();
  manager->CreateRoute();
  (*manager->Routes())[0].Splines({Route::SplineRef(shared), Route::SplineRef(ahead)});
  (*manager->Routes())[1].Splines({Route::SplineRef(other), Route::SplineRef(ahead)});
  auto* sw = engine.createObject("Points")->addComponent<RailroadSwitch_v3>();
  // Only routes 0 and 1 exist. The single fault expected below shows that index 7, which has no
  // route, adds none of its own.
  sw->_affectedRoutes = {0, 1, 7};
  auto* triggerObject = engine.createObject("Trigger");
  // Shared runs from z 0 to z 50, so this point is 40 m along it, the figure the length fault
  // quotes later. The trigger counts as standing on the spline although it is 1 m above it.
  triggerObject->transform().setPosition(Vec3(0, 1, 40));
  triggerObject->addComponent<SwitchTrigger>()->_railroadSwitches.emplace_back(sw);
  auto faults = CheckSwitchTriggerRoutes(engine);
  // Route 0 holds Shared and passes; only the second route, named Route 2, is at fault.
  ASSERT_EQ(faults.size(), 1u);
  EXPECT_EQ(faults[0], "Switch trigger Trigger: route Route 2 of switch Points does not hold the spline Shared the trigger stands on");
  (*manager->Routes())[1].Splines({Route::SplineRef(other), Route::SplineRef(shared), Route::SplineRef(ahead)});
  EXPECT_TRUE(CheckSwitchTriggerRoutes(engine).empty());
  // The routes reach Shared from Ahead and from Other: a train of 9 + 2 × 14 m behind its
  // locomotive's centre fits in the 40 m before the trigger, one of 9 + 3 × 14 m does not.
  auto* loco = engine.createObject("Loco")->addComponent<SplineBasedLocomotive>();
  loco->followersOffset = 9;
  for (int i = 0; i < 3; ++i) {
    auto* w = engine.createObject("Wagon")->addComponent<SplineBasedWagon>();
    w->followingOffset = 14;
    // The third wagon exists but stays out of linkedFollowers, so it does not count towards the 9
    // + 28 = 37 m.
    if (i < 2) loco->linkedFollowers.emplace_back(w);
  }
  EXPECT_TRUE(CheckSwitchTriggerRoutes(engine).empty());
  // Every wagon here has an offset of 14, so one more link makes the train 51 m, which is 11 m
  // more than the trigger's 40 m.
  loco->linkedFollowers.emplace_back(engine.findObjectsOfType<SplineBasedWagon>().back());
  faults = CheckSwitchTriggerRoutes(engine);
  ASSERT_EQ(faults.size(), 1u);
  EXPECT_EQ(faults[0], "Switch trigger Trigger: stands 40 m into the spline Shared, where a train 51 m long behind its "
                       "locomotive still has wagons on splines the routes of switch Points do not share");
  loco->linkedFollowers.pop_back();
  // A trigger away from every route spline is not judged.
  triggerObject->transform().setPosition(Vec3(100, 0, 0));
  (*manager->Routes())[1].Splines({Route::SplineRef(other)});
  // Route 2 now holds only Other, which would be a fault with the trigger still on Shared. At x
  // 100 it is 70 m from the nearest spline, so an empty list shows that distance decides.
  EXPECT_TRUE(CheckSwitchTriggerRoutes(engine).empty());
}

// Each scene gets an engine of its own, so no objects carry over to the next. Faults are added
// without stopping, to list them for all scenes in one run, while a scene that fails to load ends
// the test.
TEST(SwitchTriggerRoutes, EveryScenesTriggersKeepTheRule) {
  std::ifstream index(std::string(std::getenv("TRAIN_CONTENT_DIR") ? std::getenv("TRAIN_CONTENT_DIR") : "content") +
                      "/scenes/index.json");
  ASSERT_TRUE(index) << "no scene index";
  const auto scenes = nlohmann::json::parse(index);
  for (const auto& name : scenes) {
    Engine engine;
    log::setEcho(false);
    std::string error;
    ASSERT_TRUE(engine.loadSceneFile("scenes/" + name.get<std::string>(), error)) << error;
    for (const std::string& f : CheckSwitchTriggerRoutes(engine)) ADD_FAILURE() << name << ": " << f;
  }
}

}  // namespace
