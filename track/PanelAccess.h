#pragma once
// The driver panel as zones and the map view reach it: its instance, or null when the scene (or
// this build) has none.
#if __has_include("track/DemoUI_v3.h")
#include <type_traits>

#include "track/DemoUI_v3.h"
#define TRACK_HAS_PANEL 1

namespace track_panel {
template <class P> auto* raw(const P& p) {
  if constexpr (std::is_pointer_v<P>) return p;
  else return p.get();
}
inline DemoUI_v3* panel() { return raw(DemoUI_v3::instance); }
}  // namespace track_panel
#else
#define TRACK_HAS_PANEL 0
#endif
