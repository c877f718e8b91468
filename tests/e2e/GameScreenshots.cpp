// The game scene in a window: one screenshot from each camera rig with the train driving (at the
// larger size the chase and free-look rigs), at the phone-landscape sizes the panel is laid out for.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "cameras/CamController.h"
#include "platform/core/Core.h"
#include "platform/input/InputSystem.h"
#include "platform/render/Display.h"
#include "platform/ui/UISystem.h"
#include "track/DemoUI_v3.h"
#include "train/TrainController_v3.h"

#include "platform/physics/PhysicsSystem.h"
using World = platform::physics::PhysicsSystem;

using namespace platform;

namespace {

void shoot(int width, int height, bool everyRig) {
  const std::filesystem::path dir = SCREENSHOT_DIR;
  std::filesystem::create_directories(dir);
  const std::string prefs = (dir / "prefs.json").string();
  std::filesystem::remove(prefs);
  Prefs::open(prefs);
  Prefs::setString("GAME-MODE", "FREEBUILD");  // the game scene starts in free build
  Random::seed(3);

  Engine engine;
  input::InputSystem input(nullptr);
  engine.addSystem(&input);
  ui::UISystem ui;
  engine.addSystem(&ui);
  World world;
  engine.addSystem(&world);
  render::DisplayOptions options;
  options.width = width;
  options.height = height;
  options.hidden = true;
  options.gles = std::getenv("TRAIN_GLES") && std::string(std::getenv("TRAIN_GLES")) == "1";
  std::string error;
  auto display = render::Display::open(engine, options, error);
  ASSERT_TRUE(display) << error;
  ASSERT_TRUE(engine.loadSceneNow(1, error)) << error;
  engine.frame(1.0f / 60);

  DemoUI_v3* panel = DemoUI_v3::instance.get();
  ASSERT_TRUE(panel && panel->train);
  panel->accelerationSlider->setValue(8);  // full throttle, so the shots show a moving train
  auto* cams = engine.findObjectOfType<CamController>();
  ASSERT_NE(cams, nullptr);
  // Every rig, or the chase rig and the free-look one with its own controls (the last).
  std::vector<int> rigs;
  for (int r = 0; r < static_cast<int>(cams->cams.size()); ++r)
    if (everyRig || r == 0 || r + 1 == static_cast<int>(cams->cams.size())) rigs.push_back(r);
  for (int r : rigs) {
    cams->currentCam = r;
    cams->SetCam();
    for (int f = 0; f < 120; ++f) engine.frame(1.0f / 60);
    const auto file = dir / ("game_" + std::to_string(width) + "x" + std::to_string(height) + "_" +
                             cams->cams[r]->name() + ".png");
    ASSERT_TRUE(display->writeScreenshot(file.string(), error)) << error;
    EXPECT_GT(std::filesystem::file_size(file), 20000u) << file;  // not a blank frame
  }
  engine.loadSceneDocument(json{{"objects", json::array()}}, "empty", error);
  engine.removeSystem(&world);
  engine.removeSystem(&ui);
  engine.removeSystem(&input);
  std::filesystem::remove(prefs);
}

TEST(GameScreenshots, EveryRigAt1280x720) { shoot(1280, 720, true); }
TEST(GameScreenshots, ChaseAndFreeLookRigsAt2400x1080) { shoot(2400, 1080, false); }

}  // namespace
