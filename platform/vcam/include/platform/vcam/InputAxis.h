#pragma once
// One steerable value of a camera rig (an orbit height, a yaw angle), driven by an input axis
// and limited to a maximum speed.
#include <string>

#include "platform/core/Registry.h"

namespace platform::vcam {

struct InputAxis {
  float value = 0.0f;
  // Units per second at full input; 0 freezes the axis.
  float maxSpeed = 300.0f;
  float minValue = -180.0f;
  float maxValue = 180.0f;
  bool wrap = true;  // true: leaving one end comes back at the other; false: clamped
  // Named input axis read every frame ("Mouse X"); empty reads nothing.
  std::string inputName;
  bool invertInput = false;
  // Input set by code (an on-screen control), added to the named axis; stays until changed.
  float inputValue = 0.0f;

  // Moves the value by the input (clamped to −1 … 1) × maxSpeed × dt, then wraps or clamps it.
  void update(float dt);
  // The current input: named axis plus inputValue, inverted if asked, clamped to −1 … 1.
  float readInput() const;
  // Brings a value into the axis range by wrapping or clamping.
  float limit(float v) const;

  template <class B> static void describe(B& b) {
    b.field("value", &InputAxis::value)
        .field("maxSpeed", &InputAxis::maxSpeed)
        .field("minValue", &InputAxis::minValue)
        .field("maxValue", &InputAxis::maxValue)
        .field("wrap", &InputAxis::wrap)
        .field("inputName", &InputAxis::inputName)
        .field("invertInput", &InputAxis::invertInput)
        .field("inputValue", &InputAxis::inputValue);
  }
};

}  // namespace platform::vcam
