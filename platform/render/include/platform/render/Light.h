#pragma once
// A light: the sun (directional, the first enabled one casts the shadow map), lamps (point)
// and headlights (spot). The game switches it with the component's enabled flag.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace platform::render {

enum class LightType { Directional = 0, Point = 1, Spot = 2 };
enum class LightShadows { None = 0, Hard = 1, Soft = 2 };

class Light : public Component {
 public:
  LightType type = LightType::Point;
  Vec3 color{1.0f};
  float intensity = 1.0f;
  float range = 10.0f;      // point and spot: no light beyond it
  float spotAngle = 30.0f;  // full cone angle, degrees
  LightShadows shadows = LightShadows::None;  // directional only
  float shadowStrength = 1.0f;

  static const std::vector<Light*>& all();

  void onEnable() override;
  void onDisable() override;
  ~Light() override;

  template <class B> static void describe(B& b) {
    b.field("type", &Light::type)
        .field("color", &Light::color)
        .field("intensity", &Light::intensity)
        .field("range", &Light::range)
        .field("spotAngle", &Light::spotAngle)
        .field("shadows", &Light::shadows)
        .field("shadowStrength", &Light::shadowStrength);
  }
};

}  // namespace platform::render
