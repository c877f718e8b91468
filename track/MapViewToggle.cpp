#include "track/MapViewToggle.h"

PLATFORM_REGISTER(MapViewToggle);

void MapViewToggle::describe(platform::TypeBuilder<MapViewToggle>& b) {
  b.field("mapView", &MapViewToggle::mapView);
  b.op("ToggleMap", &MapViewToggle::ToggleMap);
}

void MapViewToggle::ToggleMap() {
  if (!mapView) {
    platform::log::warning(name() + ": no map view to show");
    return;
  }
  mapView->setActive(!mapView->activeSelf());
}
