// The coal chute in a window: the free-build train placed with its hopper under the chute, shot
// from the side rig while the coal falls and from above once the hopper is loaded.
#include <gtest/gtest.h>

#include <filesystem>

#include "GameRun.h"
#include "cameras/CamController.h"
#include "game/CargoFiller.h"
#include "game/WagonDetails.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/render/Display.h"
#include "train/Wagon_v3.h"

using namespace platform;

TEST(GameScreenshots, AHopperFillingUnderTheChute) {
  const std::filesystem::path dir = SCREENSHOT_DIR;
  std::filesystem::create_directories(dir);
  physics::PhysicsSystem world;
  // Seed 45: tank, hopper, box and the diesel unit; the hopper stands 30 m behind the locomotive.
  e2e::GameRun run(std::string(E2E_SCRIPTS) + "/idle.txt", 45, &world);
  ASSERT_TRUE(run.ok()) << run.error;
  ASSERT_TRUE(run.placeTrainAt(470 + 30));
  render::DisplayOptions options;
  options.hidden = true;
  options.gles = std::getenv("TRAIN_GLES") && std::string(std::getenv("TRAIN_GLES")) == "1";
  std::string error;
  auto display = render::Display::open(run.engine, options, error);
  ASSERT_TRUE(display) << error;
  run.frames(2);
  auto* loco = run.locomotive();
  ASSERT_NE(loco, nullptr);
  int hopper = -1;
  for (size_t i = 0; i < loco->wagons.size(); ++i)
    if (loco->wagons[i]->sceneObject().findChild("Coal load")) hopper = static_cast<int>(i);
  ASSERT_GE(hopper, 0);
  auto* cams = run.engine.findObjectOfType<CamController>();
  cams->currentCam = 2;  // the side rig
  cams->SetCam();
  while (cams->currentWagon != hopper) cams->PreviousWagon();
  auto* load = loco->wagons[hopper]->getComponent<WagonDetails>();
  run.frames(120);
  EXPECT_FALSE(load->HasCargo);
  EXPECT_TRUE(run.engine.find("Loading volume")->getComponent<CargoFiller>()->isFilling);
  ASSERT_TRUE(display->writeScreenshot((dir / "cargo_filling.png").string(), error)) << error;
  run.frames(120);
  cams->currentCam = 1;  // the orbit rig, from above: the load shows in the open wagon
  cams->SetCam();
  run.frames(60);
  EXPECT_TRUE(load->HasCargo);
  ASSERT_TRUE(display->writeScreenshot((dir / "cargo_loaded.png").string(), error)) << error;
}
