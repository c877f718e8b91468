#pragma once
// Builders of the game scene's own props, shared by its yard and station files.
#include <cmath>
#include <string>

#include "SceneJson.h"

namespace worldgen::parts {

using namespace tools::scene;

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

// Makes `group` a level-of-detail group of one level holding every renderer below it (each given
// an id from `nextId` if it has none), culled once the group is smaller on screen than `height`.
inline void addLodGroup(json& group, int& nextId, float size, float height, Vec3 centre = Vec3(0.0f)) {
  json refs = json::array();
  auto walk = [&](auto&& self, json& o) -> void {
    if (o.contains("components"))
      for (auto& c : o["components"])
        if (c.value("type", "") == "MeshRenderer") {
          if (!o.contains("id")) o["id"] = nextId++;
          refs.push_back({{"ref", o["id"]}});
        }
    if (o.contains("children"))
      for (auto& ch : o["children"]) self(self, ch);
  };
  walk(walk, group);
  if (!group.contains("components")) group["components"] = json::array();
  group["components"].push_back({{"type", "LODGroup"},
                                 {"fields",
                                  {{"lods", {{{"screenRelativeTransitionHeight", height}, {"renderers", refs}}}},
                                   {"localReferencePoint", vec(centre)},
                                   {"size", size}}}});
}

}  // namespace worldgen::parts
