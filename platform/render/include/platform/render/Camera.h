#pragma once
// A view into the scene: projection, viewport, clearing, layers drawn, and where it draws.
//
// Conventions: a camera looks along its object's +z with +y up. Screen points are pixels of the
// camera's target (the screen, or its render target) with the origin at the lower left; viewport
// points are 0 … 1 across the camera's own rectangle. In both, z is the distance in front of the
// camera along its forward axis (negative behind it).
#include <memory>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/render/RenderTarget.h"

namespace platform::render {

enum class CameraClearFlags { Skybox = 0, SolidColor = 1, Depth = 2, Nothing = 3 };

struct Ray {
  Vec3 origin{0.0f};
  Vec3 direction{0, 0, 1};
  Vec3 getPoint(float d) const { return origin + direction * d; }
};

class Camera : public Component {
 public:
  bool orthographic = false;
  float fieldOfView = 60.0f;      // vertical, degrees
  float orthographicSize = 5.0f;  // half the visible height in world units
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000.0f;
  Vec4 rect{0, 0, 1, 1};          // viewport x, y, width, height as fractions of the target
  float depth = 0.0f;             // lower draws first
  CameraClearFlags clearFlags = CameraClearFlags::Skybox;
  Vec4 backgroundColor{0.19f, 0.3f, 0.47f, 1.0f};
  int cullingMask = -1;           // bit n set: draws objects on layer n
  std::shared_ptr<RenderTarget> targetTexture;  // null draws to the screen

  // Size in pixels of what the camera draws into, and its rectangle there.
  int targetWidth() const;
  int targetHeight() const;
  Vec4 pixelRect() const;  // x, y, width, height in pixels
  int pixelWidth() const;
  int pixelHeight() const;
  float aspect() const;

  bool drawsLayer(int layer) const { return layer >= 0 && layer < 32 && (cullingMask >> layer) & 1; }

  Mat4 worldToCameraMatrix() const;
  Mat4 cameraToWorldMatrix() const;
  // Clip space of OpenGL (depth −1 … 1), camera looking along +z.
  Mat4 projectionMatrix() const;
  Mat4 viewProjectionMatrix() const { return projectionMatrix() * worldToCameraMatrix(); }

  Vec3 worldToScreenPoint(const Vec3& world) const;
  Vec3 worldToViewportPoint(const Vec3& world) const;
  Vec3 screenToWorldPoint(const Vec3& screen) const;
  Vec3 viewportToWorldPoint(const Vec3& viewport) const;
  Vec3 screenToViewportPoint(const Vec3& screen) const;
  Vec3 viewportToScreenPoint(const Vec3& viewport) const;
  Ray screenPointToRay(const Vec3& screen) const;
  Ray viewportPointToRay(const Vec3& viewport) const;

  // The enabled camera tagged "MainCamera" (the first one), or null.
  static Camera* main();
  // Every enabled camera on an active object, in the order they were enabled.
  static const std::vector<Camera*>& allCameras();

  void onEnable() override;
  void onDisable() override;
  ~Camera() override;

  template <class B> static void describe(B& b) {
    b.field("orthographic", &Camera::orthographic)
        .field("fieldOfView", &Camera::fieldOfView)
        .field("orthographicSize", &Camera::orthographicSize)
        .field("nearClipPlane", &Camera::nearClipPlane)
        .field("farClipPlane", &Camera::farClipPlane)
        .field("rect", &Camera::rect)
        .field("depth", &Camera::depth)
        .field("clearFlags", &Camera::clearFlags)
        .field("backgroundColor", &Camera::backgroundColor)
        .field("cullingMask", &Camera::cullingMask)
        .field("targetTexture", &Camera::targetTexture);
  }
};

}  // namespace platform::render
