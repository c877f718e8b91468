// The lobby and the game scene's pause panel in a window, at the phone-landscape sizes they are
// laid out for; the tap on a service or free-build button to the game scene's first frame, timed.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>

#include "ScreenshotWindow.h"
#include "game/GamePause.h"
#include "game/LobbyScene.h"
#include "game/UIPanelChanger.h"

using namespace platform;

namespace {

TEST(LobbyScreenshots, EachLocomotiveAndTheServicesAt1280x720) {
  e2e::ScreenshotWindow w("lobby_prefs.json", 1280, 720);
  ASSERT_TRUE(w.display) << w.error;
  ASSERT_TRUE(w.engine.loadSceneNow(0, w.error)) << w.error;
  w.frames(2);
  auto* lobby = w.engine.findObjectOfType<LobbyScene>();
  ASSERT_TRUE(lobby);
  const char* names[] = {"diesel", "electric", "steam"};
  for (int i = 0; i < 3; ++i) {
    lobby->NextPaint();
    w.frames(2);
    w.shoot(std::string("lobby_1280x720_") + names[i]);
    lobby->NextLoco();
  }
  w.engine.findObjectOfType<UIPanelChanger>()->SetActive(1);
  w.frames(2);
  w.shoot("lobby_1280x720_services");
}

TEST(LobbyScreenshots, TheLobbyAt2400x1080) {
  e2e::ScreenshotWindow w("lobby_prefs.json", 2400, 1080);
  ASSERT_TRUE(w.display) << w.error;
  ASSERT_TRUE(w.engine.loadSceneNow(0, w.error)) << w.error;
  w.frames(2);
  w.shoot("lobby_2400x1080");
  w.engine.findObjectOfType<UIPanelChanger>()->SetActive(1);
  w.frames(2);
  w.shoot("lobby_2400x1080_services");
}

// From the button's press to the end of the game scene's first frame (drawn), in a window.
TEST(LobbyScreenshots, TapToTheGameScenesFirstFrameAndThePausePanel) {
  e2e::ScreenshotWindow w("lobby_prefs.json", 1280, 720);
  ASSERT_TRUE(w.display) << w.error;
  using Clock = std::chrono::steady_clock;
  for (const char* mode : {"service", "free build", "service", "free build"}) {  // the first load reads the assets cold
    ASSERT_TRUE(w.engine.loadSceneNow(0, w.error)) << w.error;
    w.frames(3);
    auto* lobby = w.engine.findObjectOfType<LobbyScene>();
    ASSERT_TRUE(lobby);
    const auto start = Clock::now();
    if (std::string(mode) == "service") lobby->Play_Service(0);
    else lobby->PlayTrainBuild();
    w.frames(2);  // the frame of the tap ends by loading the game scene; the next one draws it
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    ASSERT_EQ(w.engine.activeSceneIndex(), 1);
    std::printf("tap on %s to the game scene's first frame, in a window: %.0f ms\n", mode, ms);
  }
  w.frames(30);
  auto* pause = w.engine.findObjectOfType<GamePause>();
  ASSERT_TRUE(pause);
  pause->Pause();
  w.frames(2);
  w.shoot("game_1280x720_paused");
}

}  // namespace
