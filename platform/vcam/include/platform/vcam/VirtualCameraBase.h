#pragma once
// What every virtual camera shares: priority, follow and look-at targets, lens, position damping,
// and the list of active cameras from which the brain picks the live one.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Transform.h"
#include "platform/vcam/CameraState.h"

namespace platform::vcam {

class VirtualCameraBase : public Component {
 public:
  int priority = 10;
  Ref<Transform> follow;
  Ref<Transform> lookAt;
  Lens lens;
  // Seconds for the camera to catch up with where it should be, per axis of the frame it is
  // placed in (x right, y up, z forward); 0 follows rigidly.
  Vec3 damping{0.0f};

  // Moves this camera's object to where the camera wants to be after `dt` seconds.
  void updateCamera(float dt);
  // Frame number of the last updateCamera, so the brain updates each camera once per frame.
  long lastUpdateFrame() const { return lastUpdateFrame_; }
  CameraState state() const;
  // Grows each time a camera is activated; the later one wins a priority tie.
  long activationOrder() const { return activation_; }
  // The next update places the camera without damping (after a jump of its target).
  void forgetHistory() { hasHistory_ = false; }

  // Active cameras (enabled, on an active object), in the order they were activated.
  static const std::vector<VirtualCameraBase*>& activeCameras();
  // Highest priority among the active cameras, the most recently activated on a tie; null if none.
  static VirtualCameraBase* chooseLive();

  void onEnable() override;
  void onDisable() override;
  ~VirtualCameraBase() override;

  template <class B> static void describeBase(B& b) {
    b.field("priority", &VirtualCameraBase::priority)
        .field("follow", &VirtualCameraBase::follow)
        .field("lookAt", &VirtualCameraBase::lookAt)
        .field("lens", &VirtualCameraBase::lens)
        .field("damping", &VirtualCameraBase::damping);
  }

 protected:
  // The pose this camera takes after `dt` seconds; the base writes it to the transform.
  virtual void computePose(float dt, Vec3& position, Quat& rotation) = 0;
  // `desired` approached with the damping, measured in the frame `frame`.
  Vec3 dampTowards(const Vec3& desired, const Quat& frame, float dt);
  // Rotation looking from `from` at `target`; `fallback` when they coincide.
  static Quat aimAt(const Vec3& from, const Vec3& target, const Quat& fallback);

 private:
  Vec3 dampVelocity_{0.0f};
  bool hasHistory_ = false;
  long activation_ = 0;
  long lastUpdateFrame_ = -1;
};

}  // namespace platform::vcam
