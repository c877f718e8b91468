#pragma once
// The overhead map view: an orthographic camera drawn into an on-screen image, panned with one
// finger, zoomed with two, and optionally kept above the driven locomotive. On a desktop the
// mouse pans as the first touch and the wheel zooms as a pinch would.
#include <memory>
#include <vector>

#include "platform/core/Core.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderTarget.h"
#include "platform/ui/PointerEvents.h"
#include "platform/ui/RectTransform.h"

class PinchZoom : public platform::Component, public platform::ui::PointerHandler {
 public:
  using Touches = std::vector<platform::input::Touch>;

  platform::Ref<platform::render::Camera> _camera;
  bool followTarget = false;
  std::shared_ptr<platform::render::RenderTarget> _renderTexture;
  platform::Ref<platform::ui::RectTransform> _uiImage;
  float _minZoom = 5;
  float _maxZoom = 20;
  float _zoomSpeed = 0.1f;  // orthographic size per pixel of pinch distance
  float _panSpeed = 1;
  float _panSpeedMultiplier = 0.1f;
  float _xMinLimit = -5;
  float _xMaxLimit = 5;
  float _zMinLimit = -5;
  float _zMaxLimit = 5;
  float _initialSize = 0;
  float _previousDistance = 0;
  platform::Vec2 _previousPosition{0.0f};

  // Pinch pixels one wheel notch stands for.
  static constexpr float kWheelPixels = 20.0f;

  void EnableFollowTarget(bool enabled) { followTarget = enabled; }

  // The gestures on the touches still down (the mouse is touch 0 where there is no touch screen).
  void PointerDown(const Touches& touches);
  void PointerUp(const Touches& touches);
  void Drag(const Touches& touches);
  // Wheel notches, positive away from the user: zooms in as spreading two fingers would.
  void Wheel(float notches);

  void onStart() override;
  void onFrame() override;

  unsigned pointerEvents() const override {
    return platform::ui::kPointerDown | platform::ui::kPointerUp | platform::ui::kBeginDrag | platform::ui::kDrag;
  }
  bool useDragThreshold() const override { return false; }
  void onPointerDown(const platform::ui::PointerEvent&) override { PointerDown(activeTouches()); }
  void onPointerUp(const platform::ui::PointerEvent&) override { PointerUp(activeTouches()); }
  void onDrag(const platform::ui::PointerEvent&) override { Drag(activeTouches()); }

  static void describe(platform::TypeBuilder<PinchZoom>& b);

 private:
  static Touches activeTouches();
};
