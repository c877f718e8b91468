#pragma once
// The cab view: a virtual camera at the driver's eye (the CabSeat of the locomotive it follows),
// turned by a drag within the seat's limits. While it is enabled the rendering camera draws the
// cab's interior layer and the locomotive's engine is heard through the cab walls.
#include "cameras/CabSeat.h"
#include "platform/audio/AudioSource.h"
#include "platform/render/Camera.h"
#include "platform/vcam/VirtualCameraBase.h"

class CabCamera : public platform::vcam::VirtualCameraBase {
 public:
  platform::Ref<platform::render::Camera> camera;  // the rendering camera; null: the main camera
  int interiorLayer = 13;
  float yaw = 0, pitch = 0;           // the head's turn from the seat's rest, degrees
  // The lens keeps this much across the screen, within the vertical limits below (degrees).
  float horizontalFieldOfView = 90, minFieldOfView = 45, maxFieldOfView = 65;
  float dragSpeed = 1;                // 1: the view turns as far as the finger moves across it
  float engineMuffle = 0.6f;          // share of the engine's loudness the cab walls take away

  CabSeat* seat() const { return seat_.get(); }
  // Vertical field of view for a screen of this width / height.
  float fieldOfViewFor(float aspect) const;
  // Turns the head by degrees (right, down), kept within the seat's limits.
  void look(float yawBy, float pitchBy);

  void onEnable() override;
  void onDisable() override;

  static void describe(platform::TypeBuilder<CabCamera>& b);

 protected:
  void computePose(float dt, platform::Vec3& position, platform::Quat& rotation) override;

 private:
  platform::render::Camera* renderingCamera() const;
  void findSeat();
  void drag();
  void muffle(platform::audio::AudioSource* engine);

  platform::Ref<CabSeat> seat_;
  platform::Ref<platform::Transform> searched_;  // the follow target the seat was looked for under
  platform::Ref<platform::audio::AudioSource> muffled_;
  platform::Ref<platform::render::Camera> drawing_;  // the camera given the interior layer
  int dragFinger_ = -1;
  float renderingFieldOfView_ = 50;
  bool warned_ = false;
};
