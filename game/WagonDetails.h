#pragma once
// Per-wagon data the locomotive weighs and the wagon panel shows: picture, weights, power, cargo.
#include <memory>

#include "platform/core/Core.h"
#include "platform/render/Texture.h"

class WagonDetails : public platform::Component {
 public:
  std::shared_ptr<platform::render::Texture> UIIcon;
  platform::Ref<platform::SceneObject> cargoObject;
  float weight_empty = 20;
  float weight_full = 100;
  bool isLoco = false;
  float locoPower = 0;
  bool HasCargo = false;

  float Weight() const { return HasCargo ? weight_full : weight_empty; }
  // Shows or hides the load and marks the wagon loaded or empty.
  void EnableCargo(bool _enabled);

  static void describe(platform::TypeBuilder<WagonDetails>& t);
};
