// The turntable in the whole game, driven as a player would: a locomotive leaves its wagons, takes
// the switch to the turntable, stops on the bridge, opens the turntable's screen with its button,
// picks an exit and leaves along it. A train driven toward the pit while the bridge faces
// elsewhere is stopped before the edge.
#include <gtest/gtest.h>

#include <cmath>

#include "GameRun.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/ui/Selectable.h"
#include "track/RailroadSwitch_v3.h"
#include "track/TrackSwitchButton.h"
#include "track/TurnTable.h"
#include "track/TurntableButton.h"
#include "track/TurntableUI.h"
#include "train/Wagon_v3.h"

using namespace platform;
using Varnock::RailroadSystem::RailroadSwitch_v3;
using Varnock::RailroadSystem::TrainController_v3;

#ifndef E2E_SCRIPTS
#define E2E_SCRIPTS "."
#endif

namespace {

const Vec3 kPit(794, 0, -35);  // the bridge's pivot, in plan

float planDistance(Vec3 a, Vec3 b) { return glm::length(glm::vec2(a.x - b.x, a.z - b.z)); }

struct TurntableTrip : ::testing::Test {
  physics::PhysicsSystem world;
  std::unique_ptr<e2e::GameRun> run;
  TrainController_v3* loco = nullptr;
  TurnTable* table = nullptr;

  TurntableTrip() { log::setEcho(false); }
  ~TurntableTrip() override {
    run.reset();
    log::setEcho(true);
  }
  // The free-build train on the main line before the turntable's switch, its wagons left behind.
  void start() {
    run = std::make_unique<e2e::GameRun>(std::string(E2E_SCRIPTS) + "/idle.txt", 5, &world);
    ASSERT_TRUE(run->ok()) << run->error;
    ASSERT_TRUE(run->placeTrainAt(500));
    run->frames(2);
    loco = run->locomotive();
    ASSERT_NE(loco, nullptr);
    table = run->engine.findObjectOfType<TurnTable>();
    ASSERT_NE(table, nullptr);
    run->panel()->automaticBrakes->setIsOn(false);
    // Leave the wagons where they stand, for good.
    for (auto* w : loco->WagonsScripts()) w->decouplingSettings = Varnock::RailroadSystem::WagonDecouplingSettings::NeverRecouple;
    loco->DecoupleFirstWagon();
    for (int f = 0; f < 60 * 4; ++f) drive(6);
    ASSERT_TRUE(loco->ConnectedWagons().empty());
    // The switch's button, tapped on the map view where every switch has its button.
    SceneObject* j = run->engine.find("Turntable junction");
    ASSERT_NE(j, nullptr);
    auto* sw = j->getComponentInChildren<RailroadSwitch_v3>();
    ui::Button* map = run->engine.find("Map button")->getComponent<ui::Button>();
    map->press();
    run->frames(1);
    for (auto* b : run->engine.findObjectsOfType<TrackSwitchButton>())
      if (b->switchRail.get() == sw) b->getComponent<ui::Button>()->press();
    map->press();
    run->frames(1);
    ASSERT_TRUE(sw->Activated) << "set for the turntable's lead";
  }
  void drive(float kph) {
    const float v = loco->Speed_KPH();
    run->panel()->accelerationSlider->setValue(v < kph - 0.2f ? 3.0f : 0.0f);
    run->panel()->brakeSlider->setValue(v > kph + 1.0f ? 1.0f : 0.0f);
    run->frames(1);
  }
  void halt() {
    run->panel()->accelerationSlider->setValue(0);
    run->panel()->brakeSlider->setValue(1);
    run->frames(120);
  }
  bool offRail() const {
    bool off = false;
    for (auto* g : loco->sceneObject().getComponentsInChildren<physics::BogieGuide>()) off = off || !g->onRail();
    return off;
  }
  std::vector<Transform*> bogies() const {
    std::vector<Transform*> out;
    for (auto* g : loco->sceneObject().getComponentsInChildren<physics::BogieGuide>()) out.push_back(&g->transform());
    return out;
  }
};

TEST_F(TurntableTrip, ALocomotiveTurnsOnTheBridgeAndLeavesByAnotherExit) {
  start();
  if (HasFatalFailure()) return;
  // Along the lead and onto the bridge, which faces the lead; stop with the locomotive on it.
  for (int f = 0; f < 60 * 200 && planDistance(loco->transform().position(), kPit) > 1.0f; ++f) {
    drive(planDistance(loco->transform().position(), kPit) > 30 ? 15.0f : 4.0f);
    ASSERT_FALSE(offRail()) << "at " << loco->transform().position().x << ", " << loco->transform().position().z;
  }
  halt();
  ASSERT_LT(planDistance(loco->transform().position(), kPit), 2.0f) << "on the bridge";

  // The turntable's own button opens its screen; the 180 degree exit turns the bridge.
  auto* button = run->engine.findObjectOfType<TurntableButton>();
  ASSERT_NE(button, nullptr);
  button->getComponent<ui::Button>()->press();
  run->frames(1);
  TurntableUI* screen = TurntableUI::Instance.get();
  ASSERT_NE(screen, nullptr);
  ASSERT_TRUE(screen->turntableUI->activeSelf());
  EXPECT_FALSE(screen->controlls->activeSelf()) << "the driving controls are hidden";
  EXPECT_TRUE(table->cemera->activeSelf());
  int shown = 0;
  for (auto& b : screen->btns) shown += b->activeSelf();
  EXPECT_EQ(shown, 8) << "every 45 degrees one end of the bridge faces a track";
  screen->btns[12]->getComponent<ui::Button>()->press();  // 180 degrees
  run->frames(1);
  ASSERT_TRUE(table->rotating);
  EXPECT_FALSE(screen->btnBack->activeSelf());
  for (int f = 0; f < 60 * 40 && table->rotating; ++f) run->frames(1);
  ASSERT_FALSE(table->rotating);
  run->frames(30);
  EXPECT_FALSE(screen->turntableUI->activeSelf()) << "the screen closes on arrival";
  EXPECT_TRUE(screen->controlls->activeSelf());
  EXPECT_GT(glm::dot(loco->transform().forward(), Vec3(0, 0, -1)), 0.999f) << "the locomotive faces the south exit";
  ASSERT_FALSE(offRail());

  // Forward along the south exit, on its centre line.
  float worst = 0;
  for (int f = 0; f < 60 * 60 && loco->transform().position().z > kPit.z - 45; ++f) {
    drive(10);
    ASSERT_FALSE(offRail());
    for (Transform* b : bogies())
      if (b->position().z < kPit.z - 17) worst = std::max(worst, std::fabs(b->position().x - kPit.x));
  }
  EXPECT_LT(loco->transform().position().z, kPit.z - 44) << "left along the exit";
  EXPECT_LT(worst, 0.05f);
  std::printf("worst distance from the exit's centre line: %.1f mm\n", worst * 1000);
}

TEST_F(TurntableTrip, ATrainDrivenTowardTheTurnedAwayBridgeStopsBeforeThePit) {
  start();
  if (HasFatalFailure()) return;
  table->StartTurn(45);  // neither end faces the lead
  for (int f = 0; f < 60 * 200; ++f) {
    drive(12);
    ASSERT_FALSE(offRail());
    if (loco->Speed_KPH() < 0.1f && planDistance(loco->transform().position(), kPit) < 40) break;
  }
  run->frames(120);
  const Vec3 front = loco->transform().position() + loco->transform().forward() * 9.0f;
  EXPECT_GT(planDistance(front, kPit), 13.5f) << "stopped before the pit's edge";
  EXPECT_LT(planDistance(front, kPit), 25.0f) << "by the pit's stopper";
  EXPECT_FALSE(offRail());
}

}  // namespace
