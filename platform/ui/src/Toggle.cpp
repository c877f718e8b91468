/*
 * Switches a control on and off and, within a group, turns the others off when one comes on. A
 * toggle's changes go through set(), which consults the group; the group writes to its other
 * members directly to get past that check. registered_ is the group whose list holds this toggle,
 * and groupRef_ names the group to join on creation.
 */
#include "platform/ui/Toggle.h"

#include <algorithm>

#include "platform/core/SceneObject.h"

namespace platform::ui {

PLATFORM_REGISTER(Toggle);
PLATFORM_REGISTER(ToggleGroup);

bool ToggleGroup::anyTogglesOn() const {
  return std::any_of(toggles_.begin(), toggles_.end(), [](Toggle* t) { return t->isOn(); });
}

std::vector<Toggle*> ToggleGroup::activeToggles() const {
  std::vector<Toggle*> out;
  for (Toggle* t : toggles_)
    if (t->isOn()) out.push_back(t);
  return out;
}

void ToggleGroup::setAllTogglesOff(bool notify) {
  bool old = allowSwitchOff;
  // set() refuses to switch a member off while this is false, so it is raised for the loop and
  // then restored.
  allowSwitchOff = true;
  // Works on a copy, because a listener may add or remove toggles while it runs.
  for (Toggle* t : std::vector<Toggle*>(toggles_)) t->set(false, notify);
  allowSwitchOff = old;
}

void ToggleGroup::add(Toggle* t) {
  if (std::find(toggles_.begin(), toggles_.end(), t) == toggles_.end()) toggles_.push_back(t);
}
void ToggleGroup::remove(Toggle* t) { std::erase(toggles_, t); }

void ToggleGroup::turnedOn(Toggle* on, bool notify) {
  for (Toggle* t : std::vector<Toggle*>(toggles_))
    if (t != on && t->isOn()) {
      // Written directly: set(false) would be refused in a group that must keep one on.
      t->isOn_ = false;
      t->updateGraphic();
      if (notify) t->onValueChanged.fire(false);
    }
}

void Toggle::onCreate() {
  Selectable::onCreate();
  ToggleGroup* g = groupRef_.get();
  // The reference is read first, then setGroup() does the real joining and stores it again.
  groupRef_.reset();
  setGroup(g);
  updateGraphic();
}

void Toggle::setGroup(ToggleGroup* g) {
  if (ToggleGroup* old = registered_.get()) old->remove(this);
  registered_.reset(g);
  groupRef_.reset(g);
  if (!g) return;
  g->add(this);
  // Joining a group where another toggle is already on: this one gives way.
  if (isOn_) {
    for (Toggle* t : g->toggles_)
      if (t != this && t->isOn()) {
        // Gives way silently; no change event is fired here.
        isOn_ = false;
        updateGraphic();
        break;
      }
  }
}

void Toggle::set(bool on, bool notify) {
  if (on == isOn_) return;
  ToggleGroup* g = registered_.get();
  // So clicking the toggle that is on leaves it on.
  if (!on && g && !g->allowSwitchOff) return;  // the group keeps its one toggle on
  // Set before the others are turned off, so their listeners already find this one on.
  isOn_ = on;
  if (on && g) g->turnedOn(this, notify);
  updateGraphic();
  if (notify) onValueChanged.fire(isOn_);
}

void Toggle::setIsOn(bool on) { set(on, true); }
void Toggle::setIsOnWithoutNotify(bool on) { set(on, false); }

void Toggle::onPointerClick(const PointerEvent&) {
  if (!isInteractable()) return;
  setIsOn(!isOn_);
}

void Toggle::updateGraphic() {
  if (Graphic* g = graphic_.get()) g->setEnabled(isOn_);
}

}  // namespace platform::ui
