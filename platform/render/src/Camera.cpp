/*
 * Turns a camera's settings and transform into matrices and converts points between world,
 * viewport (0 to 1 across the camera's rectangle) and target pixels. The pixel rectangle is the
 * base: the aspect ratio comes from it, the projection from the aspect, and the screen conversions
 * scale by it. The z of a viewport or screen point is the distance along the camera's forward
 * axis, not a depth-buffer value, so a point can be taken back to the world.
 */
#include "platform/render/Camera.h"

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/Transform.h"
#include "platform/render/Screen.h"

namespace platform::render {

int Camera::targetWidth() const { return targetTexture ? targetTexture->width : Screen::width(); }
int Camera::targetHeight() const { return targetTexture ? targetTexture->height : Screen::height(); }

Vec4 Camera::pixelRect() const {
  float w = float(targetWidth()), h = float(targetHeight());
  // The rectangle is clipped to the target, as a viewport cannot reach outside it.
  float x0 = std::clamp(rect.x, 0.0f, 1.0f), y0 = std::clamp(rect.y, 0.0f, 1.0f);
  float x1 = std::clamp(rect.x + rect.z, 0.0f, 1.0f), y1 = std::clamp(rect.y + rect.w, 0.0f, 1.0f);
  // On an 800 by 600 target, rect (0.75, 0, 0.5, 1) would end at 1.25, is cut at 1 and gives x 600
  // with width 200.
  return {x0 * w, y0 * h, (x1 - x0) * w, (y1 - y0) * h};
}
int Camera::pixelWidth() const { return static_cast<int>(std::lround(pixelRect().z)); }
int Camera::pixelHeight() const { return static_cast<int>(std::lround(pixelRect().w)); }
float Camera::aspect() const {
  Vec4 r = pixelRect();
  return r.w > 0.0f ? r.z / r.w : 1.0f;
}

Mat4 Camera::cameraToWorldMatrix() const {
  const Transform& t = transform();
  // The transform's scale is left out, so camera space keeps world distances.
  return glm::translate(Mat4(1.0f), t.position()) * glm::mat4_cast(t.rotation());
}
Mat4 Camera::worldToCameraMatrix() const { return glm::inverse(cameraToWorldMatrix()); }

Mat4 Camera::projectionMatrix() const {
  float a = aspect();
  // Pushes the far plane past the near one when they meet or cross, since the projections divide
  // by f - n.
  float n = nearClipPlane, f = std::max(farClipPlane, nearClipPlane + 1e-4f);
  if (orthographic) return glm::orthoLH_NO(-orthographicSize * a, orthographicSize * a, -orthographicSize, orthographicSize, n, f);
  return glm::perspectiveLH_NO(fieldOfView * math::kDeg2Rad, a, n, f);
}

Vec3 Camera::worldToViewportPoint(const Vec3& world) const {
  Vec4 cam = worldToCameraMatrix() * Vec4(world, 1.0f);
  Vec4 clip = projectionMatrix() * cam;
  float w = clip.w;
  // Under perspective a point in the camera's own plane has w 0; this floor keeps the division
  // finite.
  if (std::abs(w) < 1e-7f) w = w < 0 ? -1e-7f : 1e-7f;
  return {clip.x / w * 0.5f + 0.5f, clip.y / w * 0.5f + 0.5f, cam.z};
}

Vec3 Camera::viewportToScreenPoint(const Vec3& v) const {
  Vec4 r = pixelRect();
  return {r.x + v.x * r.z, r.y + v.y * r.w, v.z};
}

Vec3 Camera::screenToViewportPoint(const Vec3& s) const {
  Vec4 r = pixelRect();
  return {r.z > 0 ? (s.x - r.x) / r.z : 0.0f, r.w > 0 ? (s.y - r.y) / r.w : 0.0f, s.z};
}

Vec3 Camera::worldToScreenPoint(const Vec3& world) const { return viewportToScreenPoint(worldToViewportPoint(world)); }

Vec3 Camera::viewportToWorldPoint(const Vec3& v) const {
  float nx = v.x * 2.0f - 1.0f, ny = v.y * 2.0f - 1.0f;
  // Half the view's height at depth v.z: with a 60 degree field and z 10, tan(30°) * 10 is about
  // 5.77.
  float halfH = orthographic ? orthographicSize : std::tan(fieldOfView * 0.5f * math::kDeg2Rad) * v.z;
  Vec3 cam{nx * halfH * aspect(), ny * halfH, v.z};
  return Vec3(cameraToWorldMatrix() * Vec4(cam, 1.0f));
}

Vec3 Camera::screenToWorldPoint(const Vec3& s) const { return viewportToWorldPoint(screenToViewportPoint(s)); }

Ray Camera::viewportPointToRay(const Vec3& v) const {
  // Two points at different depths give the direction for either projection; the z passed in is
  // ignored.
  Vec3 a = viewportToWorldPoint({v.x, v.y, nearClipPlane});
  Vec3 b = viewportToWorldPoint({v.x, v.y, nearClipPlane + 1.0f});
  return {a, math::normalized(b - a)};
}
Ray Camera::screenPointToRay(const Vec3& s) const { return viewportPointToRay(screenToViewportPoint(s)); }

}  // namespace platform::render
