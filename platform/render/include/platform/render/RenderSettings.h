#pragma once
// Scene-wide lighting and atmosphere: ambient light from the sky and the ground, sky colours and
// linear fog.
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace platform::render {

class RenderSettings : public Component {
 public:
  // Ambient light on a surface facing straight up (the sky's) and straight down (the sunlit
  // ground's bounce); sides get the mean. Like every colour here, as it shows on screen.
  Vec3 ambientLight{0.35f, 0.38f, 0.45f};
  Vec3 ambientGroundColor{0.5f, 0.47f, 0.4f};
  Vec3 skyColor{0.38f, 0.56f, 0.84f};      // sky straight up
  Vec3 horizonColor{0.75f, 0.82f, 0.9f};   // sky at the horizon (and below it)
  bool fog = false;
  Vec3 fogColor{0.75f, 0.82f, 0.9f};
  float fogStartDistance = 0.0f;
  float fogEndDistance = 300.0f;           // the graphics settings set this

  // The scene's settings; a scene without a RenderSettings object answers with defaults
  // that the game may change too (they last until the next scene load).
  static RenderSettings& current();

  void onEnable() override;
  void onDisable() override;
  ~RenderSettings() override;

  template <class B> static void describe(B& b) {
    b.field("ambientLight", &RenderSettings::ambientLight)
        .field("ambientGroundColor", &RenderSettings::ambientGroundColor)
        .field("skyColor", &RenderSettings::skyColor)
        .field("horizonColor", &RenderSettings::horizonColor)
        .field("fog", &RenderSettings::fog)
        .field("fogColor", &RenderSettings::fogColor)
        .field("fogStartDistance", &RenderSettings::fogStartDistance)
        .field("fogEndDistance", &RenderSettings::fogEndDistance);
  }
};

}  // namespace platform::render
