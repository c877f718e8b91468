#pragma once
// Terrain: a height field drawn in square chunks, each at the level of detail whose height error
// stays under a few pixels, its surface blended from up to four texture layers by a splat map.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"  // before Asset.h, whose inline Template code needs it
#include "platform/core/Asset.h"
#include "platform/render/Backend.h"
#include "platform/render/Frustum.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/geometry/TerrainData.h"

namespace platform::render {

using geometry::decodeTerrainData;
using geometry::encodeTerrainData;
using geometry::TerrainData;
using geometry::TerrainFrame;


struct TerrainLayer {
  std::shared_ptr<Texture> texture;
  float tileSize = 8.0f;  // metres covered by one repeat of the texture

  template <class B> static void describe(B& b) {
    b.field("texture", &TerrainLayer::texture).field("tileSize", &TerrainLayer::tileSize);
  }
};

// The material of terrain chunks: the lit shader weights layer i by channel i (r, g, b, a) of the
// splat map, which spans the whole terrain, and tiles each layer by world position.
class TerrainMaterial final : public Material {
 public:
  std::shared_ptr<Texture> splatMap;
  std::array<std::shared_ptr<Texture>, 4> layers;
  Vec4 layerScale{1.0f};  // 1 / tile size of each layer
};

class Camera;

class Terrain : public Component {
 public:
  std::shared_ptr<TerrainData> terrainData;
  std::shared_ptr<Texture> splatMap;
  std::vector<TerrainLayer> layers;  // up to four
  int chunkCells = 64;               // cells along a chunk's side (a power of two)
  float pixelError = 3.0f;           // largest height error of a coarser level, in screen pixels
  bool receiveShadows = true;

  // Height of the terrain under a world point (the grid's corner sits at the object's position,
  // turned and scaled with it); false outside the terrain or without data.
  bool sampleHeight(const Vec3& world, float& height) const;
  // The grid's frame now; the first frame that is tilted or mirrored warns once.
  const TerrainFrame& frame() const;
  // The first enabled terrain under the point answers.
  static bool heightAt(const Vec3& world, float& height);
  static const std::vector<Terrain*>& all();

  // Adds the chunks the camera sees, each at its level of detail, to `out`; counts the others.
  void collectDraws(const Camera& camera, const Frustum& frustum, float lodBias, std::vector<DrawItem>& out,
                    int& culled);
  // Adds the chunks whose world bounds pass `wanted` to the sun's shadow casters, each at the
  // coarsest level whose height error stays under `maxError` metres, lowered by that error so a
  // coarse caster never shadows the finer surface drawn over it.
  template <class Wanted> void collectShadowCasters(float maxError, Wanted&& wanted, std::vector<DrawItem>& out);
  // Level of detail of chunk i at the last collect (0 finest, −1 culled) and the levels' steps.
  const std::vector<int>& lastLevels() const { return lastLevels_; }
  // Chunks and their levels are laid out on first use (and again when the data changes).
  int chunkCount();
  int levelCount();
  float chunkError(int chunk, int level);
  // The mesh of chunk i at level l, built on first use.
  const Mesh* chunkMesh(int chunk, int level);

  void onEnable() override;
  void onDisable() override;
  ~Terrain() override;

  template <class B> static void describe(B& b) {
    b.field("terrainData", &Terrain::terrainData)
        .field("splatMap", &Terrain::splatMap)
        .field("layers", &Terrain::layers)
        .field("chunkCells", &Terrain::chunkCells)
        .field("pixelError", &Terrain::pixelError)
        .field("receiveShadows", &Terrain::receiveShadows);
  }

 private:
  struct Chunk {
    int x0 = 0, z0 = 0, cells = 0;  // first sample and cells along each side
    Bounds bounds;                  // terrain frame
    std::vector<float> error;       // per level: largest height difference to the full grid
    std::vector<std::shared_ptr<Mesh>> meshes;
  };
  void build();
  void ensureBuilt();
  std::shared_ptr<Mesh> buildMesh(const Chunk& c, int level) const;
  std::vector<Chunk> chunks_;
  std::vector<int> lastLevels_;
  int levels_ = 0;
  const TerrainData* builtFor_ = nullptr;
  bool builtOnce_ = false;
  std::shared_ptr<TerrainMaterial> material_;
  mutable TerrainFrame frame_;
  mutable std::uint64_t frameVersion_ = 0;
  mutable bool warned_ = false;
};

template <class Wanted> void Terrain::collectShadowCasters(float maxError, Wanted&& wanted, std::vector<DrawItem>& out) {
  ensureBuilt();
  const TerrainFrame& f = frame();
  if (chunks_.empty() || !f.valid) return;
  for (std::size_t i = 0; i < chunks_.size(); ++i) {
    Chunk& c = chunks_[i];
    Bounds wb = c.bounds.transformed(f.gridToWorld);
    if (!wanted(wb)) continue;
    int level = 0;
    while (level + 1 < levels_ && c.error[level + 1] * f.scale.y <= maxError) ++level;
    if (!c.meshes[level]) c.meshes[level] = buildMesh(c, level);
    DrawItem item;
    item.mesh = c.meshes[level].get();
    item.material = material_.get();
    item.model = f.gridToWorld * glm::translate(Mat4(1.0f), Vec3(0.0f, -c.error[level], 0.0f));
    out.push_back(item);
  }
}

}  // namespace platform::render
