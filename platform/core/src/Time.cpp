/*
 * Answers time queries from one shared clock, which is created on first use.
 */
#include "platform/core/Time.h"

#include "Clock.h"

namespace platform {
namespace detail {
Clock& clock() {
  static Clock c;
  return c;
}
}  // namespace detail
using detail::clock;

// Inside a physics step this gives the fixed step, and time() likewise gives the fixed time, so
// the same code can run in both kinds of update.
float Time::deltaTime() { return clock().inPhysicsStep ? clock().fixedDeltaTime : clock().deltaTime; }
float Time::unscaledDeltaTime() { return clock().unscaledDeltaTime; }
float Time::fixedDeltaTime() { return clock().fixedDeltaTime; }
float Time::time() { return static_cast<float>(clock().inPhysicsStep ? clock().fixedTime : clock().time); }
float Time::unscaledTime() { return static_cast<float>(clock().unscaledTime); }
double Time::realtimeSinceStartup() { return clock().realtime; }
float Time::timeScale() { return clock().timeScale; }
// Negative scales become 0.
void Time::setTimeScale(float s) { clock().timeScale = s < 0 ? 0 : s; }
long Time::frameCount() { return clock().frameCount; }
bool Time::inPhysicsStep() { return clock().inPhysicsStep; }

}  // namespace platform
