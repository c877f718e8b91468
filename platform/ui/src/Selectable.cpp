/*
 * Derives a control's visual state from its pointer counters and enabled state, and passes the
 * matching colour to a target graphic. The state is computed on demand, never stored.
 * UISystem::walk calls refreshTint() as well, so a change in a parent group shows without a call
 * to the control.
 */
#include "platform/ui/Selectable.h"

#include "platform/core/SceneObject.h"
#include "platform/ui/Canvas.h"

namespace platform::ui {

PLATFORM_REGISTER(Button);

void Selectable::onCreate() {
  // A target assigned beforehand wins over the graphic on the same object.
  if (!targetGraphic_) targetGraphic_.reset(getComponent<Graphic>());
  refreshTint();
}

void Selectable::setInteractable(bool on) {
  interactable_ = on;
  refreshTint();
}

bool Selectable::isInteractable() const {
  return interactable_ && isActiveAndEnabled() && groupStateOf(sceneObject()).interactable;
}

SelectionState Selectable::state() const {
  if (!isInteractable()) return SelectionState::Disabled;
  // Both counters must be above zero: held down but no longer hovered gives Normal.
  if (pressing_ > 0 && hovering_ > 0) return SelectionState::Pressed;
  if (hovering_ > 0) return SelectionState::Highlighted;
  return SelectionState::Normal;
}

void Selectable::setColors(Vec4 normal, Vec4 highlighted, Vec4 pressed, Vec4 disabled) {
  normalColor_ = normal, highlightedColor_ = highlighted, pressedColor_ = pressed, disabledColor_ = disabled;
  refreshTint();
}

void Selectable::refreshTint() {
  Graphic* g = targetGraphic_.get();
  if (!g) return;
  switch (state()) {
    case SelectionState::Normal: g->setStateTint(normalColor_); break;
    case SelectionState::Highlighted: g->setStateTint(highlightedColor_); break;
    case SelectionState::Pressed: g->setStateTint(pressedColor_); break;
    case SelectionState::Disabled: g->setStateTint(disabledColor_); break;
  }
}

void Button::press() {
  // A disabled button ignores presses made from code too.
  if (!isInteractable()) return;
  onClick.fire();
}

}  // namespace platform::ui
