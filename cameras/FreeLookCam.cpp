/*
 * Turns, moves and zooms one view each frame, whether it belongs to a virtual camera or a plain
 * one. The frame handler stops when neither is set, and the later steps dereference the view's
 * transform and field of view on that basis. The view itself carries pitch and yaw, while this
 * object's own transform carries yaw alone and gives the joystick its heading. Zoom runs last and
 * sets the speed that the next frame's movement uses.
 */
#include "cameras/FreeLookCam.h"

#include <cmath>

#include "platform/input/Input.h"

using namespace platform;
using platform::input::Input;
namespace Key = platform::input::Key;

PLATFORM_REGISTER(FreeLookCam);

bool FreeLookCam::devicePath() { return Input::touchSupported(); }

Transform* FreeLookCam::steered() const {
  if (vcam::VirtualCameraBase* v = virtualCam.get()) return &v->transform();
  if (render::Camera* c = cam.get()) return &c->transform();
  return nullptr;
}

float* FreeLookCam::fieldOfView() const {
  if (vcam::VirtualCameraBase* v = virtualCam.get()) return &v->lens.fieldOfView;
  if (render::Camera* c = cam.get()) return &c->fieldOfView;
  return nullptr;
}

// Takes the current pointer position and view angles as the new starting point, so a drag begun
// after a break continues from there without a jump.
void FreeLookCam::rebase() {
  lasttpos = Input::mousePosition();
  if (Transform* c = steered()) {
    const Vec3 e = c->localEulerAngles();
    xRotation = e.x;
    yRotation = e.y;
  }
}

// With one finger down the stored index is 0, with two it is 1; with none it is -1, which rotate()
// rejects.
void FreeLookCam::AllowRotate(bool value) {
  allowRotate = value;
  // The finger that just went down is the newest touch.
  if (value) rotTouch = Input::touchCount() - 1;
  rebase();
}

void FreeLookCam::onEnable() {
  if (SceneObject* j = objJoystick.get()) j->setActive(true);
  rebase();
  if (Transform* c = steered()) transform().setRotation(math::euler(0, c->localEulerAngles().y, 0));
}

void FreeLookCam::onDisable() {
  if (SceneObject* j = objJoystick.get()) j->setActive(false);
}

void FreeLookCam::onFrame() {
  if (!steered()) return;
  const float dt = Time::deltaTime();
  if (allowRotate) rotate();
  move(dt);
  applyZoom(dt);
}

void FreeLookCam::rotate() {
  Vec2 d{0.0f};
  if (!devicePath()) {
    const Vec2 m = Input::mousePosition();
    d = m - lasttpos;
    // Has to advance every frame, or the same mouse movement would be added again on the next one.
    lasttpos = m;
  } else if (rotTouch >= 0 && rotTouch < Input::touchCount()) {
    d = Input::getTouch(rotTouch).deltaPosition;
  }
  // No such finger (none down yet): nothing turns.
  Transform& c = *steered();
  // The turn scales with the field of view: the same drag turns half as far at 30 degrees as at
  // 60.
  const float f = *fieldOfView();
  mouseX = d.x * mouseSensitivity * f;
  mouseY = d.y * mouseSensitivity * f;
  xRotation -= mouseY;
  yRotation += mouseX;
  c.setLocalRotation(math::euler(xRotation, yRotation, 0));
  transform().setRotation(math::euler(0, c.localEulerAngles().y, 0));
}

void FreeLookCam::move(float dt) {
  Transform& c = *steered();
  const float step = speed * dt;
  // One key at a time, the first held in this order.
  struct KeyDir {
    input::KeyCode key;
    Vec3 dir;
  };
  static const KeyDir keys[] = {{Key::W, math::kForward}, {Key::S, -math::kForward}, {Key::D, math::kRight},
                                {Key::A, -math::kRight},  {Key::E, math::kUp},       {Key::Q, -math::kUp}};
  for (const KeyDir& k : keys)
    if (Input::getKey(k.key)) {
      // Self space makes W follow the view's pitch, so moving forward while looking down also
      // loses height; the joystick below stays level.
      c.translate(k.dir * step, Space::Self);
      break;
    }
  if (movingUp) c.translate(math::kUp * step, Space::World);
  if (movingDown) c.translate(-math::kUp * step, Space::World);
  if (joystick::Joystick* j = joystick.get()) {
    const Vec3 m{j->horizontal(), 0.0f, j->vertical()};
    if (math::magnitude(m) > 0.0f) c.translate(transform().transformDirection(m) * step, Space::World);
  }
}

void FreeLookCam::applyZoom(float dt) {
  if (!devicePath()) zoom = Input::getKey(Key::LeftAlt);
  // Speed is the base and speed the working value: a Speed of 10 gives 50 while zoomed.
  speed = zoom ? Speed * 5.0f : Speed;
  const float target = zoom ? zoomFOV : normalFOV;
  float& fov = *fieldOfView();
  // refVel carries the damping's velocity from one frame to the next, so it must not be reset in
  // between.
  fov = math::smoothDamp(fov, target, refVel, zoomSmooth, INFINITY, dt);
}

void FreeLookCam::describe(TypeBuilder<FreeLookCam>& b) {
  b.field("mouseSensitivity", &FreeLookCam::mouseSensitivity)
      .field("xRotation", &FreeLookCam::xRotation)
      .field("yRotation", &FreeLookCam::yRotation)
      .field("cam", &FreeLookCam::cam)
      .field("virtualCam", &FreeLookCam::virtualCam)
      .field("Speed", &FreeLookCam::Speed)
      .field("speed", &FreeLookCam::speed)
      .field("zoomSmooth", &FreeLookCam::zoomSmooth)
      .field("normalFOV", &FreeLookCam::normalFOV)
      .field("zoomFOV", &FreeLookCam::zoomFOV)
      .field("refVel", &FreeLookCam::refVel)
      .field("allowRotate", &FreeLookCam::allowRotate)
      .field("objJoystick", &FreeLookCam::objJoystick)
      .field("joystick", &FreeLookCam::joystick)
      .field("movingUp", &FreeLookCam::movingUp)
      .field("movingDown", &FreeLookCam::movingDown)
      .field("zoom", &FreeLookCam::zoom)
      .field("rotTouch", &FreeLookCam::rotTouch)
      .field("lasttpos", &FreeLookCam::lasttpos)
      .field("mouseX", &FreeLookCam::mouseX)
      .field("mouseY", &FreeLookCam::mouseY)
      .op("AllowRotate", &FreeLookCam::AllowRotate)
      .op("SetUp", &FreeLookCam::SetUp)
      .op("SetDown", &FreeLookCam::SetDown)
      .op("SetZoom", &FreeLookCam::SetZoom);
}
