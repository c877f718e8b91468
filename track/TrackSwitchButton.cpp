#include "track/TrackSwitchButton.h"

#include <cmath>

#include "track/TrackSwitchUIManager.h"

using Varnock::RailroadSystem::RailroadSwitch_v3;

void TrackSwitchButton::describe(platform::TypeBuilder<TrackSwitchButton>& b) {
  b.field("camMain", &TrackSwitchButton::camMain)
      .field("camMap", &TrackSwitchButton::camMap)
      .field("switchRail", &TrackSwitchButton::switchRail)
      .field("sign", &TrackSwitchButton::sign)
      .field("imgIndicator", &TrackSwitchButton::imgIndicator)
      .field("switchActivated", &TrackSwitchButton::switchActivated)
      .field("switchDeactivated", &TrackSwitchButton::switchDeactivated);
  b.op("Switch", &TrackSwitchButton::Switch).op("SetUIImgs", &TrackSwitchButton::SetUIImgs);
}
PLATFORM_REGISTER(TrackSwitchButton);

void TrackSwitchButton::onCreate() { _iconRect.reset(getComponent<platform::ui::RectTransform>()); }

// The manager hands the button its switch right after copying it, so the picture is bound at start.
void TrackSwitchButton::onStart() {
  listen();
  SetUIImgs();
}

void TrackSwitchButton::listen() {
  if (listened_ == switchRail.get()) return;
  if (RailroadSwitch_v3* old = listened_.get()) old->OnSwitch().removeListener(listener_);
  listened_ = switchRail;
  if (RailroadSwitch_v3* s = listened_.get()) listener_ = s->OnSwitch().addListener([this] { SetUIImgs(); });
}

void TrackSwitchButton::onDestroy() {
  if (RailroadSwitch_v3* s = listened_.get()) s->OnSwitch().removeListener(listener_);
  listened_.reset();
}

void TrackSwitchButton::Switch() {
  if (switchRail) switchRail->SwitchRailsIfCan();
}

void TrackSwitchButton::SetUIImgs() {
  if (!switchRail || !imgIndicator) return;
  imgIndicator->setSprite(switchRail->Activated ? switchActivated : switchDeactivated);
}

void TrackSwitchButton::afterFrame() {
  if (sign && _iconRect) placeOverlayButton(*_iconRect, sign->position(), camMain.get(), camMap.get());
}

void placeOverlayButton(platform::ui::RectTransform& rect, const platform::Vec3& s, platform::render::Camera* camMain,
                        platform::render::Camera* camMap) {
  if (camMain && camMain->sceneObject().activeInHierarchy()) {
    const platform::Vec3 p = camMain->worldToScreenPoint(s);
    // Behind the camera the button waits in the lower-left corner; only distance hides it.
    rect.setScreenPosition(p.z >= 0 ? platform::Vec2(p.x, p.y) : platform::Vec2(0.0f));
    return;
  }
  if (!camMap) return;
  const float h = camMap->orthographicSize;
  // A map camera of no size (or a broken one) would send the buttons to infinity: they stay put.
  if (!(h > 0.0f) || !std::isfinite(h)) return;
  const TrackSwitchUIManager* manager = TrackSwitchUIManager::instance.get();
  const float k = manager ? manager->camMaoZoomMultiplyier : 1.0f;
  const platform::Vec3 c = camMap->transform().position();
  rect.setAnchoredPosition({(s.x - c.x) / h * k, (s.z - c.z) / h * k});
}
