#pragma once
// The driving screen's pause: stops game time and shows the pause panel; resuming hides it again.
// Game time runs again whenever the pause goes with its scene (a restart or the way to the lobby).
#include "platform/core/Core.h"

class GamePause : public platform::Component {
 public:
  platform::Ref<platform::SceneObject> pausePanel;  // shown while paused
  platform::Ref<platform::SceneObject> pauseButton;  // hidden while paused

  void Pause();
  void Resume();
  void TogglePause();  // the keyboard's Escape
  bool paused() const { return paused_; }

  void onDestroy() override;

  static void describe(platform::TypeBuilder<GamePause>& t);

 private:
  bool paused_ = false;
};
