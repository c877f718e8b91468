// The loop line in a window, at 1280 × 720 and 2400 × 1080: the switch with its button, the
// train on the oval's far curve, the train standing at the platform after the button sent it
// down the station road, and the points.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/core/Core.h"
#include "platform/input/InputSystem.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/render/Display.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UISystem.h"
#include "platform/vcam/Vcam.h"
#include "spline_trains/SplineBasedLocomotive.h"
#include "spline_trains/SplineBasedWagon.h"
#include "track/RailroadSwitch_v3.h"
#include "track/TrackSwitchButton.h"
#include "track/TrackSwitchUIManager.h"
#include "track/TrainStationController.h"

using namespace platform;
using namespace Varnock::RailroadSystem;

namespace {

void shootLine(int width, int height) {
  const std::filesystem::path dir = SCREENSHOT_DIR;
  std::filesystem::create_directories(dir);
  const std::string size = std::to_string(width) + "x" + std::to_string(height);
  const std::string prefs = (dir / ("loop_line_prefs_" + size + ".json")).string();
  std::filesystem::remove(prefs);
  Prefs::open(prefs);
  Prefs::setString("GAME-MODE", "FREEBUILD");
  Random::seed(3);
  log::setEcho(false);

  Engine engine;
  input::InputSystem input(nullptr);
  engine.addSystem(&input);
  ui::UISystem ui;
  engine.addSystem(&ui);
  physics::PhysicsSystem world;
  engine.addSystem(&world);
  render::DisplayOptions options;
  options.width = width;
  options.height = height;
  options.hidden = true;
  std::string error;
  auto display = render::Display::open(engine, options, error);
  ASSERT_TRUE(display) << error;
  ASSERT_TRUE(engine.loadSceneNow(1, error)) << error;
  auto frame = [&] { engine.frame(1.0f / 20); };
  bool stopped = false;
  // Longer frames while the train runs out of view: the software renderer is slow.
  auto wait = [&](float seconds) {
    for (int i = 0, n = int(seconds * 10); i < n && !stopped; ++i) engine.frame(0.1f);
  };
  auto shot = [&](const std::string& name) {
    const auto file = dir / ("loop_line_" + name + "_" + size + ".png");
    ASSERT_TRUE(display->writeScreenshot(file.string(), error)) << error;
    EXPECT_GT(std::filesystem::file_size(file), 20000u) << file;
  };
  SceneObject* eye = engine.createObject("Screenshot camera");
  auto* look = engine.createObject("Screenshot target");
  auto* vc = eye->addComponent<vcam::VirtualCamera>();
  vc->priority = 50;
  vc->lookAt.reset(&look->transform());
  vc->lens.farClipPlane = 1400;
  auto view = [&](Vec3 from, Vec3 at) {
    eye->transform().setPosition(from);
    look->transform().setPosition(at);
    for (int i = 0; i < 3; ++i) frame();
  };

  frame();  // the switch's button is made as the scene starts
  SceneObject* locoObject = engine.find("Loop line locomotive");
  ASSERT_NE(locoObject, nullptr);
  auto* station = locoObject->getComponent<TrainStationController>();
  if (station) station->onStop.addListener([&] { stopped = true; });
  auto* sw = engine.find("Loop line switch")->getComponent<RailroadSwitch_v3>();
  ui::Button* button = nullptr;
  // (Hidden buttons are found through the overlay, which holds every one.)
  if (TrackSwitchUIManager::instance)
    for (auto& entry : TrackSwitchUIManager::instance->btns)
      if (entry.btn && entry.btn->switchRail.get() == sw) button = entry.btn->sceneObject().getComponent<ui::Button>();
  ASSERT_NE(station, nullptr);
  ASSERT_NE(button, nullptr);

  // The switch and its button, set for the station road.
  view({165, 9, -22}, {200, 3, -44});
  button->press();
  frame();
  ASSERT_TRUE(sw->Activated);
  shot("switch");
  // Round the far side.
  wait(18);
  view({395, 14, -100}, {355, 3, -110});
  shot("curve");
  wait(80);
  ASSERT_TRUE(stopped);
  for (int i = 0; i < 20 * 2; ++i) frame();  // doors open
  view({292, 7, -26}, {268, 4, -40});
  shot("station");
  // The points, where the station road leaves the straight.
  view({176, 5, -52}, {200, 3, -42});
  shot("points");

  engine.loadSceneDocument(json{{"objects", json::array()}}, "empty", error);
  engine.removeSystem(&world);
  engine.removeSystem(&ui);
  engine.removeSystem(&input);
  std::filesystem::remove(prefs);
  log::setEcho(true);
}

TEST(LoopLineScreenshots, At1280x720) { shootLine(1280, 720); }
TEST(LoopLineScreenshots, At2400x1080) { shootLine(2400, 1080); }

}  // namespace
