// Terrain: height queries on the drawn triangles, the height file, chunk levels of detail and
// culling in the render pass, and the collider that answers rays on the same triangles.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/Core.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/TerrainCollider.h"
#include "platform/render/Camera.h"
#include "platform/render/Renderer.h"
#include "platform/render/Screen.h"
#include "platform/render/Terrain.h"

using namespace platform;
using namespace platform::render;

namespace {

// A grid whose every cell is a non-planar quad, so the diagonal matters.
std::shared_ptr<TerrainData> bumpy(int res = 9, float cell = 2.0f) {
  auto d = std::make_shared<TerrainData>();
  d->resolution = res;
  d->cellSize = cell;
  d->heights.resize(res * res);
  for (int z = 0; z < res; ++z)
    for (int x = 0; x < res; ++x) d->heights[z * res + x] = ((x + z) % 2 ? 1.0f : 0.0f) + 0.25f * x;
  return d;
}

TEST(TerrainData, HeightsLieOnTheTrianglesSplitFromXPlusOneToZPlusOne) {
  auto d = bumpy();
  struct Case {
    float x, z, want;
  } cases[] = {
      {0, 0, 0.0f},         // sample (0, 0)
      {2, 0, 1.25f},        // sample (1, 0)
      {0, 2, 1.0f},         // sample (0, 1)
      {2, 2, 0.25f},        // sample (1, 1)
      {1, 1, 1.125f},       // on the diagonal: halfway from (1, 0) to (0, 1)
      {0.5f, 0.5f, 0.5625f},  // first triangle: a + (b − a)·u + (c − a)·v
      {1.5f, 1.5f, 0.6875f},  // second triangle: d + (c − d)·(1 − u) + (b − d)·(1 − v)
      {16, 16, 2.0f},       // far corner
  };
  for (auto& c : cases) {
    float h = -99;
    ASSERT_TRUE(d->sampleHeight(c.x, c.z, h)) << c.x << "," << c.z;
    EXPECT_NEAR(h, c.want, 1e-5f) << c.x << "," << c.z;
  }
  float h;
  for (Vec2 p : {Vec2(-0.01f, 1), Vec2(1, 16.01f), Vec2(NAN, 1)}) EXPECT_FALSE(d->sampleHeight(p.x, p.y, h));
}

TEST(TerrainData, FileKeepsHeightsToItsStepAndRejectsDamage) {
  auto d = bumpy(17, 3.0f);
  d->heights[5] = -12.3456f;
  auto bytes = encodeTerrainData(*d, 0.005f);
  std::string error;
  auto back = decodeTerrainData(bytes.data(), bytes.size(), "t.terrain", error);
  ASSERT_TRUE(back) << error;
  EXPECT_EQ(back->resolution, 17);
  EXPECT_FLOAT_EQ(back->cellSize, 3.0f);
  for (size_t i = 0; i < d->heights.size(); ++i) EXPECT_NEAR(back->heights[i], d->heights[i], 0.0026f);

  struct Bad {
    const char* what;
    std::vector<std::uint8_t> bytes;
  };
  auto truncated = bytes;
  truncated.resize(bytes.size() - 10);
  auto badMagic = bytes;
  badMagic[0] = 'X';
  auto badVersion = bytes;
  badVersion[4] = 7;
  auto damaged = bytes;
  for (size_t i = 28; i < damaged.size(); ++i) damaged[i] ^= 0x5a;
  for (auto& b : std::vector<Bad>{{"truncated", truncated}, {"not a terrain file", badMagic},
                                  {"unknown version", badVersion}, {"damaged", damaged}}) {
    error.clear();
    EXPECT_FALSE(decodeTerrainData(b.bytes.data(), b.bytes.size(), "t.terrain", error)) << b.what;
    EXPECT_NE(error.find("t.terrain"), std::string::npos) << error;
  }
}

struct TerrainScene : ::testing::Test {
  Engine engine;
  RenderSystem renderer{std::make_unique<NullBackend>()};
  physics::PhysicsSystem physics;
  TerrainScene() {
    engine.addSystem(&renderer);
    engine.addSystem(&physics);
    Screen::setSize(640, 480);
  }
  ~TerrainScene() override {
    engine.removeSystem(&physics);
    engine.removeSystem(&renderer);
  }
  Terrain* terrain(std::shared_ptr<TerrainData> d, Vec3 at) {
    SceneObject* o = engine.createObject("Ground");
    o->transform().setPosition(at);
    auto* t = o->addComponent<Terrain>();
    t->terrainData = d;
    t->chunkCells = 8;
    o->addComponent<physics::TerrainCollider>()->terrainData = d;
    return t;
  }
  Camera* camera(Vec3 at, Vec3 lookAt) {
    SceneObject* o = engine.createObject("Camera");
    o->transform().setPosition(at);
    o->transform().lookAt(lookAt);
    return o->addComponent<Camera>();
  }
};

// The height query, the drawn chunks and the collider's rays agree wherever the object is put,
// turned about y and scaled; a tilt is left out by all three and warned about once.
TEST_F(TerrainScene, QueriesDrawnMeshesAndRaysAgreeInTheObjectsFrame) {
  struct Case {
    const char* what;
    Vec3 position, euler, scale;
    bool warns;
  } cases[] = {
      {"moved", {-10, 5, 20}, {0, 0, 0}, {1, 1, 1}, false},
      {"turned and scaled", {30, -2, 7}, {0, 35, 0}, {2, 1.5f, 0.5f}, false},
      {"tilted", {0, 1, 0}, {10, 120, 0}, {1, 1, 1}, true},
  };
  auto d = bumpy(17, 2.0f);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    log::Capture logs;
    Terrain* t = terrain(d, c.position);
    t->transform().setEulerAngles(c.euler);
    t->transform().setLocalScale(c.scale);
    Camera* cam = camera(c.position + Vec3(0, 60, -40), c.position);
    cam->farClipPlane = 500;
    RenderPass pass;
    renderer.buildPass(*cam, pass);
    ASSERT_FALSE(pass.opaque.empty());
    const Quat yaw = glm::angleAxis(glm::radians(c.euler.y), Vec3(0, 1, 0));
    // Points of the grid's own frame, carried into the world by position, yaw and scale.
    for (Vec2 g : {Vec2(0.5f, 0.5f), Vec2(1.5f, 1.5f), Vec2(10.3f, 20.9f), Vec2(31.9f, 31.9f)}) {
      float local = 0;
      ASSERT_TRUE(d->sampleHeight(g.x, g.y, local));
      Vec3 world = c.position + yaw * (Vec3(g.x, local, g.y) * c.scale);
      float h = 0;
      ASSERT_TRUE(Terrain::heightAt(world, h)) << g.x << "," << g.y;
      EXPECT_NEAR(h, world.y, 1e-3f) << g.x << "," << g.y;
      physics::RaycastHit hit;
      ASSERT_TRUE(physics.raycast(Vec3(world.x, 80, world.z), Vec3(0, -1, 0), 200, hit)) << g.x << "," << g.y;
      EXPECT_NEAR(hit.point.y, h, 3e-3f) << g.x << "," << g.y;
      EXPECT_EQ(hit.collider->sceneObject().name(), "Ground");
    }
    // Just outside the grid's first column nothing answers.
    float h;
    EXPECT_FALSE(Terrain::heightAt(c.position + yaw * (Vec3(-0.2f, 0, 5) * c.scale), h));
    // Every drawn vertex lands on the queried surface (or on a skirt below it).
    for (const DrawItem& item : pass.opaque)
      for (const Vec3& v : item.mesh->vertices) {
        Vec3 w = Vec3(item.model * Vec4(v, 1.0f));
        float want;
        if (!Terrain::heightAt(w, want)) continue;
        EXPECT_TRUE(std::abs(w.y - want) < 2e-3f || w.y < want - 0.5f) << w.x << "," << w.z;
      }
    int warnings = 0;
    for (auto& e : logs.entries()) warnings += e.text.find("only its turn about y") != std::string::npos;
    EXPECT_EQ(warnings, c.warns ? 1 : 0);
    engine.destroyImmediate(&t->sceneObject());
    engine.destroyImmediate(&cam->sceneObject());
  }
}

TEST_F(TerrainScene, FinestChunkMeshesCarryTheGridsVertices) {
  auto d = bumpy(17, 2.0f);
  Terrain* t = terrain(d, Vec3(0.0f));
  for (int c = 0; c < t->chunkCount(); ++c) {
    const Mesh* m = t->chunkMesh(c, 0);
    ASSERT_TRUE(m);
    for (auto& v : m->vertices) {
      float want;
      if (!d->sampleHeight(v.x, v.z, want)) continue;
      EXPECT_TRUE(std::abs(v.y - want) < 1e-4f || v.y < want - 0.5f);  // on the grid, or a skirt below it
    }
  }
}

TEST_F(TerrainScene, ChunksCoarsenWithDistanceUnlessTheirErrorShows) {
  // 64 cells of 4 m: a flat plain with one narrow trench in the chunk at the far corner.
  auto d = std::make_shared<TerrainData>();
  d->resolution = 65;
  d->cellSize = 4.0f;
  d->heights.assign(65 * 65, 0.0f);
  for (int z = 56; z < 65; ++z) d->heights[z * 65 + 61] = -3.0f;
  Terrain* t = terrain(d, Vec3(0.0f));
  ASSERT_EQ(t->chunkCount(), 64);
  ASSERT_EQ(t->levelCount(), 4);
  EXPECT_FLOAT_EQ(t->chunkError(0, 3), 0.0f);
  EXPECT_GT(t->chunkError(63, 1), 2.9f);
  Camera* cam = camera(Vec3(16, 40, -60), Vec3(128, 0, 128));
  cam->farClipPlane = 2000;
  engine.frame(0.02f);
  const auto& lv = t->lastLevels();
  EXPECT_EQ(lv[0], 3);   // flat: coarsest even near the camera
  EXPECT_EQ(lv[63], 0);  // the trench would vanish at any coarser level from there
  EXPECT_GT(renderer.stats().draws, 0);

  // Looking away, every chunk is culled and nothing is drawn.
  cam->transform().lookAt(Vec3(16, 40, -200));
  engine.frame(0.02f);
  for (int l : t->lastLevels()) EXPECT_EQ(l, -1);
  EXPECT_EQ(renderer.stats().draws, 0);
}

TEST_F(TerrainScene, PassCarriesTheLayersInTheTerrainMaterial) {
  auto d = bumpy(17, 2.0f);
  Terrain* t = terrain(d, Vec3(0.0f));
  auto grass = std::make_shared<Texture>(2, 2), rock = std::make_shared<Texture>(2, 2);
  t->splatMap = std::make_shared<Texture>(4, 4);
  t->layers = {{grass, 4.0f}, {rock, 0.5f}};
  Camera* cam = camera(Vec3(16, 30, -20), Vec3(16, 0, 16));
  RenderPass pass;
  renderer.buildPass(*cam, pass);
  ASSERT_FALSE(pass.opaque.empty());
  auto* m = dynamic_cast<const TerrainMaterial*>(pass.opaque.front().material);
  ASSERT_TRUE(m);
  EXPECT_EQ(m->splatMap, t->splatMap);
  EXPECT_EQ(m->layers[0], grass);
  EXPECT_EQ(m->layers[1], rock);
  EXPECT_FALSE(m->layers[2]);
  EXPECT_FLOAT_EQ(m->layerScale.x, 0.25f);
  EXPECT_FLOAT_EQ(m->layerScale.y, 2.0f);
}

TEST_F(TerrainScene, BadHeightsWarnAndDrawNothing) {
  auto d = std::make_shared<TerrainData>();
  d->resolution = 4;
  d->heights = {1, 2, 3};  // too few
  Terrain* t = terrain(d, Vec3(0.0f));
  camera(Vec3(0, 10, -10), Vec3(0.0f));
  engine.frame(0.02f);
  EXPECT_EQ(t->chunkCount(), 0);
  EXPECT_EQ(renderer.stats().draws, 0);
  physics::RaycastHit hit;
  EXPECT_FALSE(physics.raycast(Vec3(1, 10, 1), Vec3(0, -1, 0), 100, hit));
}

}  // namespace
