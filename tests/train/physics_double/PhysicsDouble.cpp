#include "platform/physics/HingeJoint.h"
#include "platform/physics/Rigidbody.h"

namespace platform::physics {

std::vector<Rigidbody*>& Rigidbody::all() {
  static std::vector<Rigidbody*> bodies;
  return bodies;
}

void KinematicWorld::physicsStep(float dt) {
  for (Rigidbody* b : Rigidbody::all()) {
    if (b->constraints() & (2 | 4 | 8)) continue;
    // Bodies under another body ride with it.
    if (b->sceneObject().parent() && b->sceneObject().parent()->getComponentInParent<Rigidbody>()) continue;
    b->transform().setPosition(b->transform().position() + b->velocity() * dt);
  }
}

}  // namespace platform::physics

using platform::physics::HingeJoint;
using platform::physics::Rigidbody;
PLATFORM_REGISTER(Rigidbody);
PLATFORM_REGISTER(HingeJoint);
