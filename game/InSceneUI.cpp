/*
 * Keeps a screen icon at this object's world position, updated after each frame. It hands itself
 * to the switch manager at start, and places nothing as long as icon is unset. The main camera
 * takes precedence while its object is active; otherwise the map camera decides the place.
 */
#include "game/InSceneUI.h"

#include "track/TrackSwitchUIManager.h"

using namespace platform;

void InSceneUI::onStart() {
  TrackSwitchUIManager* manager = TrackSwitchUIManager::instance.get();
  if (!manager) {
    log::warning(sceneObject().path() + ": InSceneUI finds no TrackSwitchUIManager; it shows no icon");
    return;
  }
  manager->RegisterIcon(*this);
}

void InSceneUI::onEnable() {
  if (icon) icon->sceneObject().setActive(true);
}

void InSceneUI::onDisable() {
  if (icon) icon->sceneObject().setActive(false);
}

void InSceneUI::afterFrame() {
  ui::RectTransform* rect = icon.get();
  if (!rect) return;
  const Vec3 p = transform().position();
  if (camMain && camMain->sceneObject().activeInHierarchy()) {
    const Vec3 s = camMain->worldToScreenPoint(p);
    // A negative depth means the point lies behind the camera, so its projection is not used and
    // the icon goes to the screen origin.
    rect->setScreenPosition(s.z >= 0 ? Vec2(s.x, s.y) : Vec2(0.0f));
    return;
  }
  if (!camMap) return;
  const float h = camMap->orthographicSize;
  const TrackSwitchUIManager* manager = TrackSwitchUIManager::instance.get();
  const float k = manager ? manager->camMaoZoomMultiplyier : 1.0f;
  const Vec3 c = camMap->transform().position();
  // The orthographic size is half the view's height, so a point 50 units from the centre at size
  // 100 gives 0.5, which k then scales.
  rect->setAnchoredPosition({(p.x - c.x) / h * k, (p.z - c.z) / h * k});
}

void InSceneUI::describe(TypeBuilder<InSceneUI>& t) {
  t.field("texture", &InSceneUI::texture)
      .field("icon", &InSceneUI::icon)
      .field("camMain", &InSceneUI::camMain)
      .field("camMap", &InSceneUI::camMap);
}

PLATFORM_REGISTER(InSceneUI);
