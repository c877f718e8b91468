#pragma once
// The game's view of keys, mouse, touches and named axes, as they stand in the current frame.
//
// Frame rules:
// - `beginFrame(now)` runs once per frame before any component; everything read afterwards
//   describes that frame.
// - A key (or mouse button) is held while it is down; pressed in the frame it went down, released
//   in the frame it came up. A press always counts as held in its frame. A key that goes down and
//   up between two frames shows as pressed (and held) in one frame and released in the next, so
//   no transition is ever lost; the same goes for touches that begin and end within one frame.
// - Touches are listed in the order they began; a touch is still listed, as Ended or Cancelled,
//   in the frame it finished, and gone in the next. Touch ids are the smallest number not in use
//   when the finger goes down, so the first finger is 0 and the second 1.
// - With no touch screen, the left mouse button also acts as touch 0 (Began when pressed, Moved
//   or Stationary while held, Ended when released, at the mouse position). It is the same pointer
//   as the mouse: the UI must take the mouse and this touch as one pointer, never as two clicks
//   (read pointers from the touches; act on the left button as well only when touchSupported(),
//   since then it is not touch 0).
// - Axes "Mouse X" and "Mouse Y" give this frame's pointer movement times 0.1 per pixel
//   (right and up positive): the mouse motion, or on a touch screen, while a finger is down,
//   the movement of the first listed touch. Any other name reads 0 with a warning, once per name.
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>

#include "platform/input/InputBackend.h"
#include "platform/input/Key.h"

namespace platform::input {

enum class TouchPhase { Began, Moved, Stationary, Ended, Cancelled };

struct Touch {
  int fingerId = 0;
  TouchPhase phase = TouchPhase::Began;
  glm::vec2 position{0.0f};       // pixels, origin lower left
  glm::vec2 deltaPosition{0.0f};  // movement since the previous frame
};

class Input {
 public:
  static constexpr float kMouseAxisPerPixel = 0.1f;

  // Not owned; null reads as no input at all.
  static void setBackend(InputBackend* backend);
  static InputBackend* backend();
  // Pulls the backend's events up to `now` (seconds of real time) and makes them this frame.
  static void beginFrame(double now);
  // Forgets every key, button, touch and pending event (tests, scene runs from scratch).
  static void reset();

  // ---- keys ----
  // While blocked (a full-screen ad over the game) every key reads as up; pointers still reach
  // the UI, where the cover catches them.
  static void setKeysBlocked(bool blocked);
  static bool keysBlocked();
  static bool getKey(KeyCode key);      // held
  static bool getKeyDown(KeyCode key);  // pressed this frame
  static bool getKeyUp(KeyCode key);    // released this frame
  static bool anyKey();
  static bool anyKeyDown();

  // ---- mouse ----
  static glm::vec2 mousePosition();  // pixels, origin lower left
  static glm::vec2 mouseDelta();     // motion this frame, pixels
  static glm::vec2 mouseScrollDelta();
  static bool getMouseButton(int button);
  static bool getMouseButtonDown(int button);
  static bool getMouseButtonUp(int button);

  // ---- cursor ----
  static void setCursorVisible(bool visible);
  static bool cursorVisible();
  // Locked: the cursor stays in the window and its position stops; motion still reaches the axes.
  static void setCursorLocked(bool locked);
  static bool cursorLocked();

  // ---- touches ----
  static bool touchSupported();  // a touch screen is present
  static int touchCount();       // every listed touch, the ones finishing this frame included
  static int activeTouchCount(); // touches still down (not Ended or Cancelled)
  // Touch at `index` in the list; out of range logs an error and gives a default Touch.
  static Touch getTouch(int index);
  static const std::vector<Touch>& touches();

  // ---- axes ----
  static float getAxis(std::string_view name);
};

}  // namespace platform::input
