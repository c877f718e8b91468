#pragma once
// Conversions between the layer's glm types and Bullet's, shared by the physics sources.
#include <LinearMath/btTransform.h>

#include "platform/physics/World.h"

class btCollisionObject;

namespace platform::physics {

inline btVector3 toBt(const Vec3& v) { return {v.x, v.y, v.z}; }
inline Vec3 fromBt(const btVector3& v) { return {float(v.x()), float(v.y()), float(v.z())}; }
inline btQuaternion toBt(const Quat& q) { return {q.x, q.y, q.z, q.w}; }
inline Quat fromBt(const btQuaternion& q) { return Quat(float(q.w()), float(q.x()), float(q.y()), float(q.z())); }
inline btTransform toBt(const WorldPose& p) { return btTransform(toBt(p.rotation), toBt(p.position)); }
inline WorldPose fromBt(const btTransform& t) { return {fromBt(t.getOrigin()), fromBt(t.getRotation())}; }

// The collider behind a Bullet object (for a body's compound, its child `childIndex`).
Collider* colliderOf(const btCollisionObject* o, int childIndex);

}  // namespace platform::physics
