/*
 * Moves and sizes an orthographic camera from pointer gestures, the wheel and an optional follow
 * mode. A press stores the finger position or the finger distance; each drag step applies the
 * change since that stored value and then replaces it, so a press has to come before its drags.
 * Follow mode places the camera over the train every frame until a one-finger drag turns it off.
 */
#include "cameras/PinchZoom.h"

#include <glm/geometric.hpp>

#include "platform/render/Screen.h"
#include "track/DemoUI_v3.h"
#include "train/TrainController_v3.h"

using platform::Vec2;
using platform::Vec3;

void PinchZoom::describe(platform::TypeBuilder<PinchZoom>& b) {
  b.field("_camera", &PinchZoom::_camera)
      .field("followTarget", &PinchZoom::followTarget)
      .field("_renderTexture", &PinchZoom::_renderTexture)
      .field("_uiImage", &PinchZoom::_uiImage)
      .field("_minZoom", &PinchZoom::_minZoom)
      .field("_maxZoom", &PinchZoom::_maxZoom)
      .field("_zoomSpeed", &PinchZoom::_zoomSpeed)
      .field("_panSpeed", &PinchZoom::_panSpeed)
      .field("_panSpeedMultiplier", &PinchZoom::_panSpeedMultiplier)
      .field("_xMinLimit", &PinchZoom::_xMinLimit)
      .field("_xMaxLimit", &PinchZoom::_xMaxLimit)
      .field("_zMinLimit", &PinchZoom::_zMinLimit)
      .field("_zMaxLimit", &PinchZoom::_zMaxLimit);
  b.op("EnableFollowTarget", &PinchZoom::EnableFollowTarget);
}
PLATFORM_REGISTER(PinchZoom);

namespace {
// Raises a value below the lower bound to it, else lowers one above the upper bound; when the
// bounds cross (view wider than the area) that favours the upper bound.
float limit(float v, float lo, float hi) {
  if (v < lo) return lo;
  if (v > hi) return hi;
  return v;
}
}  // namespace

// Leaves out touches that have ended or been cancelled, so PointerUp sees an empty list once the
// last finger lifts.
PinchZoom::Touches PinchZoom::activeTouches() {
  Touches out;
  for (const auto& t : platform::input::Input::touches())
    if (t.phase != platform::input::TouchPhase::Ended && t.phase != platform::input::TouchPhase::Cancelled)
      out.push_back(t);
  return out;
}

void PinchZoom::onStart() {
  // PointerUp returns to this size, so it has to be read before a gesture changes it.
  if (_camera) _initialSize = _camera->orthographicSize;
  if (_renderTexture) {
    _renderTexture->setHeight(platform::render::Screen::height());
    _renderTexture->setWidth(platform::render::Screen::width());
  }
}

void PinchZoom::onFrame() {
  if (followTarget && _camera) {
    if (DemoUI_v3* panel = DemoUI_v3::instance.get())
      if (auto* loco = panel->train.get())
        _camera->transform().setPosition(loco->transform().position() + Vec3(0, 300, 0));
  }
  const float wheel = platform::input::Input::mouseScrollDelta().y;
  if (wheel != 0.0f) {
    // Without a rectangle the wheel works anywhere, with one only while the pointer is over it.
    auto* rect = getComponent<platform::ui::RectTransform>();
    if (!rect || rect->containsScreenPoint(platform::input::Input::mousePosition())) Wheel(wheel);
  }
}

void PinchZoom::PointerDown(const Touches& touches) {
  if (touches.size() == 1) _previousPosition = touches[0].position;
  else if (touches.size() == 2) _previousDistance = glm::distance(touches[0].position, touches[1].position);
}

void PinchZoom::PointerUp(const Touches& touches) {
  // The zoom lasts only while fingers are down.
  if (touches.empty() && _camera) _camera->orthographicSize = _initialSize;
}

void PinchZoom::Drag(const Touches& touches) {
  if (!_camera) return;
  platform::render::Camera& cam = *_camera;
  const float s = cam.orthographicSize;
  if (touches.size() == 1) {
    // Otherwise onFrame would put the camera back over the locomotive.
    followTarget = false;
    const Vec2 p = touches[0].position;
    const float a = cam.aspect();
    const float dt = platform::Time::deltaTime();
    const Vec3 P = cam.transform().position();
    // The wider the view, the faster the pan.
    const float g = _panSpeed * (s / _maxZoom) * _panSpeedMultiplier;
    float x = P.x + (_previousPosition.x - p.x) * g * dt;
    float z = P.z + (_previousPosition.y - p.y) * g * dt;
    // The view reaches s * a sideways and s up and down from its centre, so the centre stays that
    // far inside the limits: with limits of -100 and 100, size 20 and aspect 1.5, x stays within
    // -70 to 70 and z within -80 to 80.
    x = limit(x, s * a + _xMinLimit, _xMaxLimit - s * a);
    z = limit(z, s + _zMinLimit, _zMaxLimit - s);
    cam.transform().setPosition({x, P.y, z});
    _previousPosition = p;
  } else if (touches.size() == 2) {
    const float d = glm::distance(touches[0].position, touches[1].position);
    // Spreading the fingers from 100 to 150 pixels at a zoom speed of 0.1 takes 5 off the size,
    // say from 20 to 15.
    cam.orthographicSize = limit(s + (_previousDistance - d) * _zoomSpeed, _minZoom, _maxZoom);
    _previousDistance = d;
  }
}

void PinchZoom::Wheel(float notches) {
  if (!_camera) return;
  const float s = _camera->orthographicSize;
  // At a zoom speed of 0.1 one notch takes 20 * 0.1 = 2 off the size.
  _camera->orthographicSize = limit(s - notches * kWheelPixels * _zoomSpeed, _minZoom, _maxZoom);
}
