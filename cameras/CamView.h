#pragma once
// Switches between the orbit view and the follow view by activating one rig object and not the other.
#include "platform/core/Core.h"

class CamView : public platform::Component {
 public:
  platform::Ref<platform::SceneObject> cinOrbitView;
  platform::Ref<platform::SceneObject> cinFollowView;

  void ActiveOrbitView(bool active);

  static void describe(platform::TypeBuilder<CamView>& b);
};
