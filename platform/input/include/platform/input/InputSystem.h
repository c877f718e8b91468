#pragma once
// Starts each engine frame with Input's frame, on the engine's real-time clock.
#include "platform/core/Engine.h"
#include "platform/input/InputBackend.h"

namespace platform::input {

class InputSystem : public System {
 public:
  // Makes `backend` (not owned; may be null) Input's source for as long as this system lives.
  explicit InputSystem(InputBackend* backend);
  ~InputSystem() override;
  InputSystem(const InputSystem&) = delete;
  InputSystem& operator=(const InputSystem&) = delete;

  void beginFrame() override;

 private:
  InputBackend* backend_;
};

}  // namespace platform::input
