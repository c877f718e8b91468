#pragma once
// The panel's map button: opens the overhead map view in place of the 3D view, and closes it again.
// The switch overlay tells the two views apart by whether the main camera is active.
#include "platform/core/Core.h"

class MapViewToggle : public platform::Component {
 public:
  platform::Ref<platform::SceneObject> mapView;     // the on-screen image with its pinch-zoom
  platform::Ref<platform::SceneObject> mapCamera;   // draws only while the map is open
  platform::Ref<platform::SceneObject> mainCamera;  // hidden while the map is open

  void ToggleMap();
  bool MapOpen() const { return mapView && mapView->activeSelf(); }

  static void describe(platform::TypeBuilder<MapViewToggle>& b);
};
