#pragma once
// What an input source (the SDL event pump, a replayed script) hands to Input each frame.
#include <cstdint>
#include <vector>

#include <glm/vec2.hpp>

#include "platform/input/Key.h"

namespace platform::input {

// One raw happening, in the order it happened. Positions are pixels with the origin at the
// lower left of the window.
struct InputEvent {
  enum class Type {
    KeyDown,      // key
    KeyUp,        // key
    MouseMove,    // position, delta (the motion itself: with the cursor locked the position stays)
    MouseDown,    // button
    MouseUp,      // button
    Wheel,        // delta (y positive scrolls up / away from the user)
    TouchDown,    // finger, position
    TouchMove,    // finger, position
    TouchUp,      // finger, position
    TouchCancel,  // finger
    FocusLost,    // releases everything held: nothing stays stuck while the window is away
    FocusGained,
  };
  Type type = Type::KeyDown;
  KeyCode key = Key::None;
  int button = 0;
  std::int64_t finger = 0;  // the source's own finger id; Input numbers touches itself
  glm::vec2 position{0.0f};
  glm::vec2 delta{0.0f};
};

// Told about the window by whichever backend owns the event pump.
class WindowListener {
 public:
  virtual ~WindowListener() = default;
  virtual void quitRequested() {}
  virtual void windowResized(int /*width*/, int /*height*/) {}
  virtual void focusChanged(bool /*focused*/) {}
};

class InputBackend {
 public:
  virtual ~InputBackend() = default;
  // Appends what happened up to `now` (seconds of real time) to `out`, oldest first.
  virtual void poll(double now, std::vector<InputEvent>& out) = 0;
  // Without a touch screen, the left mouse button stands in as touch 0.
  virtual bool hasTouchScreen() const = 0;
  virtual void setCursorVisible(bool /*visible*/) {}
  virtual void setCursorLocked(bool /*locked*/) {}
  void setWindowListener(WindowListener* listener) { listener_ = listener; }
  WindowListener* windowListener() const { return listener_; }

 protected:
  WindowListener* listener_ = nullptr;
};

}  // namespace platform::input
