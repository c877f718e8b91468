#pragma once
// Holds a part at a fixed rotation relative to its parent, whatever else turns it.
#include "platform/core/Core.h"

class SteamLocoTransKeepY : public platform::Component {
 public:
  platform::Vec3 localRot{0.0f};  // Euler angles, degrees
  float Y = 0;
  platform::Ref<platform::Transform> Z;

  void onFrame() override;

  static void describe(platform::TypeBuilder<SteamLocoTransKeepY>& t);
};
