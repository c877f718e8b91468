// GameCore: the frame-rate target and telemetry at scene start, the summary at scene end, and the
// way back to the lobby.
#include <gtest/gtest.h>

#include "game/GameCore.h"
#include "platform/render/Screen.h"

using namespace platform;

TEST(GameCore, StartsTelemetryAndTheFrameTargetAndGoesBackToTheLobby) {
  log::setEcho(false);
  Engine engine;
  log::Capture capture;
  std::string error;
  const json doc = json::parse(R"({"objects": [{"name": "Core", "components": [{"type": "GameCore"}]}]})");
  ASSERT_TRUE(engine.loadSceneDocument(doc, "core", error)) << error;
  render::Screen::setTargetFrameRate(-1);
  engine.frame(1.0f / 60);
  auto* core = engine.findObjectOfType<GameCore>();
  ASSERT_TRUE(core);
  EXPECT_EQ(render::Screen::targetFrameRate(), 100);
  EXPECT_TRUE(core->tuner->running());
  engine.frame(1.0f / 60);
  core->GoToMainMenu();
  EXPECT_EQ(engine.findObjectOfType<GameCore>(), core);  // the scene changes at the end of the frame
  engine.frame(1.0f / 60);
  EXPECT_EQ(engine.activeSceneIndex(), 0);
  EXPECT_TRUE(capture.contains(log::Level::Message, "Frame times of scene -1, "));
  log::setEcho(true);
}
