#pragma once
// A panel switch between the on-screen cab and the keyboard for the train the panel drives: it
// sets that locomotive's keyboard input on or off (a toggle's value event calls SetKeyboard).
#include "platform/core/Core.h"

class KeyboardDrivingSwitch : public platform::Component {
 public:
  // Does nothing while the panel drives no locomotive or it has no keyboard input.
  void SetKeyboard(bool on);

  static void describe(platform::TypeBuilder<KeyboardDrivingSwitch>& t);
};
