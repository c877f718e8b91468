#pragma once
// Places the locomotive's tender, a copy of a template, behind it when the scene starts.
#include "platform/core/Core.h"

class SteamLocomotiveCoalCarSpawner : public platform::Component {
 public:
  platform::Template coalCar;
  float distance = 0;  // along this object's forward axis; negative is behind

  void onStart() override;

  static void describe(platform::TypeBuilder<SteamLocomotiveCoalCarSpawner>& t);
};
