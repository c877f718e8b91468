// The player's train at the main line's platform: stopped with its coach along the platform, its
// passenger doors open from the panel's door buttons and from the keys, figures waiting on the
// platform walk into the coach, and the doors close again.
#include <gtest/gtest.h>

#include "GameRun.h"
#include "game/PlatformPassengers.h"
#include "platform/physics/PhysicsSystem.h"
#include "track/TrainDoorsController.h"
#include "train/Wagon_v3.h"

using namespace platform;
using namespace Varnock::RailroadSystem;

#ifndef E2E_SCRIPTS
#define E2E_SCRIPTS "."
#endif

namespace {

TEST(PlatformDoors, ThePlayerStopsAtThePlatformAndOpensTheDoorsByTapAndKey) {
  log::setEcho(false);
  physics::PhysicsSystem world;
  e2e::GameRun run(std::string(E2E_SCRIPTS) + "/platform_doors.txt", 1, &world);
  ASSERT_TRUE(run.ok()) << run.error;
  ASSERT_TRUE(run.placeTrainAt(200));
  run.frames(2);
  TrainController_v3* loco = run.locomotive();
  ASSERT_NE(loco, nullptr);
  ASSERT_EQ(loco->WagonsScripts().size(), 4u);
  Wagon_v3* last = loco->WagonsScripts().back();
  auto* coach = last->getComponent<TrainDoorsController>();
  ASSERT_NE(coach, nullptr) << "seed 1: the free-build train's last wagon is a coach";
  PlatformPassengers* platform = nullptr;
  for (auto* p : run.engine.findObjectsOfType<PlatformPassengers>())
    if (p->sceneObject().name() == "Main platform passengers") platform = p;
  ASSERT_NE(platform, nullptr);

  // Drive on until the coach stands by the middle of the platform (x = 220), and stop.
  DemoUI_v3* panel = run.panel();
  panel->automaticBrakes->setIsOn(false);
  for (int f = 0; f < 60 * 50 && last->transform().position().x < 219; ++f) {
    const float v = loco->Speed_KPH(), target = last->transform().position().x < 205 ? 20.0f : 6.0f;
    panel->accelerationSlider->setValue(v < target - 0.2f ? 3.0f : 0.0f);
    panel->brakeSlider->setValue(v > target + 1.0f ? 1.0f : 0.0f);
    run.frames(1);
  }
  panel->accelerationSlider->setValue(0);
  panel->brakeSlider->setValue(1);
  run.frames(120);
  ASSERT_LT(loco->Speed_KPH(), 0.1f);
  EXPECT_NEAR(last->transform().position().x, 220, 3);

  // The panel's L DOORS button, tapped (the script, from 40 s): the platform is on the train's left.
  ASSERT_LT(run.seconds(), 39.0f);
  run.until([&] { return run.seconds() > 41; }, 60);
  EXPECT_TRUE(coach->PassengerLeftDoorOpen()) << "opened by the L DOORS button";
  EXPECT_FALSE(coach->PassengerRightDoorOpen());
  run.until([&] { return run.seconds() > 51; }, 30);
  EXPECT_GT(platform->Boarded(), 0);
  int aboard = 0;
  for (auto& child : coach->sceneObject().children()) aboard += child->compareTag("Passenger");
  EXPECT_GT(aboard, 0) << "figures walked into the coach";
  run.until([&] { return run.seconds() > 53; }, 30);
  EXPECT_FALSE(coach->PassengerLeftDoorOpen()) << "closed by the L DOORS button";

  // The keys: 3 opens the left doors and closes them again (the script, from 60 s).
  run.until([&] { return run.seconds() > 62; }, 60);
  EXPECT_TRUE(coach->PassengerLeftDoorOpen()) << "opened by key 3";
  EXPECT_FALSE(coach->PassengerRightDoorOpen());
  run.until([&] { return run.seconds() > 76; }, 30);
  EXPECT_FALSE(coach->PassengerLeftDoorOpen()) << "closed by key 3";
  log::setEcho(true);
}

}  // namespace
