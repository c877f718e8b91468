/*
 * Reads the locomotive's speed in both units each frame, keeps the absolute values and shows the
 * one in the locomotive's own unit. Without a text the two values are still updated; without a
 * locomotive nothing is.
 */
#include "track/TrainSpeedMonitor.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "train/ILocomotive.h"

namespace Varnock::RailroadSystem {

namespace {
std::string withUnit(float v, const char* unit) {
  char buf[48];
  // Zero-padded to at least four characters with one decimal: 7.5 gives "07.5 KPH" and 123.4 gives
  // "123.4 KPH".
  std::snprintf(buf, sizeof buf, "%04.1f %s", v, unit);
  return buf;
}
}  // namespace

void TrainSpeedMonitor::onCreate() { _locomotive = getComponent<ILocomotive>(); }

void TrainSpeedMonitor::onFrame() {
  if (!_locomotive) return;
  _kph = std::fabs(_locomotive->Speed_KPH());
  _mph = std::fabs(_locomotive->Speed_MPH());
  platform::ui::Text* text = outputText.get();
  if (!text) return;
  switch (_locomotive->SpeedUnit()) {
    case SpeedUnits::kph: text->setText(withUnit(_kph, "KPH")); break;
    case SpeedUnits::mph: text->setText(withUnit(_mph, "MPH")); break;
    default: break;  // an unknown unit leaves the text as it was
  }
}

void TrainSpeedMonitor::describe(platform::TypeBuilder<TrainSpeedMonitor>& t) {
  t.field("outputText", &TrainSpeedMonitor::outputText);
}

}  // namespace Varnock::RailroadSystem

using Varnock::RailroadSystem::TrainSpeedMonitor;
PLATFORM_REGISTER(TrainSpeedMonitor);
