/*
 * Reaches the driver panel through its static instance and writes the requested state straight
 * into the keyboard input component of the bound train.
 */
#include "track/KeyboardDrivingSwitch.h"

#include "track/DemoUI_v3.h"
#include "track/TrainPlayerInput.h"

void KeyboardDrivingSwitch::SetKeyboard(bool on) {
  DemoUI_v3* panel = DemoUI_v3::instance.get();
  if (!panel || !panel->train) return;
  if (auto* keys = panel->_playerInput.get()) keys->enablePlayerInput = on;
}

void KeyboardDrivingSwitch::describe(platform::TypeBuilder<KeyboardDrivingSwitch>& t) {
  t.op("SetKeyboard", &KeyboardDrivingSwitch::SetKeyboard);
}

PLATFORM_REGISTER(KeyboardDrivingSwitch);
