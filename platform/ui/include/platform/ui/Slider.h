#pragma once
// A slider: a value between a minimum and a maximum, set by dragging or by code.
#include "platform/core/EventList.h"
#include "platform/ui/Selectable.h"

namespace platform::ui {

enum class SliderDirection { LeftToRight = 0, RightToLeft = 1, BottomToTop = 2, TopToBottom = 3 };

class Slider final : public Selectable {
 public:
  static void describe(TypeBuilder<Slider>& b) {
    describeBase(b);
    b.field("fillRect", &Slider::fillRect_)
        .field("handleRect", &Slider::handleRect_)
        .field("direction", &Slider::direction_)
        .field("minValue", &Slider::minValue_)
        .field("maxValue", &Slider::maxValue_)
        .field("wholeNumbers", &Slider::wholeNumbers_)
        .field("value", &Slider::value_)
        .field("onValueChanged", &Slider::onValueChanged);
    b.op("SetValue", &Slider::setValue);
  }

  EventListOf<float> onValueChanged;

  float value() const { return value_; }
  // Clamps (and rounds with wholeNumbers); fires onValueChanged only when the value changed.
  void setValue(float v);
  void setValueWithoutNotify(float v);
  float normalizedValue() const;
  void setNormalizedValue(float t);

  float minValue() const { return minValue_; }
  float maxValue() const { return maxValue_; }
  // A minimum above the maximum is used as the ordered pair, with a warning.
  void setMinValue(float v);
  void setMaxValue(float v);
  bool wholeNumbers() const { return wholeNumbers_; }
  void setWholeNumbers(bool on);
  SliderDirection direction() const { return direction_; }
  void setDirection(SliderDirection d);
  RectTransform* fillRect() const { return fillRect_.get(); }
  void setFillRect(RectTransform* r) { fillRect_.reset(r), updateVisuals(); }
  RectTransform* handleRect() const { return handleRect_.get(); }
  void setHandleRect(RectTransform* r) { handleRect_.reset(r), updateVisuals(); }

  // Moves the fill and the handle to the value.
  void updateVisuals();

  unsigned pointerEvents() const override { return Selectable::pointerEvents() | kBeginDrag | kDrag; }
  bool useDragThreshold() const override { return false; }
  void onPointerDown(const PointerEvent& e) override;
  void onBeginDrag(const PointerEvent& e) override { follow(e); }
  void onDrag(const PointerEvent& e) override { follow(e); }

  void onCreate() override;

 private:
  float lo() const { return minValue_ <= maxValue_ ? minValue_ : maxValue_; }
  float hi() const { return minValue_ <= maxValue_ ? maxValue_ : minValue_; }
  float clampValue(float v) const;
  void set(float v, bool notify);
  void checkRange();
  void follow(const PointerEvent& e);
  bool reversed() const;
  int axis() const;

  Ref<RectTransform> fillRect_;
  Ref<RectTransform> handleRect_;
  SliderDirection direction_ = SliderDirection::LeftToRight;
  float minValue_ = 0.0f;
  float maxValue_ = 1.0f;
  bool wholeNumbers_ = false;
  float value_ = 0.0f;
  bool warnedRange_ = false;
  bool dragging_ = false;
};

}  // namespace platform::ui
