/*
 * Turns registered switch markers into overlay buttons and decides after every frame which of them
 * show. RegisterSwitch copies the template, wires the copy to its marker and cameras and stores
 * the pair in btns; CheckSwitchs then walks those pairs. The shared instance is set in onCreate,
 * and markers look it up when they start.
 */
#include "track/TrackSwitchUIManager.h"

#include <glm/geometric.hpp>

platform::Ref<TrackSwitchUIManager> TrackSwitchUIManager::instance;

void TrackSwitchUIManager::describe(platform::TypeBuilder<TrackSwitchUIManager>& b) {
  b.field("camMain", &TrackSwitchUIManager::camMain)
      .field("camMap", &TrackSwitchUIManager::camMap)
      .field("camMaoZoomMultiplyier", &TrackSwitchUIManager::camMaoZoomMultiplyier)
      .field("radius", &TrackSwitchUIManager::radius)
      .field("btnTemplate", &TrackSwitchUIManager::btnTemplate)
      .field("iconTemplate", &TrackSwitchUIManager::iconTemplate)
      .field("uiParent", &TrackSwitchUIManager::uiParent)
      .field("turntableTemplate", &TrackSwitchUIManager::turntableTemplate)
      .field("tb_controlsUI", &TrackSwitchUIManager::tb_controlsUI)
      .field("tb_UI", &TrackSwitchUIManager::tb_UI)
      .field("tb_cameras", &TrackSwitchUIManager::tb_cameras);
  b.op("CheckSwitchs", &TrackSwitchUIManager::CheckSwitchs);
}
PLATFORM_REGISTER(TrackSwitchUIManager);

platform::SceneObject* TrackSwitchUIManager::copyUnderParent(const platform::Template& t, const char* what) {
  if (!t) {
    platform::log::error(name() + ": " + what + " is not set");
    return nullptr;
  }
  platform::SceneObject* parent = uiParent ? &uiParent->sceneObject() : nullptr;
  return platform::Engine::current().instantiate(t, parent);
}

void TrackSwitchUIManager::RegisterSwitch(TrackSwitchSignPos* signPos) {
  if (!signPos) return;
  platform::SceneObject* copy = copyUnderParent(btnTemplate, "btnTemplate");
  if (!copy) return;
  TrackSwitchButton* button = copy->getComponent<TrackSwitchButton>();
  if (!button) {
    platform::log::error(name() + ": btnTemplate carries no TrackSwitchButton");
    // Without its component the copy could never be wired or hidden, so it is removed instead of
    // staying under the overlay parent.
    platform::Engine::current().destroy(copy);
    return;
  }
  // These are set before the button starts: its onStart subscribes to switchRail and picks the
  // picture from it.
  button->sign.reset(&signPos->transform());
  button->switchRail = signPos->railroadSwitch;
  button->camMain = camMain;
  button->camMap = camMap;
  btns.push_back(btnToC{platform::Ref<TrackSwitchButton>(button), platform::Ref<TrackSwitchSignPos>(signPos)});
}

void TrackSwitchUIManager::RegisterCustomButton(platform::SceneObject*, platform::Transform*) {}

void TrackSwitchUIManager::CheckSwitchs() {
  const bool mainView = MainViewActive();
  const platform::Vec3 eye = mainView ? camMain->transform().position() : platform::Vec3(0.0f);
  for (btnToC& entry : btns) {
    TrackSwitchButton* button = entry.btn.get();
    if (!button) continue;
    bool show = true;
    if (mainView) {
      TrackSwitchSignPos* pos = entry.pos.get();
      // The test is strict: with radius 500 a marker at 499 shows and one at 500 does not. A
      // marker that is gone hides its button here.
      show = pos && glm::distance(eye, pos->transform().position()) < radius;
    }
    // Touches the object only when its own flag has to change, since this runs after every frame.
    if (button->sceneObject().activeSelf() != show) button->sceneObject().setActive(show);
  }
}
