/*
 * Steps an axis value by its clamped input and brings it back into range.
 */
#include "platform/vcam/InputAxis.h"

#include <algorithm>

#include "platform/core/Math.h"
#include "platform/input/Input.h"

namespace platform::vcam {

float InputAxis::readInput() const {
  float in = inputValue;
  if (!inputName.empty()) in += input::Input::getAxis(inputName);
  if (invertInput) in = -in;
  return std::clamp(in, -1.0f, 1.0f);
}

float InputAxis::limit(float v) const {
  // An empty or reversed range yields its minimum.
  if (!(maxValue > minValue)) return minValue;
  // With -180 … 180, 190 becomes -170.
  if (wrap) return minValue + math::repeat(v - minValue, maxValue - minValue);
  return std::clamp(v, minValue, maxValue);
}

void InputAxis::update(float dt) {
  if (dt > 0.0f && maxSpeed > 0.0f) value += readInput() * maxSpeed * dt;
  // Runs even when frozen, so values set directly are limited too.
  value = limit(value);
}

}  // namespace platform::vcam
