/*
 * Draws height field terrain as square chunks at several levels of detail and answers height
 * queries in world space. Enabled terrains sit in one shared list, which the static height query
 * searches. Chunk bounds, level errors and the material are built on first need, and each mesh
 * only when a level is first drawn or asked for. For each view, chunks outside the frustum are
 * dropped and the rest use the coarsest level whose error on screen stays within the allowance.
 * Both queries and drawing go through a cached frame that maps between grid and world, and give up
 * when it is invalid.
 */
#include "platform/render/Terrain.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "LiveList.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/Transform.h"
#include "platform/render/Camera.h"


namespace platform::render {

PLATFORM_REGISTER(Terrain);

namespace {
// The static is created on first use, so it exists however early a terrain registers.
LiveList<Terrain>& terrains() {
  static LiveList<Terrain> l;
  return l;
}

}  // namespace

// ---- component -----------------------------------------------------------------------------------

void Terrain::onEnable() { terrains().add(this); }
void Terrain::onDisable() { terrains().remove(this); }
// Also removes a terrain destroyed while still enabled, which would otherwise leave a dangling
// pointer in the list. After a normal disable this is a second removal.
Terrain::~Terrain() { terrains().remove(this); }
const std::vector<Terrain*>& Terrain::all() { return terrains().items; }

// Recomputed only when the transform's version changes. An invalid frame is still returned, with
// its problem logged once, so callers must check valid before using it.
const TerrainFrame& Terrain::frame() const {
  const Transform& t = transform();
  if (frameVersion_ != t.version()) {
    frameVersion_ = t.version();
    frame_ = TerrainFrame::of(t);
    if (std::string why = frame_.problem(sceneObject().path()); !why.empty() && !warned_) {
      warned_ = true;
      log::warning(why);
    }
  }
  return frame_;
}

// Looks up the height in grid space, then applies vertical scale and origin: a sample of 3 with
// scale 2 and origin 10 gives 16. Use height only when the result is true.
bool Terrain::sampleHeight(const Vec3& world, float& height) const {
  if (!terrainData) return false;
  const TerrainFrame& f = frame();
  if (!f.valid) return false;
  const Vec2 g = f.toGrid(world);
  if (!terrainData->sampleHeight(g.x, g.y, height)) return false;
  height = f.origin.y + height * f.scale.y;
  return true;
}

// Where terrains overlap, the first match in list order wins, not the highest.
bool Terrain::heightAt(const Vec3& world, float& height) {
  for (Terrain* t : all())
    if (t->isActiveAndEnabled() && t->sampleHeight(world, height)) return true;
  return false;
}

// Compares the data pointer only, so heights edited in place do not cause a rebuild here.
// builtOnce_ keeps rejected data, which leaves no chunks, from being built again on every call.
void Terrain::ensureBuilt() {
  if (builtFor_ != terrainData.get() || (terrainData && chunks_.empty() && !builtOnce_)) build();
}
int Terrain::chunkCount() {
  ensureBuilt();
  return static_cast<int>(chunks_.size());
}
int Terrain::levelCount() {
  ensureBuilt();
  return levels_;
}

// An index out of range gives 0, the same value as the exact level 0.
float Terrain::chunkError(int chunk, int level) {
  ensureBuilt();
  if (chunk < 0 || chunk >= chunkCount() || level < 0 || level >= levels_) return 0.0f;
  return chunks_[chunk].error[level];
}

// Clears the old chunks first, so missing or invalid data leaves nothing to draw. This also frees
// their meshes, ending any pointer chunkMesh handed out.
void Terrain::build() {
  chunks_.clear();
  levels_ = 0;
  builtFor_ = terrainData.get();
  builtOnce_ = true;  // bad data warns once, not every frame
  const TerrainData* d = terrainData.get();
  std::string error;
  if (!d) return;
  if (!d->validate(error)) {
    log::warning(sceneObject().name() + ": " + error);
    return;
  }
  // Rounds chunkCells down to a power of two so that each level's step divides a full chunk
  // evenly: 100 becomes 64, which gets four levels, while 4 gets three.
  int cells = 1;
  while (cells * 2 <= std::clamp(chunkCells, 1, 256)) cells *= 2;
  // Levels double the step until a chunk is one cell across, at most four levels.
  for (int s = 1; s <= cells && levels_ < 4; s *= 2) ++levels_;
  // Cells per side, one fewer than samples; n itself is still a valid sample index.
  const int n = d->resolution - 1;
  for (int z0 = 0; z0 < n; z0 += cells)
    for (int x0 = 0; x0 < n; x0 += cells) {
      Chunk c;
      c.x0 = x0, c.z0 = z0;
      c.cells = cells;  // a chunk at the far edge covers only what is left
      int xs = std::min(cells, n - x0), zs = std::min(cells, n - z0);
      float lo = 1e30f, hi = -1e30f;
      // Both ends are included because neighbouring chunks share their edge samples.
      for (int z = z0; z <= z0 + zs; ++z)
        for (int x = x0; x <= x0 + xs; ++x) lo = std::min(lo, d->at(x, z)), hi = std::max(hi, d->at(x, z));
      c.bounds = Bounds::fromMinMax(Vec3(x0 * d->cellSize, lo, z0 * d->cellSize),
                                    Vec3((x0 + xs) * d->cellSize, hi, (z0 + zs) * d->cellSize));
      // Error of each level: the finest samples against the coarse triangles over them.
      c.error.assign(levels_, 0.0f);
      // Level 0 keeps an error of 0, as it draws the samples themselves.
      for (int l = 1; l < levels_; ++l) {
        const int s = 1 << l;
        float e = 0.0f;
        for (int z = z0; z <= z0 + zs; ++z)
          for (int x = x0; x <= x0 + xs; ++x) {
            // Clamping to n - 1 gives the last sample a cell of its own and keeps the divisors
            // below above zero. With n = 64 and s = 4, x = 64 uses the cell from 63 to 64 with u =
            // 1.
            int cx = std::min(x0 + (x - x0) / s * s, n - 1), cz = std::min(z0 + (z - z0) / s * s, n - 1);
            int ex = std::min(cx + s, n), ez = std::min(cz + s, n);
            float u = float(x - cx) / float(ex - cx), v = float(z - cz) / float(ez - cz);
            float a = d->at(cx, cz), b = d->at(ex, cz), cc = d->at(cx, ez), dd = d->at(ex, ez);
            // Follows the two triangles buildMesh makes, split from b to cc. With dd = 4 and the
            // other corners 0, u = v = 0.75 gives 2, where bilinear blending would give 2.25.
            float h = u + v <= 1.0f ? a + (b - a) * u + (cc - a) * v
                                    : dd + (cc - dd) * (1.0f - u) + (b - dd) * (1.0f - v);
            e = std::max(e, std::abs(h - d->at(x, z)));
          }
        // Errors never shrink with level, so collectDraws can stop at the first level that is too
        // coarse, and the last entry is the largest.
        c.error[l] = std::max(e, c.error[l - 1]);
      }
      c.meshes.resize(levels_);
      chunks_.push_back(std::move(c));
    }
  // -1 marks a chunk that is not being drawn.
  lastLevels_.assign(chunks_.size(), -1);
  material_ = std::make_shared<TerrainMaterial>();
  material_->name = sceneObject().name() + " layers";
  material_->smoothness = 0.05f;
  material_->splatMap = splatMap;
  // The shader blends four layers, so further ones are ignored. The scale is repeats per unit: a
  // tile size of 4 gives 0.25, and the 0.01 floor avoids dividing by zero.
  for (int i = 0; i < 4 && i < static_cast<int>(layers.size()); ++i) {
    material_->layers[i] = layers[i].texture;
    material_->layerScale[i] = 1.0f / std::max(layers[i].tileSize, 0.01f);
  }
}

std::shared_ptr<Mesh> Terrain::buildMesh(const Chunk& c, int level) const {
  const TerrainData& d = *terrainData;
  const int n = d.resolution - 1, s = 1 << level;
  const int xs = std::min(c.cells, n - c.x0), zs = std::min(c.cells, n - c.z0);
  auto m = std::make_shared<Mesh>();
  m->name = sceneObject().name() + " chunk " + std::to_string(c.x0) + "," + std::to_string(c.z0) + " LOD" +
            std::to_string(level);
  // Sample columns of this level; the last one lands on the chunk's edge even when it is narrow.
  std::vector<int> cols, rows;
  // Stops short of the edge, which is then added exactly once: 10 cells at step 4 give offsets 0,
  // 4, 8 and 10.
  for (int x = 0; x < xs; x += s) cols.push_back(c.x0 + x);
  cols.push_back(c.x0 + xs);
  for (int z = 0; z < zs; z += s) rows.push_back(c.z0 + z);
  rows.push_back(c.z0 + zs);
  const int w = static_cast<int>(cols.size()), h = static_cast<int>(rows.size());
  const float size = std::max(d.size(), 1e-6f);
  auto addVertex = [&](int x, int z, float drop) {
    Vec3 p(float(x) * d.cellSize, d.at(x, z) - drop, float(z) * d.cellSize);
    m->vertices.push_back(p);
    m->normals.push_back(d.normalAt(x, z));
    // The shader reads v flipped (image rows are stored top first), so v runs against z here.
    m->uv.push_back(Vec2(p.x / size, 1.0f - p.z / size));
  };
  for (int z : rows)
    for (int x : cols) addVertex(x, z, 0.0f);
  std::vector<std::uint32_t> idx;
  auto at = [&](int i, int j) { return static_cast<std::uint32_t>(j * w + i); };
  for (int j = 0; j + 1 < h; ++j)
    for (int i = 0; i + 1 < w; ++i) {
      // Both triangles wind to face up and share the diagonal from b to cc that the error measure
      // in build assumes; change the two together.
      std::uint32_t a = at(i, j), b = at(i + 1, j), cc = at(i, j + 1), dd = at(i + 1, j + 1);
      idx.insert(idx.end(), {a, cc, b, b, cc, dd});
    }
  // Skirts hang from the edges so that a neighbour at another level shows no crack; they face
  // both ways because the edges run both ways round the chunk.
  const float drop = c.error.back() + 1.0f;
  // The drop comes from the coarsest level's error plus one, so it is the same at every level.
  // Lower vertices copy the edge's normal and uv, which makes the skirt shade like the ground
  // above it.
  auto skirt = [&](const std::vector<std::uint32_t>& edge) {
    for (std::size_t k = 0; k + 1 < edge.size(); ++k) {
      std::uint32_t top0 = edge[k], top1 = edge[k + 1];
      auto base = static_cast<std::uint32_t>(m->vertices.size());
      for (std::uint32_t t : {top0, top1}) {
        m->vertices.push_back(m->vertices[t] - Vec3(0, drop, 0));
        m->normals.push_back(m->normals[t]);
        m->uv.push_back(m->uv[t]);
      }
      idx.insert(idx.end(), {top0, top1, base, base, top1, base + 1, top0, base, top1, base, base + 1, top1});
    }
  };
  std::vector<std::uint32_t> e;
  for (int i = 0; i < w; ++i) e.push_back(at(i, 0));
  skirt(e), e.clear();
  for (int i = 0; i < w; ++i) e.push_back(at(i, h - 1));
  skirt(e), e.clear();
  for (int j = 0; j < h; ++j) e.push_back(at(0, j));
  skirt(e), e.clear();
  for (int j = 0; j < h; ++j) e.push_back(at(w - 1, j));
  skirt(e);
  m->setTriangles(std::move(idx), 0);
  m->recalculateBounds();
  return m;
}

// The chunk keeps ownership of the mesh, so the pointer lasts only until the next rebuild.
const Mesh* Terrain::chunkMesh(int chunk, int level) {
  ensureBuilt();
  if (chunk < 0 || chunk >= chunkCount() || level < 0 || level >= levels_) return nullptr;
  auto& m = chunks_[chunk].meshes[level];
  if (!m) m = buildMesh(chunks_[chunk], level);
  return m.get();
}

void Terrain::collectDraws(const Camera& cam, const Frustum& frustum, float lodBias, std::vector<DrawItem>& out,
                           int& culled) {
  ensureBuilt();
  if (chunks_.empty()) return;
  const TerrainFrame& f = frame();
  if (!f.valid) return;
  const Mat4& model = f.gridToWorld;
  const Vec3 eye = cam.transform().position(), fwd = cam.transform().forward();
  // Pixels per metre of height error at unit distance.
  const float lines = float(std::max(cam.pixelHeight(), 1));
  // With 1080 lines and a 60 degree field of view this is 540 / tan(30°), about 935 pixels.
  const float perMetre = cam.orthographic ? lines / std::max(2.0f * cam.orthographicSize, 1e-3f)
                                          : lines * 0.5f / std::tan(cam.fieldOfView * 0.5f * math::kDeg2Rad);
  // A larger bias demands finer levels: 2 halves the allowed error. Zero or less counts as 1.
  const float allowed = std::max(pixelError, 0.1f) / (lodBias > 0 ? lodBias : 1.0f);
  for (std::size_t i = 0; i < chunks_.size(); ++i) {
    Chunk& c = chunks_[i];
    Bounds wb = c.bounds.transformed(model);
    if (!frustum.intersects(wb)) {
      lastLevels_[i] = -1;
      ++culled;
      continue;
    }
    // The closest point of the box gives the worst case for error; an eye inside it gives distance
    // 0, raised to 1e-3 for the division.
    Vec3 nearest = glm::clamp(eye, wb.min(), wb.max());
    float dist = cam.orthographic ? 1.0f : std::max(glm::length(nearest - eye), 1e-3f);
    // At 935 pixels per metre and scale 1, an error of 0.5 at distance 200 covers about 2.3 pixels
    // and passes an allowance of 5; at 50 it covers 9.4 and the finer level stays.
    int level = 0;
    while (level + 1 < levels_ && c.error[level + 1] * f.scale.y * perMetre / dist <= allowed) ++level;
    lastLevels_[i] = level;
    if (!c.meshes[level]) c.meshes[level] = buildMesh(c, level);
    DrawItem item;
    // The item borrows the mesh and material, so it must be used before the terrain is rebuilt or
    // destroyed.
    item.mesh = c.meshes[level].get();
    item.material = material_.get();
    item.model = model;
    item.receiveShadows = receiveShadows;
    // Depth is measured along the view direction to the box's centre, unlike the nearest-point
    // distance used to choose the level.
    item.viewDepth = glm::dot(wb.center - eye, fwd);
    out.push_back(item);
  }
}

}  // namespace platform::render
