#pragma once
// Rotation conversions between quaternions, Euler angles in degrees and (x, y, z, w) 4-vectors.
#include "platform/core/Math.h"

namespace Varnock::Splines {

class Convert {
 public:
  static platform::Quat Vector3ToQuaternion(const platform::Vec3& eulerDegrees);
  static platform::Vec3 QuaternionToVector3(const platform::Quat& rotation);
  static platform::Quat Vector4ToQuaternion(const platform::Vec4& xyzw);
  static platform::Vec4 QuaternionToVector4(const platform::Quat& rotation);
};

}  // namespace Varnock::Splines
