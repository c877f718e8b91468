#include "track/MapViewToggle.h"

PLATFORM_REGISTER(MapViewToggle);

void MapViewToggle::describe(platform::TypeBuilder<MapViewToggle>& b) {
  b.field("mapView", &MapViewToggle::mapView)
      .field("mapCamera", &MapViewToggle::mapCamera)
      .field("mainCamera", &MapViewToggle::mainCamera);
  b.op("ToggleMap", &MapViewToggle::ToggleMap);
}

void MapViewToggle::ToggleMap() {
  if (!mapView) {
    platform::log::warning(name() + ": no map view to show");
    return;
  }
  const bool open = !mapView->activeSelf();
  // The map camera first, so the image has a picture the frame it appears.
  if (mapCamera) mapCamera->setActive(open);
  mapView->setActive(open);
  if (mainCamera) mainCamera->setActive(!open);
}
