/*
 * Passes Euler conversions to the platform maths and reorders components for 4-vectors, since the
 * quaternion constructor takes w first and the vector keeps it last.
 */
#include "world/Convert.h"

namespace Varnock::Splines {

using namespace platform;

Quat Convert::Vector3ToQuaternion(const Vec3& e) { return math::euler(e); }
Vec3 Convert::QuaternionToVector3(const Quat& q) { return math::eulerAngles(q); }
Quat Convert::Vector4ToQuaternion(const Vec4& v) { return Quat(v.w, v.x, v.y, v.z); }
Vec4 Convert::QuaternionToVector4(const Quat& q) { return Vec4(q.x, q.y, q.z, q.w); }

}  // namespace Varnock::Splines
