// The world scene's terrain meets its track bed: along the whole track, across the ballast, the
// ground lies just under the ballast's foot (never through it, never a gap below it) except where
// the track crosses the bridge, and the ground is there under every metre of track.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/Core.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Quality.h"
#include "platform/render/Renderer.h"
#include "platform/render/Screen.h"
#include "platform/render/Terrain.h"
#include "world/Spline.h"

using namespace platform;
using Varnock::Splines::Spline;

namespace {

TEST(WorldTerrain, MeetsTheTrackBedAlongTheWholeTrack) {
  EngineConfig config;
  config.contentDir = WORLD_CONTENT_DIR;
  config.playing = false;
  Engine engine(config);
  std::string error;
  ASSERT_TRUE(engine.loadSceneFile("scenes/world.json", error)) << error;
  auto splines = engine.findObjectsOfType<Spline>(true);
  ASSERT_GE(splines.size(), 10u);
  // Bridge decks and their abutments carry the track where the ground drops away.
  std::vector<render::Bounds> decks;
  for (auto* r : engine.findObjectsOfType<render::MeshRenderer>(true)) {
    render::Bounds b;
    if ((r->sceneObject().name() == "Deck" || r->sceneObject().name() == "Abutment") && r->worldBounds(b))
      decks.push_back(b);
  }
  ASSERT_FALSE(decks.empty());
  auto terrains = engine.findObjectsOfType<render::Terrain>(true);
  ASSERT_EQ(terrains.size(), 1u);
  render::Terrain& ground = *terrains.front();
  auto onDeck = [&](const Vec3& p) {
    for (auto& b : decks)
      if (p.x >= b.min().x && p.x <= b.max().x && p.z >= b.min().z && p.z <= b.max().z) return true;
    return false;
  };

  double length = 0;
  int samples = 0, bridged = 0, through = 0, gaps = 0, bare = 0;
  std::string firstFault;
  for (Spline* s : splines) {
    const float len = s->Length();
    length += len;
    const int n = std::max(2, int(len / 0.5f));
    for (int i = 0; i <= n; ++i) {
      float t = float(i) / n;
      Vec3 c = s->GetPoint(t), f = s->GetDirection(t);
      Vec3 side = math::normalized(glm::cross(Vec3(0, 1, 0), f));
      const bool bridge = onDeck(c);
      bridged += bridge;
      // Across the ballast, out to its foot 2.3 m each side.
      for (float l : {-2.3f, -2.0f, -1.6f, -0.8f, 0.0f, 0.8f, 1.6f, 2.0f, 2.3f}) {
        Vec3 p = c + side * l;
        float h;
        ++samples;
        auto fault = [&](const char* what) {
          if (firstFault.empty())
            firstFault = std::string(what) + " at " + s->sceneObject().name() + " t=" + std::to_string(t) +
                         " offset " + std::to_string(l) + ": ground " + std::to_string(h) + ", bed foot " +
                         std::to_string(p.y);
        };
        if (!ground.sampleHeight(p, h)) {
          h = NAN;
          ++bare, fault("no ground");
          continue;
        }
        if (h > p.y + 0.005f) ++through, fault("ground through the ballast");
        if (!bridge && h < p.y - 0.1f) ++gaps, fault("gap under the ballast");
      }
    }
  }
  EXPECT_GT(length, 3000.0);  // several kilometres
  EXPECT_GT(bridged, 100);    // the bridge is on the track
  EXPECT_EQ(bare, 0) << firstFault;
  EXPECT_EQ(through, 0) << firstFault;
  EXPECT_EQ(gaps, 0) << firstFault;
  RecordProperty("samples", samples);
}

}  // namespace

namespace {

using namespace platform::render;

// Triangles and draws from the scene's own camera at every quality level, within what a
// mid-range phone draws at 60 frames per second (300 000 triangles, 300 draws at the highest).
TEST(WorldTerrain, DefaultViewStaysWithinThePhoneBudgetAtEveryQualityLevel) {
  EngineConfig config;
  config.contentDir = WORLD_CONTENT_DIR;
  Engine engine(config);
  RenderSystem renderer(std::make_unique<NullBackend>());
  physics::PhysicsSystem physics;
  engine.addSystem(&renderer);
  engine.addSystem(&physics);
  Screen::setSize(1280, 720);
  std::string error;
  ASSERT_TRUE(engine.loadSceneFile("scenes/world.json", error)) << error;
  engine.frame(0.02f);
  Camera* cam = Camera::main();
  ASSERT_TRUE(cam);
  const int levels = static_cast<int>(QualitySettings::presets().size());
  for (int q = 0; q < levels; ++q) {
    QualitySettings::setLevel(q);
    RenderPass pass;
    renderer.buildPass(*cam, pass);
    long triangles = 0, terrainTriangles = 0;
    for (auto* list : {&pass.opaque, &pass.transparent})
      for (const DrawItem& d : *list) {
        long n = static_cast<long>(d.mesh->triangles(d.subMesh).size() / 3);
        triangles += n;
        if (dynamic_cast<const TerrainMaterial*>(d.material)) terrainTriangles += n;
      }
    long casters = 0;
    for (const DrawItem& d : pass.shadowCasters) casters += static_cast<long>(d.mesh->triangles(d.subMesh).size() / 3);
    const auto draws = pass.opaque.size() + pass.transparent.size();
    std::printf("%-10s draws %4zu  triangles %7ld (terrain %7ld)  shadow draws %4zu triangles %7ld\n",
                QualitySettings::presets()[q].name.c_str(), draws, triangles, terrainTriangles,
                pass.shadowCasters.size(), casters);
    EXPECT_LT(draws, 300u) << QualitySettings::presets()[q].name;
    EXPECT_LT(triangles, 300000) << QualitySettings::presets()[q].name;
  }
  engine.removeSystem(&physics);
  engine.removeSystem(&renderer);
}

}  // namespace
