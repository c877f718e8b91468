/*
 * Each frame moves this object to the target and then handles the camera by mode. The third-person
 * modes turn the object and its pivot from input axes and place the camera by offset and distance
 * or, with wall detection, by a ray cast backwards from the pivot. The top view sets the camera's
 * local pose directly and turns by yaw input alone. Every mode keeps its angles in its own struct,
 * so changing the mode resumes that mode's last angles. The MD_ methods open and close rotation
 * for the touch and top-view modes.
 */
#include "cameras/CameraController.h"

#include "platform/input/Input.h"
#include "platform/physics/PhysicsSystem.h"

using namespace platform;
using platform::input::Input;

namespace Quorlis::Characters::BGCharacterConteoller {

PLATFORM_REGISTER(CameraController);

// camera refers to a transform, so the component is looked up on each call; the result is null if
// the reference is unset.
render::Camera* CameraController::Camera() const {
  Transform* t = camera.get();
  return t ? t->getComponent<render::Camera>() : nullptr;
}

void CameraController::MD_1_ActiveTouchRotate(bool active) {
  touch3rdPersonVars.rotateActive = active;
  // Stores the index of the last current touch: two touches give 1, and none gives -1. Closing
  // rotation leaves the stored index alone.
  if (active) touch3rdPersonVars.currentTouch = Input::touchCount() - 1;
}

void CameraController::MD_2_ActiveTouchRotate(bool active) {
  topViewVars.rotateActive = active;
  if (active) topViewVars.currentTouch = Input::touchCount() - 1;
}

void CameraController::onEnable() {
  // Checked only on enabling, so a later change of cameraMode does not hide or lock the cursor by
  // itself.
  if (cameraMode == CameraControllerMode::Mouse3rdPerson && mouse3rdPersonVars.hideCursor) {
    Input::setCursorVisible(false);
    Input::setCursorLocked(true);
  }
}

void CameraController::turn(float yaw, float pitch) {
  // The object takes yaw only and stays upright, while the pivot takes pitch as well. The object
  // turns first, because turning it later would carry along a pivot parented under it.
  transform().setRotation(math::euler(0.0f, yaw, 0.0f));
  if (Transform* pivot = pivotPoint.get()) pivot->setRotation(math::euler(pitch, yaw, 0.0f));
}

void CameraController::onFrame() {
  // Done before the modes run, so that a pivot under this object casts its wall ray from this
  // frame's position. Without a target the object stays where it is.
  if (Transform* t = target.get()) transform().setPosition(t->position());
  Transform* cam = camera.get();

  switch (cameraMode) {
    case CameraControllerMode::Mouse3rdPerson: {
      md_0_vars& v = mouse3rdPersonVars;
      // The axis value is added once per frame with no time factor: speed.x of 2 and an axis of
      // 0.5 turn the view 1 degree in that frame.
      v.yaw += v.speed.x * Input::getAxis(v.inputX);
      v.pitch -= v.speed.y * Input::getAxis(v.inputY);
      turn(v.yaw, v.pitch);
      if (wallDetection) placeByWallDetection(v.offset);
      else if (cam) cam->setLocalPosition(v.offset + (v.offset + Vec3(0.0f, 0.0f, v.distance)));
      break;
    }
    case CameraControllerMode::Touch3rdPerson: {
      md_1_vars& v = touch3rdPersonVars;
      // With rotation closed the angles hold, but the camera is still placed below, so it keeps
      // reacting to walls as the target moves.
      if (v.rotateActive) {
        v.yaw += v.speed.x * Input::getAxis(v.inputX);
        v.pitch -= v.speed.y * Input::getAxis(v.inputY);
        turn(v.yaw, v.pitch);
      }
      if (wallDetection) placeByWallDetection(v.offset);
      else if (cam) cam->setLocalPosition(v.offset + (v.offset + Vec3(0.0f, 0.0f, v.distance)));
      break;
    }
    case CameraControllerMode::TopView: {
      md_2_vars& v = topViewVars;
      if (cam) {
        cam->setLocalPosition(Vec3(v.offset.x, v.offset.y, v.offset.z + v.distance));
        cam->setLocalEulerAngles(v.offsetRot);
      }
      // Both flags are needed: enableRotation allows turning in this mode at all, and rotateActive
      // is the one that MD_2_ActiveTouchRotate() switches.
      if (v.enableRotation && v.rotateActive) {
        v.yaw += v.speed * Input::getAxis(v.inputX);
        turn(v.yaw, v.pitch);
      }
      break;
    }
  }
}

void CameraController::placeByWallDetection(const Vec3& offset) {
  Transform* pivot = pivotPoint.get();
  Transform* cam = camera.get();
  if (!pivot || !cam) return;
  const float hit = wallHitDistance(pivot->position(), -pivot->forward());
  // A hit at distance 0 counts as a wall; only a negative result means none, and then the full
  // distance is used.
  const float behind = hit >= 0.0f ? hit : maxWallDistance;
  // With offset.z 0, wallOffset 0.3 and a wall 2 behind, z becomes -1.7, which is 0.3 short of the
  // wall for a camera parented to an unscaled pivot.
  cam->setLocalPosition(Vec3(offset.x, offset.y, offset.z + (wallOffset - behind)));
}

// Returns -1 when nothing in wallLayers lies within maxWallDistance, and also when there is no
// current physics system.
float CameraController::wallHitDistance(const Vec3& origin, const Vec3& direction) const {
  if (physics::PhysicsSystem* ps = physics::PhysicsSystem::current()) {
    physics::RaycastHit hit;
    if (ps->raycast(origin, direction, maxWallDistance, hit, wallLayers)) return hit.distance;
  }
  return -1.0f;
}

void md_0_vars::describe(TypeBuilder<md_0_vars>& b) {
  b.field("speed", &md_0_vars::speed)
      .field("inputX", &md_0_vars::inputX)
      .field("inputY", &md_0_vars::inputY)
      .field("yaw", &md_0_vars::yaw)
      .field("pitch", &md_0_vars::pitch)
      .field("distance", &md_0_vars::distance)
      .field("offset", &md_0_vars::offset)
      .field("hideCursor", &md_0_vars::hideCursor);
}

void md_1_vars::describe(TypeBuilder<md_1_vars>& b) {
  b.field("rotateActive", &md_1_vars::rotateActive)
      .field("speed", &md_1_vars::speed)
      .field("currentTouch", &md_1_vars::currentTouch)
      .field("lastRot", &md_1_vars::lastRot)
      .field("inputX", &md_1_vars::inputX)
      .field("inputY", &md_1_vars::inputY)
      .field("distance", &md_1_vars::distance)
      .field("offset", &md_1_vars::offset)
      .field("yaw", &md_1_vars::yaw)
      .field("pitch", &md_1_vars::pitch);
}

void md_2_vars::describe(TypeBuilder<md_2_vars>& b) {
  b.field("speed", &md_2_vars::speed)
      .field("currentTouch", &md_2_vars::currentTouch)
      .field("lastRot", &md_2_vars::lastRot)
      .field("inputX", &md_2_vars::inputX)
      .field("distance", &md_2_vars::distance)
      .field("offset", &md_2_vars::offset)
      .field("offsetRot", &md_2_vars::offsetRot)
      .field("rotateActive", &md_2_vars::rotateActive)
      .field("enableRotation", &md_2_vars::enableRotation)
      .field("yaw", &md_2_vars::yaw)
      .field("pitch", &md_2_vars::pitch);
}

// The three mode structs are listed as single fields; their members are named in their own
// describe functions above.
void CameraController::describe(TypeBuilder<CameraController>& b) {
  b.field("cameraMode", &CameraController::cameraMode)
      .field("mouse3rdPersonVars", &CameraController::mouse3rdPersonVars)
      .field("touch3rdPersonVars", &CameraController::touch3rdPersonVars)
      .field("topViewVars", &CameraController::topViewVars)
      .field("wallDetection", &CameraController::wallDetection)
      .field("wallLayers", &CameraController::wallLayers)
      .field("maxWallDistance", &CameraController::maxWallDistance)
      .field("wallOffset", &CameraController::wallOffset)
      .field("target", &CameraController::target)
      .field("pivotPoint", &CameraController::pivotPoint)
      .field("camera", &CameraController::camera)
      .op("MD_1_ActiveTouchRotate", &CameraController::MD_1_ActiveTouchRotate)
      .op("MD_2_ActiveTouchRotate", &CameraController::MD_2_ActiveTouchRotate);
}

}  // namespace Quorlis::Characters::BGCharacterConteoller
