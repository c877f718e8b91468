#pragma once
// The engine's clock, written by the frame loop and read through Time.
namespace platform::detail {

struct Clock {
  double time = 0;            // scaled game time
  double unscaledTime = 0;
  double realtime = 0;
  double fixedTime = 0;
  float deltaTime = 0;
  float unscaledDeltaTime = 0;
  float fixedDeltaTime = 0.02f;
  float timeScale = 1;
  long frameCount = 0;
  bool inPhysicsStep = false;
};
Clock& clock();

}  // namespace platform::detail
