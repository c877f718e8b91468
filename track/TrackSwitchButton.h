#pragma once
// One on-screen switch button: throws its switch when tapped, shows the switch's position, and
// places itself beside the switch on the 3D view or on the map.
#include <memory>

#include "platform/core/Core.h"
#include "platform/render/Camera.h"
#include "platform/render/Texture.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "track/RailroadSwitch_v3.h"

// Places an overlay button for a world point: at its screen point on the 3D view (the lower-left
// corner when behind the camera), or by its offset from the map camera on the map view.
void placeOverlayButton(platform::ui::RectTransform& rect, const platform::Vec3& world, platform::render::Camera* camMain,
                        platform::render::Camera* camMap);

class TrackSwitchButton : public platform::Component {
 public:
  platform::Ref<platform::render::Camera> camMain;
  platform::Ref<platform::render::Camera> camMap;
  platform::Ref<Varnock::RailroadSystem::RailroadSwitch_v3> switchRail;
  platform::Ref<platform::Transform> sign;  // where the switch's button belongs in the world
  platform::Ref<platform::ui::Image> imgIndicator;
  std::shared_ptr<platform::render::Texture> switchActivated;
  std::shared_ptr<platform::render::Texture> switchDeactivated;
  platform::Ref<platform::ui::RectTransform> _iconRect;

  void Switch();
  void SetUIImgs();

  void onCreate() override;
  void onStart() override;
  void afterFrame() override;
  void onDestroy() override;

  static void describe(platform::TypeBuilder<TrackSwitchButton>& b);

 private:
  void listen();
  platform::Ref<Varnock::RailroadSystem::RailroadSwitch_v3> listened_;
  int listener_ = 0;
};
