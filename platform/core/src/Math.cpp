/*
 * Vector, rotation and easing helpers built on glm. Angles go in and out in degrees and are
 * converted to radians only around the trigonometry. Most degenerate input, such as zero-length
 * directions, is caught before a division or inverse cosine could yield NaN. The angle helpers
 * build on repeat and deltaAngle, so they take the short way round the circle.
 */
#include "platform/core/Math.h"

#include <algorithm>
#include <cmath>

namespace platform::math {

Vec3 normalized(const Vec3& v) {
  float m = glm::length(v);
  // Very short vectors become exactly zero, which the rotation builders below test for before
  // falling back to the identity.
  return m > 0.00001f ? v / m : Vec3(0.0f);
}
float magnitude(const Vec3& v) { return glm::length(v); }

Quat angleAxis(float degrees, const Vec3& axis) {
  Vec3 a = normalized(axis);
  if (a == Vec3(0.0f)) return kIdentity;
  return glm::angleAxis(degrees * kDeg2Rad, a);
}

Quat euler(const Vec3& d) {
  // The rightmost factor applies first: roll about forward, then pitch about right, then yaw about
  // up. eulerAngles undoes exactly this order.
  return angleAxis(d.y, kUp) * angleAxis(d.x, kRight) * angleAxis(d.z, kForward);
}

static float wrap360(float a) {
  a = std::fmod(a, 360.0f);
  if (a < 0) a += 360.0f;
  // Adding 360 to a tiny negative angle can round to 360 itself, which must wrap to 0. An ordinary
  // case is -30, giving 330.
  if (a >= 360.0f) a -= 360.0f;
  return a;
}

Vec3 eulerAngles(const Quat& qIn) {
  // R = Ry * Rx * Rz. The third row/column gives pitch from the forward axis's height.
  Quat q = glm::normalize(qIn);
  Mat4 m = glm::mat4_cast(q);
  // glm is column-major: m[col][row]. Forward = column 2, up = column 1, right = column 0.
  float fy = m[2][1];
  // Positive pitch lowers the forward axis, hence the minus. Rounding can push fy just past 1,
  // where asin would give NaN.
  float pitch = std::asin(std::clamp(-fy, -1.0f, 1.0f));
  float yaw, roll;
  // Near vertical, both arguments of each atan2 approach zero, and yaw and roll turn about the
  // same line, so they can't be told apart.
  if (std::fabs(fy) < 0.99999f) {
    yaw = std::atan2(m[2][0], m[2][2]);
    roll = std::atan2(m[0][1], m[1][1]);
  } else {
    // Looking straight up or down: fold roll into yaw.
    roll = 0;
    yaw = std::atan2(-m[0][2], m[0][0]);
  }
  return {wrap360(pitch * kRad2Deg), wrap360(yaw * kRad2Deg), wrap360(roll * kRad2Deg)};
}

Quat lookRotation(const Vec3& forward, const Vec3& up) {
  Vec3 f = normalized(forward);
  if (f == Vec3(0.0f)) return kIdentity;
  Vec3 r = glm::cross(up, f);
  if (glm::length(r) < 1e-6f) {
    // Up parallel to forward: pick any perpendicular right axis.
    r = glm::cross(std::fabs(f.y) < 0.9f ? kUp : kForward, f);
  }
  r = glm::normalize(r);
  // Up is rebuilt from the other two axes, because the given one need not be perpendicular to
  // forward.
  Vec3 u = glm::cross(f, r);
  glm::mat3 m(r, u, f);
  return glm::normalize(glm::quat_cast(m));
}

Quat fromToRotation(const Vec3& from, const Vec3& to) {
  Vec3 a = normalized(from), b = normalized(to);
  if (a == Vec3(0.0f) || b == Vec3(0.0f)) return kIdentity;
  float d = glm::dot(a, b);
  if (d > 0.999999f) return kIdentity;
  // Opposite vectors have no unique rotation axis, so any perpendicular one serves for the half
  // turn; the second cross product covers a lying along kRight.
  if (d < -0.999999f) {
    Vec3 axis = glm::cross(kRight, a);
    if (glm::length(axis) < 1e-6f) axis = glm::cross(kUp, a);
    return glm::angleAxis(kPi, glm::normalize(axis));
  }
  return glm::normalize(glm::rotation(a, b));
}

float angle(const Quat& a, const Quat& b) {
  // q and -q are the same rotation, so the sign of the dot product is dropped.
  float d = std::min(std::fabs(glm::dot(glm::normalize(a), glm::normalize(b))), 1.0f);
  // Differences below about 0.16 degrees become exactly 0, and rotateTowards then returns its
  // target instead of dividing by that angle.
  return d > 1.0f - 1e-6f ? 0.0f : std::acos(d) * 2.0f * kRad2Deg;
}
float angle(const Vec3& from, const Vec3& to) {
  float denom = std::sqrt(glm::dot(from, from) * glm::dot(to, to));
  if (denom < 1e-15f) return 0;
  return std::acos(std::clamp(glm::dot(from, to) / denom, -1.0f, 1.0f)) * kRad2Deg;
}
float signedAngle(const Vec3& from, const Vec3& to, const Vec3& axis) {
  float a = angle(from, to);
  // The sign is positive when the turn from `from` to `to` follows the right-hand rule about the
  // axis.
  return glm::dot(axis, glm::cross(from, to)) < 0 ? -a : a;
}
Quat slerp(const Quat& a, const Quat& b, float t) { return glm::slerp(a, b, clamp01(t)); }
Quat rotateTowards(const Quat& from, const Quat& to, float maxDegrees) {
  float a = angle(from, to);
  if (a == 0) return to;
  // With 90 degrees to go and a limit of 30, this interpolates by one third.
  return glm::slerp(from, to, std::min(1.0f, maxDegrees / a));
}

float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
float lerp(float a, float b, float t) { return a + (b - a) * clamp01(t); }
Vec3 lerp(const Vec3& a, const Vec3& b, float t) { return a + (b - a) * clamp01(t); }
float lerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
float inverseLerp(float a, float b, float v) { return a != b ? clamp01((v - a) / (b - a)) : 0.0f; }
float moveTowards(float c, float t, float d) {
  if (std::fabs(t - c) <= d) return t;
  return c + sign(t - c) * d;
}
Vec3 moveTowards(const Vec3& c, const Vec3& t, float d) {
  Vec3 delta = t - c;
  float m = glm::length(delta);
  // The zero test matters for a negative d, which passes the first test and would divide by zero.
  if (m <= d || m == 0.0f) return t;
  return c + delta / m * d;
}
float repeat(float t, float length) {
  if (length == 0) return 0;
  // floor rounds down for negatives too, so repeat(-30, 360) is 330. The clamp removes rounding
  // spill.
  return std::clamp(t - std::floor(t / length) * length, 0.0f, length);
}
float pingPong(float t, float length) {
  t = repeat(t, length * 2.0f);
  // For length 4, t = 5 has passed the peak and comes back as 4 - |5 - 4| = 3.
  return length - std::fabs(t - length);
}
float deltaAngle(float current, float target) {
  float d = repeat(target - current, 360.0f);
  // From 10 to 350 the raw 340 becomes -20; an exact half turn stays +180.
  if (d > 180.0f) d -= 360.0f;
  return d;
}
float moveTowardsAngle(float c, float t, float d) {
  float da = deltaAngle(c, t);
  if (-d < da && da < d) return t;
  // The result isn't wrapped: from 350 towards 10 by 15 gives 365.
  return moveTowards(c, c + da, d);
}
float sign(float v) { return v >= 0 ? 1.0f : -1.0f; }

// Follows a critically damped spring. The caller must keep velocity between calls, as it carries
// the motion from one step to the next.
float smoothDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed,
                 float dt) {
  smoothTime = std::max(0.0001f, smoothTime);
  float omega = 2.0f / smoothTime;
  float x = omega * dt;
  float exp = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  float change = current - target;
  float originalTo = target;
  float maxChange = maxSpeed * smoothTime;
  change = std::clamp(change, -maxChange, maxChange);
  // The working target moves in to match the clamped distance. From 0 to 100 with maxSpeed 10 and
  // smoothTime 0.5, change is -5 and the target 5.
  target = current - change;
  float temp = (velocity + omega * change) * dt;
  velocity = (velocity - omega * temp) * exp;
  float output = target + (change + temp) * exp;
  // Never overshoot the original target.
  if ((originalTo - current > 0.0f) == (output > originalTo)) {
    output = originalTo;
    velocity = dt > 0 ? (output - originalTo) / dt : 0.0f;
  }
  return output;
}
float smoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
  return smoothDamp(current, target, velocity, smoothTime, INFINITY, dt);
}
float smoothDampAngle(float current, float target, float& velocity, float smoothTime,
                      float maxSpeed, float dt) {
  // Picks the equivalent target nearest to current: from 350 to 10 it aims at 370.
  target = current + deltaAngle(current, target);
  return smoothDamp(current, target, velocity, smoothTime, maxSpeed, dt);
}
Vec3 smoothDamp(const Vec3& current, const Vec3& target, Vec3& velocity, float smoothTime,
                float maxSpeed, float dt) {
  // Each axis is damped separately, so maxSpeed limits each component, not the length of the
  // velocity.
  return {smoothDamp(current.x, target.x, velocity.x, smoothTime, maxSpeed, dt),
          smoothDamp(current.y, target.y, velocity.y, smoothTime, maxSpeed, dt),
          smoothDamp(current.z, target.z, velocity.z, smoothTime, maxSpeed, dt)};
}
bool approximately(float a, float b) {
  // The tolerance grows with the larger value; the tiny floor lets two zeros compare equal under
  // the strict test.
  return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), 1.1754944e-38f * 8);
}
bool isFinite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool isFinite(const Quat& q) {
  return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}
Vec3 project(const Vec3& v, const Vec3& n) {
  float d = glm::dot(n, n);
  // Dividing by the squared length lets n have any length. A near-zero n gives zero, so
  // projectOnPlane then returns v unchanged.
  return d < 1e-15f ? Vec3(0.0f) : n * glm::dot(v, n) / d;
}
Vec3 projectOnPlane(const Vec3& v, const Vec3& n) { return v - project(v, n); }

}  // namespace platform::math
