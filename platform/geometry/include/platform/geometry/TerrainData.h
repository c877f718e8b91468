#pragma once
// Terrain heights and where their grid lies in the world: drawn by the renderer, collided with by
// the physics.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/SceneObject.h"  // before Asset.h, whose inline Template code needs it
#include "platform/core/Asset.h"
#include "platform/core/Math.h"

namespace platform {
class Transform;
}

namespace platform::geometry {

// Heights on a square grid of `resolution` × `resolution` samples `cellSize` apart, from the
// terrain object's position along +x and +z; sample (x, z) is heights[z * resolution + x]. Each
// cell is split along its diagonal from (x + 1, z) to (x, z + 1), as drawn and as collided with.
//
// File (".terrain", little-endian): char[4] "TRHF", u32 version 1, u32 resolution, f32 cellSize,
// f32 minHeight, f32 heightStep, u32 byte count N, then N bytes of zlib-compressed u16 samples in
// the order above; height = minHeight + sample × heightStep.
class TerrainData : public Asset {
 public:
  int resolution = 0;
  float cellSize = 1.0f;
  std::vector<float> heights;

  float size() const { return resolution > 1 ? float(resolution - 1) * cellSize : 0.0f; }
  float at(int x, int z) const { return heights[std::size_t(z) * resolution + x]; }
  // Height at a point of the terrain's own frame on the drawn triangles; false outside the grid.
  bool sampleHeight(float x, float z, float& height) const;
  // Surface normal at a grid sample, from its neighbours.
  Vec3 normalAt(int x, int z) const;
  bool validate(std::string& error) const;
};

// Heights are quantised to `heightStep` metres in the file.
std::vector<std::uint8_t> encodeTerrainData(const TerrainData& data, float heightStep = 0.005f);
std::shared_ptr<TerrainData> decodeTerrainData(const std::uint8_t* bytes, std::size_t size, const std::string& name,
                                               std::string& error);

// Where a terrain's grid lies in the world: at its object's position, turned about y and scaled
// as the object is. A height field stays level, so a tilt about x or z is left out.
struct TerrainFrame {
  Vec3 origin{0.0f};
  Quat yaw{1, 0, 0, 0};
  Vec3 scale{1.0f};          // positive on every axis
  bool tilted = false;       // the object is turned about x or z (not used)
  bool mirrored = false;     // a negative scale (used as positive)
  bool valid = true;         // false for a zero or non-finite scale or pose
  Mat4 gridToWorld{1.0f};
  Mat4 worldToGrid{1.0f};

  static TerrainFrame of(const Transform& t);
  // The grid's x and z of a world point.
  Vec2 toGrid(const Vec3& world) const {
    Vec4 g = worldToGrid * Vec4(world, 1.0f);
    return {g.x, g.z};
  }
  // The warning for a frame that is not used as it stands, or empty.
  std::string problem(const std::string& who) const;
};

}  // namespace platform::geometry
