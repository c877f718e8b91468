#pragma once
// A free-roaming camera steered by hand: a drag turns it, the on-screen joystick moves it over
// the ground along its heading, buttons lift and lower it, and zoom narrows the view.
#include "platform/core/Core.h"
#include "platform/joystick/Joystick.h"
#include "platform/render/Camera.h"
#include "platform/vcam/VirtualCameraBase.h"

class FreeLookCam : public platform::Component {
 public:
  float mouseSensitivity = 100.0f;
  float xRotation = 0.0f;
  float yRotation = 0.0f;
  platform::Ref<platform::render::Camera> cam;
  // In the game the view comes from virtual cameras: this one is moved instead of `cam` when set,
  // and its lens carries the field of view.
  platform::Ref<platform::vcam::VirtualCameraBase> virtualCam;
  float Speed = 10.0f;
  float speed = 0.0f;
  float zoomSmooth = 1.0f;
  float normalFOV = 60.0f;
  float zoomFOV = 30.0f;
  float refVel = 0.0f;
  bool allowRotate = true;
  platform::Ref<platform::SceneObject> objJoystick;
  platform::Ref<platform::joystick::Joystick> joystick;
  bool movingUp = false;
  bool movingDown = false;
  bool zoom = false;
  int rotTouch = 0;
  platform::Vec2 lasttpos{0.0f};
  float mouseX = 0.0f;
  float mouseY = 0.0f;

  void AllowRotate(bool value);
  void SetUp(bool enable) { movingUp = enable; }
  void SetDown(bool enable) { movingDown = enable; }
  void SetZoom(bool enable) { zoom = enable; }

  void onEnable() override;
  void onDisable() override;
  void onFrame() override;

  static void describe(platform::TypeBuilder<FreeLookCam>& b);

 private:
  // Without a touch screen the mouse and keyboard stand in for the touch controls.
  static bool devicePath();
  // The transform and field of view being steered: the virtual camera's, else the camera's.
  platform::Transform* steered() const;
  float* fieldOfView() const;
  void rebase();
  void rotate();
  void move(float dt);
  void applyZoom(float dt);
};
