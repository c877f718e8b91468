#pragma once
// Freezes its object's rigid body on request and restores the body's own constraints after.
#include "platform/core/Core.h"
#include "platform/physics/Components.h"

class RBStopper : public platform::Component {
 public:
  // Position and rotation frozen on all three axes.
  static constexpr int FreezeAll = 126;

  platform::Ref<platform::physics::Rigidbody> rigidbody;
  int constraints = 0;

  void onStart() override;
  void SetFreeze(bool freeze);

  static void describe(platform::TypeBuilder<RBStopper>& t);

 private:
  bool started_ = false;
};
