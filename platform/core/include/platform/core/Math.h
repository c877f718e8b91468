#pragma once
// Vector and rotation helpers in the game's conventions: left-handed, y up, z forward, degrees.
#define GLM_FORCE_SILENT_WARNINGS
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/quaternion.hpp>

namespace platform {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

namespace math {

constexpr float kPi = 3.14159265358979f;
constexpr float kDeg2Rad = kPi / 180.0f;
constexpr float kRad2Deg = 180.0f / kPi;

inline const Vec3 kForward{0, 0, 1};
inline const Vec3 kUp{0, 1, 0};
inline const Vec3 kRight{1, 0, 0};
inline const Quat kIdentity{1, 0, 0, 0};

// A vector of length at most 0.00001 normalises to zero.
Vec3 normalized(const Vec3& v);
float magnitude(const Vec3& v);

// Euler angles in degrees: roll (z) applies first, then pitch (x), then yaw (y).
Quat euler(const Vec3& degrees);
inline Quat euler(float x, float y, float z) { return euler(Vec3{x, y, z}); }
// Reads a rotation back as Euler angles, each in [0, 360).
Vec3 eulerAngles(const Quat& q);
Quat angleAxis(float degrees, const Vec3& axis);
// Maps local +z to forward and turns local +y as close as possible to up.
Quat lookRotation(const Vec3& forward, const Vec3& up = kUp);
Quat fromToRotation(const Vec3& from, const Vec3& to);
float angle(const Quat& a, const Quat& b);           // degrees
float angle(const Vec3& from, const Vec3& to);       // degrees, 0 … 180
float signedAngle(const Vec3& from, const Vec3& to, const Vec3& axis);
Quat rotateTowards(const Quat& from, const Quat& to, float maxDegrees);
Quat slerp(const Quat& a, const Quat& b, float t);   // t clamped to 0 … 1

float clamp01(float v);
float lerp(float a, float b, float t);               // t clamped
Vec3 lerp(const Vec3& a, const Vec3& b, float t);    // t clamped
float lerpUnclamped(float a, float b, float t);
float inverseLerp(float a, float b, float v);        // clamped; 0 when a == b
float moveTowards(float current, float target, float maxDelta);
Vec3 moveTowards(const Vec3& current, const Vec3& target, float maxDelta);
float moveTowardsAngle(float current, float target, float maxDelta);
float repeat(float t, float length);
float pingPong(float t, float length);
float deltaAngle(float current, float target);       // shortest difference, −180 … 180
float sign(float v);                                 // 1 for v >= 0, else −1
// Critically damped spring towards target (the usual polynomial with 0.48 and 0.235).
float smoothDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed,
                 float deltaTime);
float smoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime);
float smoothDampAngle(float current, float target, float& velocity, float smoothTime,
                      float maxSpeed, float deltaTime);
Vec3 smoothDamp(const Vec3& current, const Vec3& target, Vec3& velocity, float smoothTime,
                float maxSpeed, float deltaTime);
bool approximately(float a, float b);
bool isFinite(const Vec3& v);
bool isFinite(const Quat& q);

Vec3 projectOnPlane(const Vec3& v, const Vec3& normal);
Vec3 project(const Vec3& v, const Vec3& onNormal);

}  // namespace math
}  // namespace platform
