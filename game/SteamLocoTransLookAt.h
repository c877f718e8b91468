#pragma once
// Keeps a part of the running gear (a rod) facing a point, here another moving part.
#include "platform/core/Core.h"

class SteamLocoTransLookAt : public platform::Component {
 public:
  platform::Ref<platform::Transform> target;

  void onFrame() override;

  static void describe(platform::TypeBuilder<SteamLocoTransLookAt>& t);
};
