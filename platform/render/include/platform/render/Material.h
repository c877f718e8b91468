#pragma once
// Surface of a mesh: base colour and texture, optional normal map, a simple specular, emission
// and transparency. Loaded from JSON content files:
//   {"color": [r, g, b, a], "texture": "textures/x.png", "normalMap": "textures/n.png",
//    "metallic": 0, "smoothness": 0.3, "emission": [r, g, b], "transparent": false,
//    "doubleSided": false, "unlit": false, "tiling": [1, 1]}
// Every key is optional. A texture that cannot be read draws the colour (with a warning).
#include <memory>
#include <string>

#include "platform/core/SceneObject.h"  // before Asset.h, whose inline Template code needs it
#include "platform/core/Asset.h"
#include "platform/core/Math.h"
#include "platform/render/Texture.h"

namespace platform::render {

class Material : public Asset {
 public:
  std::string name;
  Vec4 color{1.0f};
  std::shared_ptr<Texture> texture;
  std::shared_ptr<Texture> normalMap;
  float metallic = 0.0f;
  float smoothness = 0.3f;  // 0 matte … 1 glossy; sets the specular highlight
  Vec3 emission{0.0f};
  bool transparent = false;  // alpha blends, drawn after opaque surfaces, far to near
  bool doubleSided = false;
  bool unlit = false;        // colour × texture only (minimap and indicator meshes)
  Vec2 tiling{1.0f};

  // The material used where a renderer has none: plain light grey.
  static std::shared_ptr<Material> defaultMaterial();
};

// Reads a material file (path relative to the content folder); null with `error` on bad JSON.
std::shared_ptr<Material> loadMaterial(const std::string& path, std::string& error);

}  // namespace platform::render
