/*
 * Reads one value from a locomotive every frame and poses or lights a cab part to match. The
 * reading goes through map() onto the part's own range, a moving part may be eased towards that
 * target, and apply() writes the pose or switches the lamp. onStart() has to come first, because
 * poses are built on the rest position and rotation it stores.
 */
#include "train/CabInstrument.h"

#include <algorithm>
#include <cmath>

#include "platform/render/Light.h"

using namespace platform;
using Varnock::RailroadSystem::ILocomotive;
using Varnock::RailroadSystem::TrainController_v3;

PLATFORM_REGISTER(CabInstrument);

float CabInstrument::map(float v, float valueFrom, float valueTo, float from, float to) {
  // Equal ends make a step and avoid a division by zero: with both at 5, a reading of 4 gives from
  // and 5 gives to.
  if (valueFrom == valueTo) return v < valueFrom ? from : to;
  // Ends in falling order work too: from 100 down to 0, a reading of 25 gives (25 - 100) / (0 -
  // 100) = 0.75.
  const float t = std::clamp((v - valueFrom) / (valueTo - valueFrom), 0.0f, 1.0f);
  return from + (to - from) * t;
}

float CabInstrument::reading() {
  TrainController_v3* loco = train.get();
  if (!loco) return 0.0f;
  const ILocomotive& l = *loco;
  const float a = l.Acceleration();
  if (a > 0) direction_ = 1;
  if (a < 0) direction_ = -1;
  switch (value) {
    case Value::Throttle: return std::fabs(a);
    case Value::Brake: return l.Brake();
    case Value::Reverser: return direction_;
    case Value::Speed_KPH: return std::fabs(l.Speed_KPH());
    case Value::Speed_MPH: return std::fabs(l.Speed_MPH());
    case Value::EngineOn: return l.EnginesOn() ? 1.0f : 0.0f;
    case Value::AutomaticBrakes: return l.AutomaticBrakes() ? 1.0f : 0.0f;
    case Value::Lights:
      // One enabled light is enough; entries that are not render lights are skipped.
      for (const auto& c : loco->ExternalLights())
        if (auto* light = dynamic_cast<render::Light*>(c.get()); light && light->enabled()) return 1.0f;
      return 0.0f;
  }
  return 0.0f;
}

void CabInstrument::onStart() {
  if (!train) train.reset(getComponentInParent<TrainController_v3>(true));
  restPosition_ = transform().localPosition();
  restRotation_ = transform().localRotation();
  started_ = true;
  if (motion == Motion::Lamp) {
    apply(map(reading(), valueFrom, valueTo, 0.0f, 1.0f) >= 0.5f ? 1.0f : 0.0f);
  } else {
    // Starts on the mapped value, so the part does not sweep there from 0.
    shown_ = map(reading(), valueFrom, valueTo, from, to);
    apply(shown_);
  }
}

void CabInstrument::afterFrame() {
  // Until onStart() has run the rest pose is unknown, and applying one would misplace the part.
  if (!started_) return;
  const float v = reading();
  if (motion == Motion::Lamp) {
    apply(map(v, valueFrom, valueTo, 0.0f, 1.0f) >= 0.5f ? 1.0f : 0.0f);
    return;
  }
  const float target = map(v, valueFrom, valueTo, from, to);
  const float dt = Time::deltaTime();
  shown_ = smoothTime > 0 && dt > 0 ? math::smoothDamp(shown_, target, speed_, smoothTime, dt) : target;
  apply(shown_);
}

void CabInstrument::apply(float out) {
  shown_ = out;
  switch (motion) {
    case Motion::Rotate: transform().setLocalRotation(restRotation_ * math::angleAxis(out, axis)); break;
    // The axis belongs to the resting part, so it is turned into the parent's frame before it is
    // added to the local position.
    case Motion::Translate: transform().setLocalPosition(restPosition_ + restRotation_ * (axis * out)); break;
    case Motion::Lamp:
      if (Component* lit = litRenderer.get()) lit->setEnabled(out > 0.5f);
      if (Component* dark = darkRenderer.get()) dark->setEnabled(out <= 0.5f);
      break;
  }
}

void CabInstrument::describe(TypeBuilder<CabInstrument>& b) {
  b.field("train", &CabInstrument::train)
      .field("value", &CabInstrument::value)
      .field("motion", &CabInstrument::motion)
      .field("valueFrom", &CabInstrument::valueFrom)
      .field("valueTo", &CabInstrument::valueTo)
      .field("from", &CabInstrument::from)
      .field("to", &CabInstrument::to)
      .field("axis", &CabInstrument::axis)
      .field("smoothTime", &CabInstrument::smoothTime)
      .field("litRenderer", &CabInstrument::litRenderer)
      .field("darkRenderer", &CabInstrument::darkRenderer);
}
