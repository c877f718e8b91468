#pragma once
// An on-screen joystick: dragging inside its background moves the handle and sets a horizontal
// and a vertical value in −1 … 1; letting go returns both to 0.
#include "platform/core/Core.h"
#include "platform/ui/PointerEvents.h"
#include "platform/ui/RectTransform.h"

namespace platform::joystick {

enum class AxisOptions { Both = 0, Horizontal = 1, Vertical = 2 };

class Joystick : public Component, public ui::PointerHandler {
 public:
  // How far the handle travels from the centre, in background radii.
  float handleRange = 1.0f;
  // Input nearer the centre than this, in background radii, reads as none.
  float deadZone = 0.0f;
  AxisOptions axisOptions = AxisOptions::Both;
  // Snapping makes an axis read only −1, 0 or 1: 0 while the drag points within 22.5° of the
  // other axis, the sign otherwise; both together give eight directions.
  bool snapX = false;
  bool snapY = false;
  // The area the stick is dragged in; this object's own rectangle when unset.
  Ref<ui::RectTransform> background;
  Ref<ui::RectTransform> handle;

  float horizontal() const;
  float vertical() const;
  Vec2 direction() const { return {horizontal(), vertical()}; }
  // The stick as an offset from the centre in background radii, before snapping.
  Vec2 input() const { return input_; }

  // Puts the stick at an offset from the centre in background radii (longer offsets are cut to
  // the rim); what a drag does, callable from code.
  void setInput(Vec2 offset);
  void release() { setInput({0, 0}); }

  unsigned pointerEvents() const override {
    return ui::kPointerDown | ui::kPointerUp | ui::kBeginDrag | ui::kDrag | ui::kEndDrag;
  }
  bool useDragThreshold() const override { return false; }
  void onPointerDown(const ui::PointerEvent& e) override { follow(e); }
  void onBeginDrag(const ui::PointerEvent& e) override { follow(e); }
  void onDrag(const ui::PointerEvent& e) override { follow(e); }
  void onEndDrag(const ui::PointerEvent&) override { release(); }
  void onPointerUp(const ui::PointerEvent&) override { release(); }
  // A hidden stick must not keep steering.
  void onDisable() override { release(); }

  static void describe(TypeBuilder<Joystick>& b);

 private:
  void follow(const ui::PointerEvent& e);
  float snapped(float along, float across, bool snap) const;
  Vec2 input_{0.0f};
};

}  // namespace platform::joystick
