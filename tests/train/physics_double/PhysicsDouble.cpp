/*
 * Supplies the out-of-line parts of the physics double: the shared body list, the field tables of
 * the component types and the step that moves bodies. Bodies enter the list when enabled and leave
 * it when disabled, and physicsStep walks that same list. Forces, joints and guides hold data only
 * and never affect the motion.
 */
#include "platform/physics/Components.h"

namespace platform::physics {

// The list holds plain pointers and owns nothing. Being a function-local static, it is built on
// first use, whatever the order of static initialisation.
std::vector<Rigidbody*>& Rigidbody::all() {
  static std::vector<Rigidbody*> bodies;
  return bodies;
}

void Rigidbody::describe(TypeBuilder<Rigidbody>& t) {
  t.field("mass", &Rigidbody::mass)
      .field("drag", &Rigidbody::drag)
      .field("angularDrag", &Rigidbody::angularDrag)
      .field("maxAngularVelocity", &Rigidbody::maxAngularVelocity)
      .field("useGravity", &Rigidbody::useGravity)
      .field("isKinematic", &Rigidbody::isKinematic)
      .field("constraints", &Rigidbody::constraints);
}

// A template because each concrete collider passes its own TypeBuilder type, while the fields
// belong to the shared base.
template <class B> static void colliderFields(B& t) {
  t.field("isTrigger", &ColliderBase::isTrigger).field("center", &ColliderBase::center);
}
template <class B> static void jointFields(B& t) {
  t.field("connectedBody", &JointBase::connectedBody).field("anchor", &JointBase::anchor);
}

void BoxCollider::describe(TypeBuilder<BoxCollider>& t) {
  colliderFields(t);
  t.field("size", &BoxCollider::size);
}
void HingeJoint::describe(TypeBuilder<HingeJoint>& t) {
  jointFields(t);
  t.field("axis", &HingeJoint::axis)
      .field("useLimits", &HingeJoint::useLimits)
      .field("min", &HingeJoint::min)
      .field("max", &HingeJoint::max);
}
void BallJoint::describe(TypeBuilder<BallJoint>& t) { jointFields(t); }
void BogieGuide::describe(TypeBuilder<BogieGuide>& t) {
  t.field("maxCorrection", &BogieGuide::maxCorrection)
      .field("maxError", &BogieGuide::maxError)
      .field("impulseFactor", &BogieGuide::impulseFactor)
      .field("weightShare", &BogieGuide::weightShare)
      .field("hold", &BogieGuide::hold)
      .field("rollingResistance", &BogieGuide::rollingResistance)
      .field("supportSpacing", &BogieGuide::supportSpacing);
}

void KinematicWorld::physicsStep(float dt) {
  for (Rigidbody* b : Rigidbody::all()) {
    // Any one of these bits stops the body on every axis: 4 & 14 is 4, so it is skipped, while 16
    // & 14 is 0, so it moves.
    if (b->constraints & (2 | 4 | 8)) continue;
    // The search starts at the parent so that a body does not find itself. Without this skip, a
    // child with its parent's velocity would move twice in a step.
    if (b->sceneObject().parent() && b->sceneObject().parent()->getComponentInParent<Rigidbody>()) continue;
    b->transform().setPosition(b->transform().position() + b->velocity() * dt);
  }
}

}  // namespace platform::physics

using namespace platform::physics;
PLATFORM_REGISTER(Rigidbody);
PLATFORM_REGISTER(BoxCollider);
PLATFORM_REGISTER(HingeJoint);
PLATFORM_REGISTER(BallJoint);
PLATFORM_REGISTER(BogieGuide);
