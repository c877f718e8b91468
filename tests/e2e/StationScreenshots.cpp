// The turntable yard and the stations in a window: the turntable from its own camera with its
// screen open while the bridge turns, the local train at Westfield exchanging passengers, and
// the main line's platform.
#include <gtest/gtest.h>

#include "ScreenshotWindow.h"
#include "platform/vcam/Vcam.h"
#include "track/TurnTable.h"
#include "track/TurntableButton.h"

using namespace platform;

namespace {

TEST(StationScreenshots, TurntableAndStations) {
  e2e::ScreenshotWindow w("stations_prefs.json", 1280, 720);
  Prefs::setString("GAME-MODE", "FREEBUILD");  // the game scene starts in free build
  Random::seed(3);
  log::setEcho(false);
  ASSERT_TRUE(w.display) << w.error;
  Engine& engine = w.engine;
  ASSERT_TRUE(engine.loadSceneNow(1, w.error)) << w.error;
  // Three physics steps a frame: the software renderer draws fewer frames.
  auto frames = [&](float seconds) { w.frames(int(seconds * 20), 1.0f / 20); };
  auto shot = [&](const std::string& name) { w.shoot("stations_" + name); };
  // A look from `from` at `at`, over every rig.
  SceneObject* eye = engine.createObject("Screenshot camera");
  auto* look = engine.createObject("Screenshot target");
  auto* vc = eye->addComponent<vcam::VirtualCamera>();
  vc->priority = 50;
  vc->lookAt.reset(&look->transform());
  vc->lens.farClipPlane = 1400;
  auto view = [&](Vec3 from, Vec3 at) {
    eye->setActive(true);
    eye->transform().setPosition(from);
    look->transform().setPosition(at);
    frames(2);
  };

  frames(3);  // the local train opens its doors at Westfield
  view({-188, 9, -8}, {-175, 3.5f, -28});
  shot("westfield");
  frames(5);
  shot("westfield_boarding");
  view({215, 8, 22}, {225, 3.5f, 0});
  shot("main_platform");

  eye->setActive(false);
  auto* table = engine.findObjectOfType<TurnTable>();
  ASSERT_NE(table, nullptr);
  auto* button = engine.findObjectOfType<TurntableButton>();
  ASSERT_NE(button, nullptr);
  view({762, 20, -8}, {794, 5, -40});
  shot("turntable_yard");
  eye->setActive(false);
  frames(1);
  button->Click();
  frames(2);
  shot("turntable_screen");
  table->StartTurn(180);
  frames(6);
  shot("turntable_turning");

  log::setEcho(true);
}

}  // namespace
