/*
 * Stores a pose in local terms and keeps the world matrix, position and rotation beside it as
 * cached values. The inline members are thin: the Euler setters and setForward() go through the
 * quaternion setters, while the axis and direction helpers start from the world rotation. Callers
 * can therefore work in local or world terms on the same stored pose, and the version count tells
 * others that the world pose has changed.
 */
#pragma once
// Position, rotation and scale of a scene object relative to its parent; world values cached.
#include <cstdint>

#define PLATFORM_IN_TRANSFORM_H
#include "platform/core/Component.h"
#undef PLATFORM_IN_TRANSFORM_H
#include "platform/core/Math.h"

namespace platform {

enum class Space { World, Self };

class Transform final : public Component {
 public:
  const Vec3& localPosition() const { return localPosition_; }
  const Quat& localRotation() const { return localRotation_; }
  const Vec3& localScale() const { return localScale_; }
  void setLocalPosition(const Vec3& p);
  void setLocalRotation(const Quat& q);
  void setLocalScale(const Vec3& s);
  Vec3 localEulerAngles() const { return math::eulerAngles(localRotation_); }
  // The angles become a quaternion and are not kept, so localEulerAngles() computes them anew and
  // may return different numbers for the same rotation.
  void setLocalEulerAngles(const Vec3& e) { setLocalRotation(math::euler(e)); }

  Vec3 position() const;
  Quat rotation() const;
  Vec3 lossyScale() const;
  void setPosition(const Vec3& p);
  void setRotation(const Quat& q);
  void setPositionAndRotation(const Vec3& p, const Quat& q);
  Vec3 eulerAngles() const { return math::eulerAngles(rotation()); }
  void setEulerAngles(const Vec3& e) { setRotation(math::euler(e)); }

  Vec3 forward() const { return rotation() * math::kForward; }
  Vec3 right() const { return rotation() * math::kRight; }
  Vec3 up() const { return rotation() * math::kUp; }
  void setForward(const Vec3& f) { setRotation(math::lookRotation(f)); }

  const Mat4& localToWorld() const;
  Mat4 worldToLocal() const;
  Vec3 transformPoint(const Vec3& p) const;
  Vec3 inverseTransformPoint(const Vec3& p) const;
  Vec3 transformDirection(const Vec3& d) const { return rotation() * d; }
  // Undoes the rotation alone: position and scale play no part, so a direction keeps its length as
  // long as the world rotation is a unit quaternion.
  Vec3 inverseTransformDirection(const Vec3& d) const { return glm::inverse(rotation()) * d; }
  Vec3 transformVector(const Vec3& v) const;          // with scale
  Vec3 inverseTransformVector(const Vec3& v) const;

  void translate(const Vec3& delta, Space space = Space::Self);
  void rotate(const Vec3& eulerDegrees, Space space = Space::Self);
  void rotate(const Vec3& axis, float degrees, Space space = Space::Self);
  void rotateAround(const Vec3& point, const Vec3& axis, float degrees);
  void lookAt(const Vec3& target, const Vec3& up = math::kUp);
  void lookAt(const Transform& target, const Vec3& up = math::kUp) { lookAt(target.position(), up); }

  Transform* parent() const;
  // Keeping the world pose by default, as content authors expect when re-parenting.
  void setParent(Transform* parent, bool worldPositionStays = true);
  int childCount() const;
  Transform* child(int index) const;
  // Finds a descendant by a path of names separated by '/'.
  Transform* find(std::string_view path) const;
  Transform* root() const;
  bool isChildOf(const Transform& other) const;
  int siblingIndex() const;

  // Grows every time this transform's world pose changes; bodies compare it to resync.
  std::uint64_t version() const { return version_; }

 private:
  friend class SceneObject;
  friend class Engine;
  void invalidate();
  void update() const;

  Vec3 localPosition_{0.0f};
  Quat localRotation_{1, 0, 0, 0};
  Vec3 localScale_{1.0f};
  // Mutable so that const getters can refresh the cached world values.
  mutable Mat4 world_{1.0f};
  mutable Vec3 worldPosition_{0.0f};
  mutable Quat worldRotation_{1, 0, 0, 0};
  mutable bool dirty_ = true;
  // Starting at 1 lets a reader whose remembered version is 0 find a difference on its first
  // comparison.
  std::uint64_t version_ = 1;
};

}  // namespace platform

#include "platform/core/SceneObject.h"
