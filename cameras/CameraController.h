#pragma once
// A reusable third-person camera rig: follows a target, turns a pivot by the named input axes
// (mouse, touch drag or top view), and can pull the camera in front of walls behind the pivot.
#include <cstdint>
#include <string>

#include "platform/core/Core.h"
#include "platform/render/Camera.h"

namespace Quorlis::Characters::BGCharacterConteoller {

enum class CameraControllerMode { Mouse3rdPerson = 0, Touch3rdPerson = 1, TopView = 2 };

// Settings of the mouse third-person mode.
struct md_0_vars {
  platform::Vec2 speed{2.0f, 2.0f};
  std::string inputX = "Mouse X";
  std::string inputY = "Mouse Y";
  float yaw = 0.0f;
  float pitch = 0.0f;
  float distance = 5.0f;
  platform::Vec3 offset{0.0f};
  bool hideCursor = false;
  static void describe(platform::TypeBuilder<md_0_vars>& b);
};

// Settings of the touch third-person mode; it turns only while an on-screen control holds it.
struct md_1_vars {
  bool rotateActive = false;
  platform::Vec2 speed{2.0f, 2.0f};
  std::int32_t currentTouch = 0;
  platform::Vec3 lastRot{0.0f};
  std::string inputX = "Mouse X";
  std::string inputY = "Mouse Y";
  float distance = 5.0f;
  platform::Vec3 offset{0.0f};
  float yaw = 0.0f;
  float pitch = 0.0f;
  static void describe(platform::TypeBuilder<md_1_vars>& b);
};

// Settings of the top view; it turns about the vertical only, and only when allowed and held.
struct md_2_vars {
  float speed = 2.0f;
  std::int32_t currentTouch = 0;
  platform::Vec3 lastRot{0.0f};
  std::string inputX = "Mouse X";
  float distance = 5.0f;
  platform::Vec3 offset{0.0f};
  platform::Vec3 offsetRot{0.0f};
  bool rotateActive = false;
  bool enableRotation = false;
  float yaw = 0.0f;
  float pitch = 0.0f;
  static void describe(platform::TypeBuilder<md_2_vars>& b);
};

class CameraController : public platform::Component {
 public:
  CameraControllerMode cameraMode = CameraControllerMode::Mouse3rdPerson;
  md_0_vars mouse3rdPersonVars;
  md_1_vars touch3rdPersonVars;
  md_2_vars topViewVars;
  bool wallDetection = false;
  std::uint32_t wallLayers = ~0u;
  float maxWallDistance = 0.0f;
  float wallOffset = 0.0f;
  platform::Ref<platform::Transform> target;
  platform::Ref<platform::Transform> pivotPoint;
  platform::Ref<platform::Transform> camera;

  // The camera component on the camera object, or null.
  platform::render::Camera* Camera() const;

  // Gates of the touch modes, called by on-screen controls.
  void MD_1_ActiveTouchRotate(bool active);
  void MD_2_ActiveTouchRotate(bool active);

  void onEnable() override;
  void onFrame() override;

  static void describe(platform::TypeBuilder<CameraController>& b);

 private:
  void turn(float yaw, float pitch);
  void placeByWallDetection(const platform::Vec3& offset);
  // Distance to the first wall along the ray, or a negative value when nothing is hit.
  float wallHitDistance(const platform::Vec3& origin, const platform::Vec3& direction) const;
};

}  // namespace Quorlis::Characters::BGCharacterConteoller
