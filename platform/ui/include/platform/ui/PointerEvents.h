#pragma once
// Pointer events as widgets receive them, and the interface a component implements to get them.
#include "platform/core/Math.h"

namespace platform {
class SceneObject;
}

namespace platform::ui {

// One pointer as the UI sees it this frame: the mouse and the first touch are the same pointer
// (id 0); further touches carry their own ids. A hovering mouse is present but not pressed.
struct Pointer {
  int id = 0;
  Vec2 position{0.0f};  // screen pixels, origin lower left
  bool pressed = false;
};

struct PointerEvent {
  int pointerId = 0;
  Vec2 position{0.0f};       // screen pixels, origin lower left
  Vec2 delta{0.0f};          // movement since the last event of this pointer, in pixels
  Vec2 pressPosition{0.0f};  // where the pointer went down
  SceneObject* hit = nullptr;    // the topmost object under the pointer, if any
  SceneObject* press = nullptr;  // the object that took the press, if any
  bool dragging = false;
};

enum PointerEventMask : unsigned {
  kPointerEnter = 1u << 0,
  kPointerExit = 1u << 1,
  kPointerDown = 1u << 2,
  kPointerUp = 1u << 3,
  kPointerClick = 1u << 4,
  kBeginDrag = 1u << 5,
  kDrag = 1u << 6,
  kEndDrag = 1u << 7,
};

// Components derive from this beside Component; an event goes to the nearest handler of its kind
// on the hit object or its ancestors.
class PointerHandler {
 public:
  virtual ~PointerHandler() = default;
  // The events this handler takes (PointerEventMask bits).
  virtual unsigned pointerEvents() const = 0;
  // A drag normally starts once the pointer moved a few pixels; a slider follows at once.
  virtual bool useDragThreshold() const { return true; }
  virtual void onPointerEnter(const PointerEvent&) {}
  virtual void onPointerExit(const PointerEvent&) {}
  virtual void onPointerDown(const PointerEvent&) {}
  virtual void onPointerUp(const PointerEvent&) {}
  virtual void onPointerClick(const PointerEvent&) {}
  virtual void onBeginDrag(const PointerEvent&) {}
  virtual void onDrag(const PointerEvent&) {}
  virtual void onEndDrag(const PointerEvent&) {}
};

}  // namespace platform::ui
