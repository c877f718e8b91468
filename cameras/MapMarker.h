#pragma once
// Keeps a vehicle's mark on the map readable at every zoom: the mark grows with the orthographic
// size of the camera that draws its layer, and keeps its modelled size when zoomed in close.
#include "platform/core/Core.h"

class MapMarker : public platform::Component {
 public:
  float referenceSize = 100;  // map camera size up to which the mark keeps its modelled size

  void afterFrame() override;

  static void describe(platform::TypeBuilder<MapMarker>& b);
};
