#pragma once
// Frame and physics timing, readable everywhere.
namespace platform {

class Time {
 public:
  // Inside a physics step this is the fixed step, as the step's code expects.
  static float deltaTime();
  static float unscaledDeltaTime();
  static float fixedDeltaTime();
  static float time();                 // game time since the engine started, scaled
  static float unscaledTime();
  static double realtimeSinceStartup();  // wall clock (headless: the simulated frames' sum)
  static float timeScale();
  static void setTimeScale(float s);   // 0 pauses game time, not real time
  static long frameCount();
  static bool inPhysicsStep();
};

}  // namespace platform
