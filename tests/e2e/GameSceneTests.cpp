// Whole-game runs of the game scene, headless from scripted input: free-build placement, the panel
// and the keyboard driving the train, the read-out following it, and equal runs ending equal.
#include <gtest/gtest.h>

#include "cameras/FreeLookCam.h"

#include <cmath>
#include <cstdio>

#include "GameRun.h"
#include "game/StateHash.h"
#include "cameras/CamController.h"
#include "track/TrainPlayerInput.h"
#include "platform/vcam/Vcam.h"
#include "train/Wagon_v3.h"

using namespace platform;
using Varnock::RailroadSystem::TrainController_v3;

#ifndef E2E_SCRIPTS
// Without a directory from the build, scripts are looked for relative to the working directory.
#define E2E_SCRIPTS "."
#endif

#include "platform/physics/PhysicsSystem.h"
using World = platform::physics::PhysicsSystem;

namespace {

std::string script(const char* name) { return std::string(E2E_SCRIPTS) + "/" + name; }

// The tests compare this text with the panel's read-out character for character, so both must
// format alike. Width four counts the point: 5.23 gives "05.2", 0 gives "00.0" and 123.4 stays
// "123.4". Taking the absolute value drops the sign when the train runs backward.
std::string shownSpeed(float kph) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04.1f", std::fabs(kph));
  return buf;
}

// The log echo is switched for the whole process, so the destructor turns it back on even when a
// failed ASSERT leaves the test early.
struct GameScene : ::testing::Test {
  GameScene() { log::setEcho(false); }
  ~GameScene() override { log::setEcho(true); }
};

TEST_F(GameScene, FreeBuildPlacesTheTrainAndPointsPanelAndCamerasAtIt) {
  // Declared before the run, so it is destroyed after it: the run is handed only a raw pointer to
  // this world.
  World world;
  e2e::GameRun run(script("panel_short.txt"), 11, &world);
  ASSERT_TRUE(run.ok()) << run.error;
  run.frames(2);
  TrainController_v3* loco = run.locomotive();
  ASSERT_NE(loco, nullptr);
  // At the platform, on the yard's straight along +x.
  EXPECT_NEAR(loco->transform().position().x, 280.0f, 0.5f);
  EXPECT_NEAR(loco->transform().position().z, 0.0f, 0.1f);
  EXPECT_EQ(run.engine.findObjectsOfType<Varnock::RailroadSystem::Wagon_v3>().size(), 4u);
  auto* cams = run.engine.findObjectOfType<CamController>();
  ASSERT_NE(cams, nullptr);
  EXPECT_EQ(cams->train.get(), loco);
  for (auto& rig : cams->cams) {
    auto* vc = rig->getComponent<vcam::VirtualCameraBase>();
    // Skipped ahead of the null check, so this rig need not carry a virtual camera on its own
    // object.
    if (rig->getComponentInChildren<FreeLookCam>(true)) continue;  // the free look steers itself
    ASSERT_NE(vc, nullptr);
    EXPECT_EQ(vc->follow.get(), &loco->transform()) << rig->name();
  }
  // The panel's CAR buttons move every rig along the coupled train; CAM buttons change the live rig.
  const auto wagons = loco->ConnectedWagons();
  // Stops the test here on a short list, before wagons[1] is indexed below.
  ASSERT_EQ(wagons.size(), 4u);
  cams->PreviousWagon();
  cams->PreviousWagon();
  for (auto& rig : cams->cams)
    if (auto* vc = rig->getComponent<vcam::VirtualCameraBase>()) EXPECT_EQ(vc->lookAt.get(), &wagons[1]->transform());
  cams->NextCam();
  cams->SetCam();
  run.frames(1);
  EXPECT_TRUE(cams->cams.back()->activeSelf());
  EXPECT_EQ(vcam::VirtualCameraBase::chooseLive(), cams->cams.back()->getComponentInChildren<vcam::VirtualCameraBase>());
}

TEST_F(GameScene, ThePanelsThrottleDrivesTheTrainAndItsReadOutFollows) {
  World world;
  e2e::GameRun run(script("panel_short.txt"), 11, &world);
  ASSERT_TRUE(run.ok()) << run.error;
  run.frames(2);
  TrainController_v3* loco = run.locomotive();
  ASSERT_NE(loco, nullptr);
  const float startX = loco->transform().position().x;
  // 450 frames at 60 a second; with the two above, the script has reached about 7.5 s, short of
  // the 9 s the stop below waits for.
  run.frames(int(7.5 * 60));
  EXPECT_FLOAT_EQ(run.panel()->accelerationSlider->value(), 8);
  EXPECT_FLOAT_EQ(loco->Acceleration(), 1);
  EXPECT_GT(loco->Speed_KPH(), 5);  // a loaded free-build train on the level yard
  EXPECT_EQ(run.panel()->speedText->text(), shownSpeed(loco->Speed_KPH()));
  // The time condition keeps a standstill before 9 s from counting as the stop. The limit of 60 s
  // runs from this call, not from the start of the game. 0.01 m/s is 0.036 km/h, which rounds to
  // the "00.0" expected at the end.
  ASSERT_TRUE(run.until([&] { return run.seconds() > 9 && loco->Speed_MPS() < 0.01f; }, 60));
  EXPECT_FLOAT_EQ(loco->Acceleration(), 0);
  EXPECT_GT(loco->transform().position().x, startX + 10);
  run.frames(2);
  EXPECT_EQ(run.panel()->speedText->text(), "00.0");
}

TEST_F(GameScene, TheKeyboardTakesOverFromThePanel) {
  World world;
  e2e::GameRun run(script("keyboard_short.txt"), 11, &world);
  ASSERT_TRUE(run.ok()) << run.error;
  run.frames(2);
  TrainController_v3* loco = run.locomotive();
  ASSERT_NE(loco, nullptr);
  run.frames(int(8 * 60));
  // Has to be an ASSERT, since the next line dereferences the pointer.
  ASSERT_NE(run.panel()->_playerInput.get(), nullptr);
  EXPECT_TRUE(run.panel()->_playerInput->enablePlayerInput);
  EXPECT_FLOAT_EQ(loco->Acceleration(), 1);
  EXPECT_GT(loco->Speed_KPH(), 5);  // a loaded free-build train on the level yard
  EXPECT_EQ(run.panel()->speedText->text(), shownSpeed(loco->Speed_KPH()));
  ASSERT_TRUE(run.until([&] { return run.seconds() > 9 && loco->Speed_MPS() < 0.01f; }, 60));
  EXPECT_FLOAT_EQ(loco->Acceleration(), 0);
}

TEST_F(GameScene, TheSameSeedAndScriptEndInTheSameState) {
  // Left unset until each run finishes; a failed ASSERT in the loop returns from the test, so the
  // comparison never reads an unset entry.
  std::uint64_t hashes[2];
  for (auto& h : hashes) {
    // World and game live inside the loop body, so the second run starts only after the first is
    // torn down.
    World world;
    e2e::GameRun run(script("panel_short.txt"), 5, &world);
    ASSERT_TRUE(run.ok()) << run.error;
    run.frames(12 * 60);
    h = run.bodyHash();
    std::printf("%s\n", game::finalStateLine(run.engine).c_str());
  }
  // Exact equality with no tolerance: a small drift in one body's position or velocity is meant to
  // fail the test.
  EXPECT_EQ(hashes[0], hashes[1]);
}

}  // namespace
