/*
 * Copies one stored number into the far plane of the virtual cameras it finds and into the fog's
 * end distance, so the fog ends where drawing stops. The store is read once, in onStart, so a
 * distance that SettingsManager saves later takes effect at the next scene start.
 */
#include "game/SettingsApplier.h"

#include "platform/render/RenderSettings.h"

int SettingsApplier::renderDistance() {
  const int d = platform::Prefs::getInt("RenderDistance", 500);
  // A hand-edited 0 or less would put the far plane before the near one.
  if (d <= 0) {
    platform::log::warning("SettingsApplier: the stored RenderDistance " + std::to_string(d) +
                           " is not a distance; 500 is used");
    return 500;
  }
  return d;
}

void SettingsApplier::onStart() {
  const float d = static_cast<float>(renderDistance());
  // The list is rebuilt from the scene, so entries loaded into the field are dropped.
  cameras.clear();
  for (auto* c : platform::Engine::current().findObjectsOfType<platform::vcam::VirtualCameraBase>(true)) {
    cameras.emplace_back(c);
    c->lens.farClipPlane = d;
  }
  platform::render::RenderSettings::current().fogEndDistance = d;
}

void SettingsApplier::describe(platform::TypeBuilder<SettingsApplier>& t) {
  t.field("cameras", &SettingsApplier::cameras);
}

PLATFORM_REGISTER(SettingsApplier);
