/*
 * Each pose computation looks for a seat under the follow target, fits the field of view to the
 * screen, applies the drag and then places the view. yaw and pitch are offsets from the seat's
 * rest, changed by look() and zeroed when another seat is taken. Enabling and disabling bracket
 * two outside effects, the layer bit in the rendering camera's mask and the engine sound's
 * occlusion; drawing_ and muffled_ remember which objects were changed so that they can be
 * restored.
 */
#include "cameras/CabCamera.h"

#include <algorithm>
#include <cmath>

#include "platform/input/Input.h"
#include "platform/render/Screen.h"
#include "platform/ui/UISystem.h"
#include "train/TrainController_v3.h"

using namespace platform;

PLATFORM_REGISTER(CabCamera);

render::Camera* CabCamera::renderingCamera() const {
  if (render::Camera* c = camera.get()) return c;
  return render::Camera::main();
}

void CabCamera::onEnable() {
  VirtualCameraBase::onEnable();
  if (render::Camera* c = renderingCamera()) {
    c->cullingMask |= 1 << interiorLayer;
    drawing_.reset(c);
  }
  // The seat outlives a disable, and findSeat() returns early for an unchanged target, so the
  // muffling has to be put back here.
  if (CabSeat* s = seat_.get())
    if (auto* loco = s->getComponentInParent<Varnock::RailroadSystem::TrainController_v3>(true)) muffle(loco->EngineSFX());
  dragFinger_ = -1;
}

void CabCamera::onDisable() {
  VirtualCameraBase::onDisable();
  // Clears the bit on the remembered camera, even if the camera field or the main camera has
  // changed since.
  if (render::Camera* c = drawing_.get()) c->cullingMask &= ~(1 << interiorLayer);
  drawing_.reset();
  muffle(nullptr);
}

// At most one source stays muffled: a different earlier one is restored first, and null only
// restores.
void CabCamera::muffle(audio::AudioSource* engine) {
  if (audio::AudioSource* old = muffled_.get(); old && old != engine) old->setOcclusion(0.0f);
  muffled_.reset(engine);
  if (engine) engine->setOcclusion(engineMuffle);
}

float CabCamera::fieldOfViewFor(float aspect) const {
  // Written as a negation so that NaN is caught along with zero and negative ratios.
  if (!(aspect > 0)) return std::clamp(lens.fieldOfView, minFieldOfView, maxFieldOfView);
  const float half = std::tan(horizontalFieldOfView * 0.5f * math::kDeg2Rad);
  // With 90 degrees across, half is 1: a 16:9 screen gives 2 * atan(0.5625), about 58.7 degrees,
  // while a square one gives 90 and is cut to maxFieldOfView.
  const float v = 2.0f * std::atan(half / aspect) / math::kDeg2Rad;
  return std::clamp(v, minFieldOfView, maxFieldOfView);
}

void CabCamera::look(float yawBy, float pitchBy) {
  const CabSeat* s = seat_.get();
  const float minYaw = s ? s->minYaw : -90, maxYaw = s ? s->maxYaw : 90;
  const float rest = s ? s->restPitch : 0, minPitch = s ? s->minPitch : -30, maxPitch = s ? s->maxPitch : 30;
  yaw = std::clamp(yaw + yawBy, minYaw, maxYaw);
  // The seat's limits are absolute and pitch is relative to the rest: limits of -30 to 45 with a
  // rest of 8 let pitch run from -38 to 37.
  pitch = std::clamp(pitch + pitchBy, minPitch - rest, maxPitch - rest);
}

void CabCamera::findSeat() {
  Transform* target = follow.get();
  // The target is remembered even when it has no seat, so the search through its children runs
  // once per change of target.
  if (!target || target == searched_.get()) return;
  searched_.reset(target);
  // A wagon has no cab: the view stays in the locomotive's while the rigs follow a wagon.
  CabSeat* found = target->getComponentInChildren<CabSeat>(true);
  auto* loco = found ? found->getComponentInParent<Varnock::RailroadSystem::TrainController_v3>(true) : nullptr;
  // Coming back from a wagon to the same locomotive finds the same seat and keeps the head's turn.
  if (!loco || found == seat_.get()) return;  // only a locomotive's own cab is driven from
  seat_.reset(found);
  yaw = 0, pitch = 0;
  muffle(loco->EngineSFX());
}

void CabCamera::drag() {
  // The first finger (or the mouse held down) that went down away from the panel turns the head.
  const auto& touches = input::Input::touches();
  const auto* ui = ui::UISystem::current();
  bool held = false;
  for (const auto& t : touches) {
    if (t.phase == input::TouchPhase::Began && dragFinger_ < 0 && !(ui && ui->isPointerOverUI(t.position)))
      dragFinger_ = t.fingerId;
    if (t.fingerId != dragFinger_) continue;
    // Leaving the loop with held still false frees the finger below, as does a finger that is no
    // longer in the list.
    if (t.phase == input::TouchPhase::Ended || t.phase == input::TouchPhase::Cancelled) break;
    held = true;
    // At 54 degrees on a screen 1080 pixels high, with dragSpeed 1, 100 pixels turn the view 5
    // degrees.
    const float perPixel = dragSpeed * renderingFieldOfView_ / std::max(1, render::Screen::height());
    look(t.deltaPosition.x * perPixel, -t.deltaPosition.y * perPixel);
  }
  if (!held) dragFinger_ = -1;
}

void CabCamera::computePose(float, Vec3& position, Quat& rotation) {
  findSeat();
  const float aspect = float(render::Screen::width()) / std::max(1, render::Screen::height());
  lens.fieldOfView = fieldOfViewFor(aspect);
  renderingFieldOfView_ = lens.fieldOfView;
  drag();
  if (CabSeat* s = seat_.get()) {
    const Transform& eye = s->transform();
    position = eye.position();
    rotation = eye.rotation() * math::euler(s->restPitch + pitch, yaw, 0.0f);
    return;
  }
  if (Transform* f = follow.get()) {
    // Logged once per component, not on each pose. With neither seat nor target, position and
    // rotation stay as they were passed in.
    if (!warned_) log::warning("CabCamera: \"" + f->sceneObject().name() + "\" has no CabSeat; the view sits on its roof");
    warned_ = true;
    position = f->position() + f->rotation() * Vec3(0, 2.5f, 0);
    rotation = f->rotation() * math::euler(pitch, yaw, 0.0f);
  }
}

void CabCamera::describe(TypeBuilder<CabCamera>& b) {
  describeBase(b);
  b.field("camera", &CabCamera::camera)
      .field("interiorLayer", &CabCamera::interiorLayer)
      .field("yaw", &CabCamera::yaw)
      .field("pitch", &CabCamera::pitch)
      .field("horizontalFieldOfView", &CabCamera::horizontalFieldOfView)
      .field("minFieldOfView", &CabCamera::minFieldOfView)
      .field("maxFieldOfView", &CabCamera::maxFieldOfView)
      .field("dragSpeed", &CabCamera::dragSpeed)
      .field("engineMuffle", &CabCamera::engineMuffle);
}
