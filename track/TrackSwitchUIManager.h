#pragma once
// The scene's switch button overlay: creates a button for every registered switch (and the
// screen icons of in-scene markers and turntable buttons), and after every frame shows the switch
// buttons within reach of the main camera, or all of them on the map view.
#include <vector>

#include "platform/core/Core.h"
#include "platform/render/Camera.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "track/TrackSwitchButton.h"
#include "track/TrackSwitchSignPos.h"

struct btnToC {
  platform::Ref<TrackSwitchButton> btn;
  platform::Ref<TrackSwitchSignPos> pos;
};

class TrackSwitchUIManager : public platform::Component {
 public:
  // A reference, so the manager of an unloaded scene never answers for the next one.
  static platform::Ref<TrackSwitchUIManager> instance;

  platform::Ref<platform::render::Camera> camMain;
  platform::Ref<platform::render::Camera> camMap;
  float camMaoZoomMultiplyier = 1;  // map offsets in orthographic sizes to overlay units
  float radius = 500;               // switch buttons show within this distance of the main camera
  platform::Template btnTemplate;
  platform::Template iconTemplate;
  platform::Ref<platform::ui::RectTransform> uiParent;
  platform::Template turntableTemplate;
  platform::Ref<platform::SceneObject> tb_controlsUI;
  platform::Ref<platform::SceneObject> tb_UI;
  platform::Ref<platform::SceneObject> tb_cameras;
  std::vector<btnToC> btns;
  std::vector<platform::Ref<platform::ui::Image>> icons;

  void RegisterSwitch(TrackSwitchSignPos* signPos);
  // In-scene markers: the icon's cameras are set, a copy of the icon template gets a picture with
  // the icon's texture, and the icon keeps the copy's rectangle.
  template <class InSceneUI> void RegisterIcon(InSceneUI& icon);
  // Turntables: a copy of the turntable template whose button is handed the turntable and the
  // screens it hides and shows. Turntable buttons are not switch buttons and are never hidden.
  template <class TurntableButton, class TurnTable> void RegisterTurntable(TurnTable& turnTable);
  void RegisterCustomButton(platform::SceneObject* button, platform::Transform* worldPos);
  void CheckSwitchs();

  // The main camera's object being active means the 3D view is on; otherwise the map is.
  bool MainViewActive() const { return camMain && camMain->sceneObject().activeInHierarchy(); }

  void onCreate() override { instance.reset(this); }
  void afterFrame() override { CheckSwitchs(); }

  static void describe(platform::TypeBuilder<TrackSwitchUIManager>& b);

 private:
  // A copy of a template under the overlay's parent; null (with an error) when it cannot be made.
  platform::SceneObject* copyUnderParent(const platform::Template& t, const char* what);
};

template <class InSceneUI> void TrackSwitchUIManager::RegisterIcon(InSceneUI& icon) {
  icon.camMain = camMain;
  icon.camMap = camMap;
  platform::SceneObject* copy = copyUnderParent(iconTemplate, "iconTemplate");
  if (!copy) return;
  auto* picture = copy->addComponent<platform::ui::Image>();
  picture->setSprite(icon.texture);
  icon.icon.reset(copy->getComponent<platform::ui::RectTransform>());
  icons.emplace_back(picture);
}

template <class TurntableButton, class TurnTable> void TrackSwitchUIManager::RegisterTurntable(TurnTable& turnTable) {
  platform::SceneObject* copy = copyUnderParent(turntableTemplate, "turntableTemplate");
  if (!copy) return;
  TurntableButton* button = copy->getComponent<TurntableButton>();
  if (!button) {
    platform::log::error(name() + ": turntableTemplate carries no TurntableButton");
    return;
  }
  button->camMain = camMain;
  button->camMap = camMap;
  button->worldPos = turnTable.uiPos;
  button->turntable.reset(&turnTable);
  button->controlsUI = tb_controlsUI;
  button->turntableUI = tb_UI;
  button->cameras = tb_cameras;
  button->tb_camera = turnTable.cemera;
}
