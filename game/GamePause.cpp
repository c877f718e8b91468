/*
 * Switches between two states, keeping the time scale, the panel, the pause button and the paused
 * flag in step; either object may be unset.
 */
#include "game/GamePause.h"

using namespace platform;

void GamePause::Pause() {
  paused_ = true;
  Time::setTimeScale(0);
  if (SceneObject* p = pausePanel.get()) p->setActive(true);
  if (SceneObject* b = pauseButton.get()) b->setActive(false);
}

void GamePause::Resume() {
  paused_ = false;
  Time::setTimeScale(1);
  if (SceneObject* p = pausePanel.get()) p->setActive(false);
  if (SceneObject* b = pauseButton.get()) b->setActive(true);
}

void GamePause::TogglePause() {
  if (paused_) Resume();
  else Pause();
}

void GamePause::onDestroy() {
  // The time scale is global and outlives this component; the check leaves it alone when no pause
  // is held here.
  if (paused_) Time::setTimeScale(1);
}

void GamePause::describe(TypeBuilder<GamePause>& t) {
  t.field("pausePanel", &GamePause::pausePanel).field("pauseButton", &GamePause::pauseButton);
  t.op("Pause", &GamePause::Pause).op("Resume", &GamePause::Resume).op("TogglePause", &GamePause::TogglePause);
}

PLATFORM_REGISTER(GamePause);
