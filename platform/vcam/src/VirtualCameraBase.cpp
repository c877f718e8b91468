/*
 * Keeps the list of active cameras and runs the update they share. Enabling a camera lists it and
 * clears its damping history; an update then asks the derived class for a pose, starting from the
 * current transform, and writes it back. Choosing the live camera only reads the list.
 */
#include "platform/vcam/VirtualCameraBase.h"

#include <algorithm>

#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"

namespace platform::vcam {

namespace {
std::vector<VirtualCameraBase*>& activeList() {
  // Built on first use, so it exists whenever a camera first asks for it.
  static std::vector<VirtualCameraBase*> list;
  return list;
}
long g_activations = 0;
}  // namespace

const std::vector<VirtualCameraBase*>& VirtualCameraBase::activeCameras() { return activeList(); }

VirtualCameraBase* VirtualCameraBase::chooseLive() {
  VirtualCameraBase* best = nullptr;
  // Activation numbers differ, so ties do not depend on list order: at equal priority, number 5
  // beats number 3.
  for (VirtualCameraBase* c : activeList())
    if (!best || c->priority > best->priority ||
        (c->priority == best->priority && c->activation_ > best->activation_))
      best = c;
  return best;
}

void VirtualCameraBase::onEnable() {
  activation_ = ++g_activations;
  hasHistory_ = false;  // a camera coming back snaps to its place instead of sliding there
  auto& list = activeList();
  if (std::find(list.begin(), list.end(), this) == list.end()) list.push_back(this);
}

void VirtualCameraBase::onDisable() { std::erase(activeList(), this); }

// Removes the pointer here too, so the list never keeps a destroyed camera; erasing an absent one
// does nothing.
VirtualCameraBase::~VirtualCameraBase() { std::erase(activeList(), this); }

void VirtualCameraBase::updateCamera(float dt) {
  lastUpdateFrame_ = Time::frameCount();
  Transform& t = transform();
  Vec3 position = t.position();
  Quat rotation = t.rotation();
  computePose(dt, position, rotation);
  // A pose with a NaN or infinity is dropped and the object stays where it was.
  if (math::isFinite(position) && math::isFinite(rotation)) t.setPositionAndRotation(position, rotation);
  // Set after computePose, so the first update still sees no history and snaps.
  hasHistory_ = true;
}

CameraState VirtualCameraBase::state() const {
  CameraState s;
  s.position = transform().position();
  s.rotation = transform().rotation();
  s.lens = lens;
  return s;
}

// The gap is measured from the transform's current position, so the pose written last frame is the
// starting point. Only the spring velocities are carried over between calls.
Vec3 VirtualCameraBase::dampTowards(const Vec3& desired, const Quat& frame, float dt) {
  if (!hasHistory_) {
    dampVelocity_ = Vec3(0.0f);
    return desired;
  }
  // The remaining gap, in the frame, shrinks towards zero with one spring per axis.
  Vec3 gap = glm::inverse(frame) * (transform().position() - desired);
  for (int i = 0; i < 3; ++i) {
    // An undamped axis closes its gap at once. A damped one with dt 0 keeps its gap, so the camera
    // holds its offset.
    if (!(damping[i] > 0.0f)) {
      gap[i] = 0.0f;
      dampVelocity_[i] = 0.0f;
    } else if (dt > 0.0f) {
      gap[i] = math::smoothDamp(gap[i], 0.0f, dampVelocity_[i], damping[i], dt);
    }
  }
  return desired + frame * gap;
}

Quat VirtualCameraBase::aimAt(const Vec3& from, const Vec3& target, const Quat& fallback) {
  const Vec3 dir = target - from;
  if (math::magnitude(dir) <= 1e-5f) return fallback;
  return math::lookRotation(dir, math::kUp);
}

}  // namespace platform::vcam
