/*
 * Turns a number, a string or an on/off state into the label's text through one format string.
 */
#include "platform/ui/ValueLabel.h"

#include <cstdio>

#include "platform/core/SceneObject.h"

namespace platform::ui {

PLATFORM_REGISTER(ValueLabel);

void ValueLabel::show(const std::string& v) {
  Text* t = target ? target.get() : getComponent<Text>();
  if (!t) return;
  std::string s = format;
  if (auto at = s.find("{0}"); at != std::string::npos) s.replace(at, 3, v);
  else s += v;
  t->setText(s);
}

void ValueLabel::setValue(float v) {
  value = v;
  char buf[64];
  // Clamping to 0 … 9 decimals keeps the largest float at 50 characters, within the buffer.
  std::snprintf(buf, sizeof buf, "%.*f", decimals < 0 ? 0 : decimals > 9 ? 9 : decimals, static_cast<double>(v));
  show(buf);
}

void ValueLabel::setState(bool on) { show(on ? onText : offText); }

}  // namespace platform::ui
