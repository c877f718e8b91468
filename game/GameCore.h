#pragma once
// The scene's core: sets the frame-rate target, runs the frame-time telemetry for the scene's
// lifetime and offers the two scene changes of the in-game buttons (back to the lobby, restart).
#include <memory>

#include "platform/core/Core.h"
#include "platform/telemetry/FrameTimeTelemetry.h"

class GameCore : public platform::Component {
 public:
  static constexpr int kTargetFrameRate = 100;  // a window paces itself to it; headless runs do not wait

  std::unique_ptr<platform::telemetry::FrameTimeTelemetry> tuner = std::make_unique<platform::telemetry::FrameTimeTelemetry>();

  void onStart() override;
  void onDestroy() override;

  void GoToMainMenu();  // loads the lobby, scene 0
  void Restart();       // loads the game scene again; mode, service and locomotive are read anew

  static void describe(platform::TypeBuilder<GameCore>& t);
};
