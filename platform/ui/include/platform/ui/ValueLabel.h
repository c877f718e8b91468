#pragma once
// Shows a number or a state in a text label; widgets' event lists feed it (value read-outs).
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Registry.h"
#include "platform/ui/Text.h"

namespace platform::ui {

class ValueLabel final : public Component {
 public:
  static void describe(TypeBuilder<ValueLabel>& b) {
    b.field("target", &ValueLabel::target)
        .field("format", &ValueLabel::format)
        .field("decimals", &ValueLabel::decimals)
        .field("value", &ValueLabel::value)
        .field("onText", &ValueLabel::onText)
        .field("offText", &ValueLabel::offText);
    b.op("SetValue", &ValueLabel::setValue).op("Add", &ValueLabel::add).op("SetState", &ValueLabel::setState);
  }
  Ref<Text> target;                // empty: the Text on this object
  std::string format = "{0}";      // {0} becomes the value
  int decimals = 0;
  float value = 0.0f;              // what Add counts from; the label keeps its own text until set
  std::string onText = "On";
  std::string offText = "Off";

  void setValue(float v);
  void add(float delta) { setValue(value + delta); }
  void setState(bool on);

 private:
  void show(const std::string& v);
};

}  // namespace platform::ui
