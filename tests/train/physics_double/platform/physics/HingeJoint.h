#pragma once
// Test double of the engine's hinge joint: it only remembers its anchor and connected body.
#include "platform/core/Core.h"
#include "platform/physics/Rigidbody.h"

namespace platform::physics {

class HingeJoint : public Component {
 public:
  Vec3 anchor() const { return anchor_; }
  void setAnchor(const Vec3& a) { anchor_ = a; }
  Rigidbody* connectedBody() const { return connected_.get(); }
  void setConnectedBody(Rigidbody* b) { connected_.reset(b); }
  static void describe(TypeBuilder<HingeJoint>& t) {
    t.field("anchor", &HingeJoint::anchor_).field("connectedBody", &HingeJoint::connected_);
  }

 private:
  Vec3 anchor_{0.0f};
  Ref<Rigidbody> connected_;
};

}  // namespace platform::physics
