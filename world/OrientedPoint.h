/*
 * Holds a frame whose rotation and axes are independent values. The point and direction
 * conversions use the position and rotation, while Right follows the stored up and forward. No
 * setter updates another value, so a caller that turns the frame has to set the rotation and both
 * axes.
 */
#pragma once
// A sampled frame on a spline: position, rotation, up and forward.
#include "platform/core/Math.h"
#include "platform/core/Registry.h"

namespace Varnock::Splines {

struct OrientedPoint {
  platform::Vec3 _position{0.0f};
  platform::Quat _rotation{1, 0, 0, 0};
  platform::Vec3 _up{0, 1, 0};
  platform::Vec3 _forward{0, 0, 1};

  OrientedPoint() = default;
  // Up and forward are the unrotated axes here, as the short form always had.
  OrientedPoint(const platform::Vec3& position, const platform::Quat& rotation)
      : _position(position), _rotation(rotation) {}
  // Takes forward before up, the reverse of the member order; both have the same type, so a swap
  // compiles.
  OrientedPoint(const platform::Vec3& position, const platform::Quat& rotation, const platform::Vec3& forward,
                const platform::Vec3& up)
      : _position(position), _rotation(rotation), _up(up), _forward(forward) {}

  const platform::Vec3& Position() const { return _position; }
  void SetPosition(const platform::Vec3& p) { _position = p; }
  const platform::Quat& Rotation() const { return _rotation; }
  void SetRotation(const platform::Quat& q) { _rotation = q; }
  const platform::Vec3& Up() const { return _up; }
  void SetUp(const platform::Vec3& u) { _up = u; }
  const platform::Vec3& Forward() const { return _forward; }
  void SetForward(const platform::Vec3& f) { _forward = f; }
  platform::Vec3 Right() const;

  platform::Vec3 LocalToWorld(const platform::Vec3& p) const { return _position + _rotation * p; }
  // Undoes LocalToWorld in reverse order: with position (10, 0, 0) and no rotation, (12, 0, 0)
  // becomes (2, 0, 0).
  platform::Vec3 WorldToLocal(const platform::Vec3& p) const { return glm::inverse(_rotation) * (p - _position); }
  platform::Vec3 LocalToWorldDirection(const platform::Vec3& d) const { return _rotation * d; }

  static void describe(platform::TypeBuilder<OrientedPoint>& b);
};

}  // namespace Varnock::Splines
