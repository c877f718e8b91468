#pragma once
// The editor display settings a spline points at; the game loads them with the spline and does
// nothing with them.
#include "platform/core/Core.h"

namespace Varnock::Splines {

class SplineTheme : public platform::DataAsset {
 public:
  bool ZoomOnClick = true;
  float ZoomLevel = 10.0f;
  platform::Vec4 SplineColor{1.0f, 1.0f, 1.0f, 1.0f};
  bool ShowShortcutMenu = true;
  bool SupportsVerticalBuilding = false;

  static void describe(platform::TypeBuilder<SplineTheme>& t);
};

}  // namespace Varnock::Splines
