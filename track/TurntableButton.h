#pragma once
// The floating button of a turntable: placed like a switch button (never hidden by distance), it
// opens the turntable's control screen.
#include "platform/core/Core.h"
#include "platform/render/Camera.h"
#include "platform/ui/RectTransform.h"

class TurnTable;

class TurntableButton : public platform::Component {
 public:
  platform::Ref<platform::render::Camera> camMain;
  platform::Ref<platform::render::Camera> camMap;
  platform::Ref<platform::Transform> worldPos;
  platform::Ref<platform::ui::RectTransform> _iconRect;
  platform::Ref<TurnTable> turntable;
  platform::Ref<platform::SceneObject> turntableUI;
  platform::Ref<platform::SceneObject> controlsUI;
  platform::Ref<platform::SceneObject> cameras;
  platform::Ref<platform::SceneObject> tb_camera;

  void Click();

  void onCreate() override { _iconRect.reset(getComponent<platform::ui::RectTransform>()); }
  void afterFrame() override;

  static void describe(platform::TypeBuilder<TurntableButton>& b);
};
