#include "game/GameCore.h"

#include "platform/render/Screen.h"

using namespace platform;

void GameCore::onStart() {
  Engine& engine = Engine::current();
  // The result is of no use to the game: without telemetry it plays the same.
  (void)tuner->start("scene " + std::to_string(engine.activeSceneIndex()));
  render::Screen::setTargetFrameRate(kTargetFrameRate);
}

void GameCore::onDestroy() { tuner->stop(); }

void GameCore::GoToMainMenu() { Engine::current().loadScene(0); }

void GameCore::Restart() { Engine::current().loadScene(1); }

void GameCore::describe(TypeBuilder<GameCore>& t) {
  t.op("GoToMainMenu", &GameCore::GoToMainMenu).op("Restart", &GameCore::Restart);
}

PLATFORM_REGISTER(GameCore);
