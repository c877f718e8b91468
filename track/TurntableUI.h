#pragma once
// The turntable control screen: shows the exit buttons its turntable offers, starts turns, turns
// the bridge's picture with the bridge and hands the view back when the turn ends.
#include <vector>

#include "platform/core/Core.h"
#include "platform/ui/RectTransform.h"

class TurnTable;

class TurntableUI : public platform::Component {
 public:
  platform::Ref<platform::SceneObject> cameras;
  platform::Ref<platform::SceneObject> turntableUI;
  platform::Ref<platform::SceneObject> controlls;
  // The scene's screen, set when the scene starts; a reference, so an unloaded scene's never answers.
  static platform::Ref<TurntableUI> Instance;
  platform::Ref<platform::ui::RectTransform> uiRail;
  platform::Ref<TurnTable> currentTable;
  platform::Ref<platform::SceneObject> btnBack;
  std::vector<platform::Ref<platform::SceneObject>> btns;  // entry i stands for 15 x i degrees

  void SetupTurntable(TurnTable* table);
  void Turn(float degrees);
  void Hide();

  void onStart() override { Instance.reset(this); }
  void onPhysicsStep() override;

  static void describe(platform::TypeBuilder<TurntableUI>& b);
};
