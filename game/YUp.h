#pragma once
// A body carried between two bogies: sits at their midpoint and stays level across the track.
#include "platform/core/Core.h"

class YUp : public platform::Component {
 public:
  platform::Ref<platform::Transform> parent;
  platform::Ref<platform::Transform> bogie1;
  platform::Ref<platform::Transform> bogie2;
  platform::Vec3 offset{0.0f};
  platform::Vec2 multiplyer{1.0f, 1.0f};
  int trackLayerMask = 0;
  float RayZOffset = 0;
  float RefRayZOffset = 0;
  float RayOffset = 0;
  float XonZ = 0;
  float YonZ = 0;

  void onFrame() override;

  static void describe(platform::TypeBuilder<YUp>& t);

 private:
  bool warned_ = false;
};
