#pragma once
// Gives every virtual camera of the scene, and the fog, the stored render distance at scene start.
#include <vector>

#include "platform/core/Core.h"
#include "platform/vcam/VirtualCameraBase.h"

class SettingsApplier : public platform::Component {
 public:
  std::vector<platform::Ref<platform::vcam::VirtualCameraBase>> cameras;

  void onStart() override;

  // The stored distance, or 500 (with a warning) when it is missing or not above 0.
  static int renderDistance();

  static void describe(platform::TypeBuilder<SettingsApplier>& t);
};
