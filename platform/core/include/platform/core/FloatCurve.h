#pragma once
// A float curve authored in content: keys evaluated as cubic Hermite segments.
#include <vector>

#include "platform/core/Registry.h"

namespace platform {

struct CurveKey {
  float time = 0;
  float value = 0;
  float inTangent = 0;
  float outTangent = 0;
};

class FloatCurve {
 public:
  FloatCurve() = default;
  explicit FloatCurve(std::vector<CurveKey> keys);
  // 0 with no keys; the first or last key's value outside the keys' times.
  float evaluate(float time) const;
  const std::vector<CurveKey>& keys() const { return keys_; }
  void setKeys(std::vector<CurveKey> keys);
  void addKey(float time, float value, float inTangent = 0, float outTangent = 0);
  bool empty() const { return keys_.empty(); }
  static FloatCurve linear(float t0, float v0, float t1, float v1);
  static FloatCurve constant(float t0, float t1, float v);
  static FloatCurve easeInOut(float t0, float v0, float t1, float v1);

 private:
  std::vector<CurveKey> keys_;  // sorted by time
};

// Content form: [[time, value, inTangent, outTangent], ...] or {"keys": [...]}.
template <> struct Codec<FloatCurve> {
  static void read(FloatCurve& v, const json& j, LoadContext& c);
  static json write(const FloatCurve& v, WriteContext& c);
  static void copy(FloatCurve& d, const FloatCurve& s, CopyContext&) { d = s; }
};

}  // namespace platform
