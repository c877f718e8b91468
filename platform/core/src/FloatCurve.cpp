/*
 * Evaluates curves made of cubic pieces between timed keys, and reads and writes them as JSON
 * arrays. Every way of adding keys here ends in setKeys, whose sorting the binary search in
 * evaluate depends on.
 */
#include "platform/core/FloatCurve.h"

#include <algorithm>
#include <cmath>

namespace platform {

FloatCurve::FloatCurve(std::vector<CurveKey> keys) { setKeys(std::move(keys)); }

void FloatCurve::setKeys(std::vector<CurveKey> keys) {
  keys_ = std::move(keys);
  // The stable sort keeps keys with equal times in the given order. Inside the curve, such a pair
  // makes a jump: the first ends the piece before, the last starts the piece after.
  std::stable_sort(keys_.begin(), keys_.end(), [](auto& a, auto& b) { return a.time < b.time; });
}
void FloatCurve::addKey(float t, float v, float in, float out) {
  keys_.push_back({t, v, in, out});
  setKeys(std::move(keys_));
}

float FloatCurve::evaluate(float t) const {
  if (keys_.empty()) return 0;
  // NaN fails both range checks below and would make the search return end(), which must not be
  // dereferenced.
  if (std::isnan(t)) return keys_.front().value;
  if (t <= keys_.front().time) return keys_.front().value;
  if (t >= keys_.back().time) return keys_.back().value;
  // Here t lies strictly between the first and last times, so the found key exists and has one
  // before it.
  auto it = std::upper_bound(keys_.begin(), keys_.end(), t, [](float v, const CurveKey& k) { return v < k.time; });
  const CurveKey& b = *it;
  const CurveKey& a = *(it - 1);
  float dt = b.time - a.time;
  if (dt <= 0) return b.value;
  if (!std::isfinite(a.outTangent) || !std::isfinite(b.inTangent)) return a.value;  // stepped
  // Tangents are slopes per unit of time, so they are scaled by dt to match s. With flat keys (0,
  // 0) and (2, 10), t = 0.5 gives s = 0.25, h01 = 0.15625 and the result 1.5625.
  float s = (t - a.time) / dt;
  float s2 = s * s, s3 = s2 * s;
  float h00 = 2 * s3 - 3 * s2 + 1, h10 = s3 - 2 * s2 + s, h01 = -2 * s3 + 3 * s2, h11 = s3 - s2;
  return h00 * a.value + h10 * dt * a.outTangent + h01 * b.value + h11 * dt * b.inTangent;
}

FloatCurve FloatCurve::linear(float t0, float v0, float t1, float v1) {
  // Equal times would divide by zero, so the slope is then 0.
  float slope = t1 != t0 ? (v1 - v0) / (t1 - t0) : 0;
  return FloatCurve({{t0, v0, slope, slope}, {t1, v1, slope, slope}});
}
FloatCurve FloatCurve::constant(float t0, float t1, float v) { return FloatCurve({{t0, v, 0, 0}, {t1, v, 0, 0}}); }
FloatCurve FloatCurve::easeInOut(float t0, float v0, float t1, float v1) {
  return FloatCurve({{t0, v0, 0, 0}, {t1, v1, 0, 0}});
}

void Codec<FloatCurve>::read(FloatCurve& v, const json& j, LoadContext& c) {
  const json* keys = &j;
  if (j.is_object()) {
    if (!j.contains("keys")) return c.fail("a curve needs \"keys\"");
    keys = &j["keys"];
  }
  if (!keys->is_array()) return c.fail(detail::typeError("a curve (array of keys)", j));
  // Keys are gathered here first, so a failed read leaves v unchanged.
  std::vector<CurveKey> out;
  for (const json& k : *keys) {
    if (!k.is_array() || k.size() < 2 || k.size() > 4)
      return c.fail("a curve key must be [time, value, inTangent, outTangent], got " + k.dump());
    // Omitted tangents stay 0: [1, 5] is a flat key at time 1.
    float f[4] = {0, 0, 0, 0};
    for (size_t i = 0; i < k.size(); ++i) {
      if (!k[i].is_number()) return c.fail("a curve key must hold numbers, got " + k.dump());
      std::string error;
      if (!detail::readFloat(k[i], f[i], error)) return c.fail("a curve key: " + error);
    }
    out.push_back({f[0], f[1], f[2], f[3]});
  }
  v.setKeys(std::move(out));
}

json Codec<FloatCurve>::write(const FloatCurve& v, WriteContext&) {
  json a = json::array();
  for (auto& k : v.keys())
    a.push_back({detail::floatJson(k.time), detail::floatJson(k.value), detail::floatJson(k.inTangent),
                 detail::floatJson(k.outTangent)});
  return a;
}

}  // namespace platform
