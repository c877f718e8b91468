/*
 * Binds each display setting's name to its member and registers the asset type with the platform.
 */
#include "world/SplineTheme.h"

namespace Varnock::Splines {

void SplineTheme::describe(platform::TypeBuilder<SplineTheme>& t) {
  t.field("ZoomOnClick", &SplineTheme::ZoomOnClick)
      .field("ZoomLevel", &SplineTheme::ZoomLevel)
      .field("SplineColor", &SplineTheme::SplineColor)
      .field("ShowShortcutMenu", &SplineTheme::ShowShortcutMenu)
      .field("SupportsVerticalBuilding", &SplineTheme::SupportsVerticalBuilding);
}

}  // namespace Varnock::Splines

using Varnock::Splines::SplineTheme;
// The using-declaration above lets this line name the type unqualified at global scope.
PLATFORM_REGISTER(SplineTheme);
