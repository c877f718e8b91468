#pragma once
// Base of the widgets the player operates: interactable flag, state tints, hover and press.
#include "platform/core/EventList.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/PointerEvents.h"

namespace platform::ui {

enum class SelectionState { Normal, Highlighted, Pressed, Disabled };

class Selectable : public Component, public PointerHandler {
 public:
  template <class B> static void describeBase(B& b) {
    b.field("interactable", &Selectable::interactable_)
        .field("targetGraphic", &Selectable::targetGraphic_)
        .field("normalColor", &Selectable::normalColor_)
        .field("highlightedColor", &Selectable::highlightedColor_)
        .field("pressedColor", &Selectable::pressedColor_)
        .field("disabledColor", &Selectable::disabledColor_);
  }

  bool interactable() const { return interactable_; }
  void setInteractable(bool on);
  // Interactable here and in every canvas group above, and active.
  bool isInteractable() const;
  SelectionState state() const;
  Graphic* targetGraphic() const { return targetGraphic_.get(); }
  void setTargetGraphic(Graphic* g) { targetGraphic_.reset(g); }
  void setColors(Vec4 normal, Vec4 highlighted, Vec4 pressed, Vec4 disabled);
  // Puts the state's tint on the target graphic; the UI system calls it every frame.
  void refreshTint();

  unsigned pointerEvents() const override { return kPointerEnter | kPointerExit | kPointerDown | kPointerUp; }
  void onPointerEnter(const PointerEvent&) override { ++hovering_; }
  void onPointerExit(const PointerEvent&) override { hovering_ = hovering_ > 0 ? hovering_ - 1 : 0; }
  void onPointerDown(const PointerEvent&) override { ++pressing_; }
  void onPointerUp(const PointerEvent&) override { pressing_ = pressing_ > 0 ? pressing_ - 1 : 0; }

  void onCreate() override;
  void onDisable() override { hovering_ = pressing_ = 0; }

 protected:
  bool interactable_ = true;
  Ref<Graphic> targetGraphic_;
  Vec4 normalColor_{1.0f};
  Vec4 highlightedColor_{0.96f, 0.96f, 0.96f, 1.0f};
  Vec4 pressedColor_{0.78f, 0.78f, 0.78f, 1.0f};
  Vec4 disabledColor_{0.78f, 0.78f, 0.78f, 0.5f};
  int hovering_ = 0;  // pointers over it
  int pressing_ = 0;  // pointers pressed on it
};

class Button final : public Selectable {
 public:
  static void describe(TypeBuilder<Button>& b) {
    describeBase(b);
    b.field("onClick", &Button::onClick);
    b.op("Press", &Button::press);
  }
  EventList onClick;
  // What a click does: fires onClick when interactable.
  void press();

  unsigned pointerEvents() const override { return Selectable::pointerEvents() | kPointerClick; }
  void onPointerClick(const PointerEvent&) override { press(); }
};

}  // namespace platform::ui
