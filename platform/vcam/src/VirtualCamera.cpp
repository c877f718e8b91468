/*
 * Computes a plain camera's pose in two steps: position from the follow target, then rotation from
 * the aim stage or the look-at target. The aim stage holds only its axes and moves when the camera
 * updates it.
 */
#include "platform/vcam/VirtualCamera.h"

#include "platform/core/SceneObject.h"

namespace platform::vcam {

PLATFORM_REGISTER(VirtualCamera);
PLATFORM_REGISTER(PointOfViewAim);

PointOfViewAim::PointOfViewAim() {
  verticalAxis.minValue = -70.0f;
  verticalAxis.maxValue = 70.0f;
  verticalAxis.wrap = false;
  verticalAxis.inputName = "Mouse Y";
  verticalAxis.invertInput = true;  // pushing up looks up
  horizontalAxis.inputName = "Mouse X";
}

void PointOfViewAim::updateAxes(float dt) {
  verticalAxis.update(dt);
  horizontalAxis.update(dt);
}

Quat PointOfViewAim::rotation() const { return math::euler(verticalAxis.value, horizontalAxis.value, 0.0f); }

void PointOfViewAim::describe(TypeBuilder<PointOfViewAim>& b) {
  b.field("verticalAxis", &PointOfViewAim::verticalAxis).field("horizontalAxis", &PointOfViewAim::horizontalAxis);
}

PointOfViewAim* VirtualCamera::pointOfView() const { return getComponent<PointOfViewAim>(); }

// Position comes first because looking at a target depends on it. Whatever has no target or stage
// to drive it keeps the value passed in.
void VirtualCamera::computePose(float dt, Vec3& position, Quat& rotation) {
  if (Transform* f = follow.get())
    position = dampTowards(f->position() + f->rotation() * followOffset, f->rotation(), dt);
  PointOfViewAim* pov = pointOfView();
  // An enabled aim stage overrides the look-at target; its angles are in world space, so turning
  // the follow target does not turn the view.
  if (pov && pov->enabled()) {
    pov->updateAxes(dt);
    rotation = pov->rotation();
  } else if (Transform* l = lookAt.get()) {
    rotation = aimAt(position, l->position(), rotation);
  }
}

void VirtualCamera::describe(TypeBuilder<VirtualCamera>& b) {
  describeBase(b);
  b.field("followOffset", &VirtualCamera::followOffset);
}

}  // namespace platform::vcam
