#include "platform/vcam/CameraBrain.h"

#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/render/Camera.h"

namespace platform::vcam {

PLATFORM_REGISTER(CameraBrain);

void CameraBrain::afterFrame() { updateBrain(Time::deltaTime()); }

void CameraBrain::updateBrain(float dt) {
  const long frame = Time::frameCount();
  // A copy: a camera's update may activate or deactivate others.
  const std::vector<VirtualCameraBase*> active = VirtualCameraBase::activeCameras();
  for (VirtualCameraBase* c : active)
    if (c->lastUpdateFrame() != frame) c->updateCamera(dt);

  VirtualCameraBase* chosen = VirtualCameraBase::chooseLive();
  if (chosen != live_.get()) {
    VirtualCameraBase* previous = live_.get();
    live_.reset(chosen);
    if (chosen && hasOutput_ && !defaultBlend.isCut()) startBlend(previous);
    else blending_ = false;
  }
  VirtualCameraBase* live = live_.get();
  if (!live) {
    blending_ = false;
    return;  // nothing live: the rendering camera stays where it is
  }

  if (!blending_) {
    output_ = live->state();
  } else {
    // The camera blended from keeps moving with its target while the blend runs, even when its
    // object was just deactivated.
    if (VirtualCameraBase* from = from_.get()) {
      if (from->lastUpdateFrame() != frame) from->updateCamera(dt);
      fromState_ = from->state();
    }
    // The frame a blend starts still shows the old view; it ends showing the new one exactly,
    // even when the frame times do not add up to the duration to the last bit.
    const bool done = elapsed_ >= blend_.duration - 1e-4f;
    weight_ = done ? 1.0f : blend_.weightAt(elapsed_);
    output_ = mixStates(fromState_, live->state(), weight_);
    if (done) blending_ = false;
    elapsed_ += dt;
  }
  hasOutput_ = true;
  write();
}

void CameraBrain::startBlend(VirtualCameraBase* previous) {
  if (blending_ || !previous) {
    // Interrupting a blend (or losing the old camera) blends on from what is on screen now.
    from_.reset();
    fromState_ = output_;
  } else {
    from_.reset(previous);
    fromState_ = previous->state();
  }
  blend_ = defaultBlend;
  elapsed_ = 0.0f;
  weight_ = 0.0f;
  blending_ = true;
}

void CameraBrain::write() {
  transform().setPositionAndRotation(output_.position, output_.rotation);
  if (auto* cam = getComponent<render::Camera>()) {
    cam->fieldOfView = output_.lens.fieldOfView;
    cam->nearClipPlane = output_.lens.nearClipPlane;
    cam->farClipPlane = output_.lens.farClipPlane;
  }
}

void CameraBrain::describe(TypeBuilder<CameraBrain>& b) { b.field("defaultBlend", &CameraBrain::defaultBlend); }

}  // namespace platform::vcam
