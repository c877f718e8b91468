#pragma once
// The panel's map button: shows or hides the overhead map view (and the switch buttons drawn on it).
#include "platform/core/Core.h"

class MapViewToggle : public platform::Component {
 public:
  platform::Ref<platform::SceneObject> mapView;

  void ToggleMap();

  static void describe(platform::TypeBuilder<MapViewToggle>& b);
};
