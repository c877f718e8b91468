#pragma once
// A plain virtual camera: sits at an offset from its follow target and looks at its look-at
// target, or, with a point-of-view aim stage on the same object, turns by that stage's axes.
#include "platform/vcam/InputAxis.h"
#include "platform/vcam/VirtualCameraBase.h"

namespace platform::vcam {

// Aim stage of a plain virtual camera: pitch and yaw in degrees, steered by input axes.
class PointOfViewAim : public Component {
 public:
  PointOfViewAim();
  InputAxis verticalAxis;    // pitch, degrees; positive looks down
  InputAxis horizontalAxis;  // yaw, degrees, about world up

  void updateAxes(float dt);
  Quat rotation() const;

  static void describe(TypeBuilder<PointOfViewAim>& b);
};

class VirtualCamera : public VirtualCameraBase {
 public:
  // Where the camera sits, in the follow target's frame.
  Vec3 followOffset{0, 2, -8};

  // The point-of-view aim stage on this object, or null.
  PointOfViewAim* pointOfView() const;

  static void describe(TypeBuilder<VirtualCamera>& b);

 protected:
  void computePose(float dt, Vec3& position, Quat& rotation) override;
};

}  // namespace platform::vcam
