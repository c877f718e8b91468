/*
 * Keeps a number within a range and shows it by moving the anchors of a fill and a handle. Pointer
 * input goes the other way: a screen position becomes a fraction of the travel area, then a value.
 * Changes pass through set(), which clamps, redraws and then notifies, whereas onCreate() clamps
 * the starting value without an event.
 */
#include "platform/ui/Slider.h"

#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"

namespace platform::ui {

PLATFORM_REGISTER(Slider);

void Slider::onCreate() {
  Selectable::onCreate();
  checkRange();
  value_ = clampValue(value_);
  updateVisuals();
}

void Slider::checkRange() {
  if (minValue_ > maxValue_) {
    // Warns once per inverted spell; the flag is cleared as soon as the range is in order again.
    if (!warnedRange_)
      log::warning("Slider '" + sceneObject().path() + "': minValue " + std::to_string(minValue_) +
                   " is above maxValue " + std::to_string(maxValue_) + "; using them the other way round");
    warnedRange_ = true;
  } else {
    warnedRange_ = false;
  }
}

float Slider::clampValue(float v) const {
  // std::clamp would let NaN through, and since NaN equals nothing, set() would then report a
  // change each time.
  if (std::isnan(v)) v = lo();
  v = std::clamp(v, lo(), hi());
  if (wholeNumbers_) v = std::round(v);
  return v;
}

void Slider::set(float v, bool notify) {
  v = clampValue(v);
  // Equal values stop here, so listeners hear of real changes only.
  if (v == value_) return;
  value_ = v;
  // Comes before the event, so a listener finds the anchors already matching the value.
  updateVisuals();
  if (notify) onValueChanged.fire(value_);
}

void Slider::setValue(float v) { set(v, true); }
void Slider::setValueWithoutNotify(float v) { set(v, false); }

float Slider::normalizedValue() const {
  float a = lo(), b = hi();
  // An empty range has no fraction to compute; the slider shows as being at its start.
  if (a == b) return 0.0f;
  return math::inverseLerp(a, b, value_);
}

void Slider::setNormalizedValue(float t) { setValue(math::lerpUnclamped(lo(), hi(), math::clamp01(t))); }

// Changing the range keeps the value inside it; a value moved by that is a change like any other.
void Slider::setMinValue(float v) {
  minValue_ = v;
  checkRange();
  set(value_, true);
  // Needed even when set() returned early, since the fraction depends on the range.
  updateVisuals();
}
void Slider::setMaxValue(float v) {
  maxValue_ = v;
  checkRange();
  set(value_, true);
  // Value 5 stays 5 when the maximum goes from 10 to 20, but its fraction drops from 0.5 to 0.25.
  updateVisuals();
}
void Slider::setWholeNumbers(bool on) {
  wholeNumbers_ = on;
  set(value_, true);
  updateVisuals();
}
void Slider::setDirection(SliderDirection d) {
  direction_ = d;
  updateVisuals();
}

bool Slider::reversed() const {
  return direction_ == SliderDirection::RightToLeft || direction_ == SliderDirection::TopToBottom;
}
int Slider::axis() const {
  return direction_ == SliderDirection::LeftToRight || direction_ == SliderDirection::RightToLeft ? 0 : 1;
}

void Slider::updateVisuals() {
  float t = normalizedValue();
  int a = axis();
  if (RectTransform* fill = fillRect_.get()) {
    Vec2 mn(0.0f), mx(1.0f);
    // The fill grows from the end where the value is lowest: at t = 0.25 it spans 0 to 0.25, or
    // 0.75 to 1 when reversed.
    if (reversed()) mn[a] = 1.0f - t;
    else mx[a] = t;
    if (fill->anchorMin() != mn) fill->setAnchorMin(mn);
    if (fill->anchorMax() != mx) fill->setAnchorMax(mx);
  }
  if (RectTransform* handle = handleRect_.get()) {
    Vec2 mn(0.0f), mx(1.0f);
    // Equal anchors on the slider's axis pin the handle to a point; on the other axis it stretches
    // across its parent.
    mn[a] = mx[a] = reversed() ? 1.0f - t : t;
    if (handle->anchorMin() != mn) handle->setAnchorMin(mn);
    if (handle->anchorMax() != mx) handle->setAnchorMax(mx);
  }
}

void Slider::onPointerDown(const PointerEvent& e) {
  Selectable::onPointerDown(e);
  follow(e);
}

void Slider::follow(const PointerEvent& e) {
  if (!isInteractable()) return;
  // The area the handle travels in: the handle's parent, else the fill's parent, else the slider.
  RectTransform* area = nullptr;
  for (RectTransform* r : {handleRect_.get(), fillRect_.get()})
    if (!area && r && r->sceneObject().parent()) area = r->sceneObject().parent()->getComponent<RectTransform>();
  if (!area) area = getComponent<RectTransform>();
  if (!area) return;
  Rect r = area->rect();
  Vec2 local = area->screenToLocal(e.position);
  int a = axis();
  if (r.size[a] <= 0) return;
  // With the area from -50 to 50, a local position of 25 gives 0.75, or 0.25 when reversed.
  // Positions outside the area stick to the ends.
  float t = math::clamp01((local[a] - r.min[a]) / r.size[a]);
  setNormalizedValue(reversed() ? 1.0f - t : t);
}

}  // namespace platform::ui
