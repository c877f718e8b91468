/*
 * Ties the static Input state to one backend for this object's lifetime and stamps each frame with
 * the real time since startup.
 */
#include "platform/input/InputSystem.h"

#include "platform/core/Time.h"
#include "platform/input/Input.h"

namespace platform::input {

InputSystem::InputSystem(InputBackend* backend) : backend_(backend) {
  Input::reset();
  Input::setBackend(backend);
}

InputSystem::~InputSystem() {
  // A backend that someone else has installed since stays; only this object's own is taken out.
  if (Input::backend() == backend_) Input::setBackend(nullptr);
  Input::reset();
}

void InputSystem::beginFrame() { Input::beginFrame(Time::realtimeSinceStartup()); }

}  // namespace platform::input
