#pragma once
// A toggle: on or off, alone or one of a group of which at most one is on.
#include <vector>

#include "platform/core/EventList.h"
#include "platform/ui/Selectable.h"

namespace platform::ui {

class Toggle;

class ToggleGroup final : public Component {
 public:
  static void describe(TypeBuilder<ToggleGroup>& b) { b.field("allowSwitchOff", &ToggleGroup::allowSwitchOff); }
  // False: one toggle of the group always stays on once one is.
  bool allowSwitchOff = false;

  bool anyTogglesOn() const;
  std::vector<Toggle*> activeToggles() const;
  const std::vector<Toggle*>& toggles() const { return toggles_; }
  void setAllTogglesOff(bool notify = true);

 private:
  friend class Toggle;
  void add(Toggle* t);
  void remove(Toggle* t);
  void turnedOn(Toggle* t, bool notify);  // turns the others off
  std::vector<Toggle*> toggles_;
};

class Toggle final : public Selectable {
 public:
  static void describe(TypeBuilder<Toggle>& b) {
    describeBase(b);
    b.field("isOn", &Toggle::isOn_)
        .field("graphic", &Toggle::graphic_)
        .field("group", &Toggle::groupRef_)
        .field("onValueChanged", &Toggle::onValueChanged);
    b.op("SetIsOn", &Toggle::setIsOn);
  }

  EventListOf<bool> onValueChanged;

  bool isOn() const { return isOn_; }
  // Fires onValueChanged only on a change; in a group without switch-off, the one toggle that is
  // on stays on until another one is turned on.
  void setIsOn(bool on);
  void setIsOnWithoutNotify(bool on);
  ToggleGroup* group() const { return groupRef_.get(); }
  void setGroup(ToggleGroup* g);
  // The check mark: shown while on.
  Graphic* graphic() const { return graphic_.get(); }
  void setGraphic(Graphic* g) { graphic_.reset(g), updateGraphic(); }

  unsigned pointerEvents() const override { return Selectable::pointerEvents() | kPointerClick; }
  void onPointerClick(const PointerEvent&) override;

  void onCreate() override;
  void onDestroy() override { setGroup(nullptr); }

 private:
  friend class ToggleGroup;
  void set(bool on, bool notify);
  void updateGraphic();
  bool isOn_ = true;
  Ref<Graphic> graphic_;
  Ref<ToggleGroup> groupRef_;
  Ref<ToggleGroup> registered_;  // the group whose list holds this toggle
};

}  // namespace platform::ui
