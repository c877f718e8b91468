#pragma once
// A free-look rig: orbits its follow target on a surface through three orbits (low, middle,
// high), steered by a vertical axis (0 the low orbit … 1 the high one) and a horizontal axis
// (degrees around the target), and looks at its look-at target.
#include "platform/vcam/InputAxis.h"
#include "platform/vcam/VirtualCameraBase.h"

namespace platform::vcam {

struct Orbit {
  float height = 0.0f;  // above the target
  float radius = 1.0f;  // horizontal distance from the target

  template <class B> static void describe(B& b) {
    b.field("height", &Orbit::height).field("radius", &Orbit::radius);
  }
};

class FreeLookCamera : public VirtualCameraBase {
 public:
  FreeLookCamera();
  Orbit lowOrbit{0.5f, 4.0f};
  Orbit middleOrbit{2.5f, 7.0f};
  Orbit highOrbit{7.0f, 4.5f};
  InputAxis verticalAxis;    // 0 … 1, low to high orbit; maxSpeed in that unit per second
  InputAxis horizontalAxis;  // degrees around the target; maxSpeed in degrees per second
  // True: the horizontal angle counts from behind the follow target's heading; false: from world
  // −z, so the rig keeps its direction while the target turns.
  bool followHeading = false;

  // Height and radius at a vertical value: the low orbit at 0, the middle at 0.5, the high at 1,
  // linear between.
  Orbit orbitAt(float vertical) const;

  static void describe(TypeBuilder<FreeLookCamera>& b);

 protected:
  void computePose(float dt, Vec3& position, Quat& rotation) override;
};

}  // namespace platform::vcam
