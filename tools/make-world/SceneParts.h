#pragma once
// Small builders of scene-document objects shared by the game scene's yard and station files.
#include <cmath>
#include <string>

#include "platform/core/Core.h"

namespace worldgen::parts {

using platform::json;
using platform::Vec3;

inline json vec(Vec3 v) { return json::array({v.x, v.y, v.z}); }
inline float yawOf(Vec3 d) { return std::atan2(d.x, d.z) * 180.0f / 3.14159265358979f; }
inline Vec3 dirOf(float yawDegrees) {
  const float a = yawDegrees * 3.14159265358979f / 180.0f;
  return Vec3(std::sin(a), 0, std::cos(a));
}

// A scaled primitive mesh ("cube", "cylinder", "sphere") with one material.
inline json shape(const std::string& name, const char* primitive, Vec3 pos, Vec3 scale, const std::string& material,
                  float yaw = 0) {
  return json{{"name", name},
              {"position", vec(pos)},
              {"rotation", {0, yaw, 0}},
              {"scale", vec(scale)},
              {"components",
               {{{"type", "MeshFilter"}, {"fields", {{"mesh", std::string("primitives/") + primitive}}}},
                {{"type", "MeshRenderer"}, {"fields", {{"materials", {material}}, {"shadowCastingMode", 1}}}}}}};
}

inline json call(int target, const char* component, const char* op) {
  return {{"target", {{"ref", target}}}, {"component", component}, {"op", op}};
}

// An object in the scene array by name, or null.
inline json* findByName(json& objects, const std::string& name) {
  for (auto& o : objects)
    if (o.value("name", "") == name) return &o;
  return nullptr;
}

}  // namespace worldgen::parts
