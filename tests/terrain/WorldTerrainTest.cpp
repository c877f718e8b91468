// The game scene's terrain meets its track bed: along the whole track and every branch of the yard,
// across the ballast, the ground lies just under the ballast's foot (never through it, never a gap
// below it) except where the track crosses the bridge, and the ground is there under every metre of
// track. The town stands on its ground, and the default view keeps within a phone's budget.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <unistd.h>


#include "platform/core/Core.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/render/Camera.h"
#include "platform/render/LODGroup.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Quality.h"
#include "platform/render/Renderer.h"
#include "platform/render/Screen.h"
#include "platform/render/Terrain.h"
#include "world/Spline.h"

using namespace platform;
using Varnock::Splines::Spline;

namespace {

// The game scene as stored, loaded without playing it.
struct WorldTerrain : ::testing::Test {
  static EngineConfig stillConfig() {
    EngineConfig config;
    config.contentDir = WORLD_CONTENT_DIR;
    config.playing = false;
    return config;
  }
  Engine engine{stillConfig()};
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(engine.loadSceneFile("scenes/game.json", error)) << error;
  }
};

TEST_F(WorldTerrain, MeetsTheTrackBedAlongTheWholeTrack) {
  auto splines = engine.findObjectsOfType<Spline>(true);
  ASSERT_GE(splines.size(), 10u);
  for (const char* branch : {"Passing loop", "Siding 1", "Siding 2"}) {
    SceneObject* o = engine.find(branch);
    EXPECT_TRUE(o && o->getComponent<Spline>()) << branch;
  }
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

// Every building, street, pavement and park of the town rests on the ground: its foot neither
// floats above the terrain nor sinks more than 10 cm into it.
TEST_F(WorldTerrain, TheTownStandsOnItsGround) {
  SceneObject* town = engine.find("Town");
  ASSERT_NE(town, nullptr);
  auto terrains = engine.findObjectsOfType<render::Terrain>(true);
  ASSERT_EQ(terrains.size(), 1u);
  int pieces = 0, floating = 0, buried = 0;
  std::string firstFault;
  const float base = town->transform().position().y;
  for (SceneObject* group : {town->findChild("Streets"), town->findChild("Blocks")}) {
    ASSERT_NE(group, nullptr);
    for (auto* r : group->getComponentsInChildren<render::MeshRenderer>(true)) {
      render::Bounds b;
      // What stands on the ground: pieces whose foot is at the town's base, larger than a post.
      if (!r->worldBounds(b) || b.min().y > base + 0.05f || b.size().x * b.size().z < 1.0f) continue;
      ++pieces;
      const Vec3 lo = b.min(), hi = b.max();
      for (Vec3 p : {Vec3(lo.x, 0, lo.z), Vec3(hi.x, 0, lo.z), Vec3(lo.x, 0, hi.z), Vec3(hi.x, 0, hi.z), b.center}) {
        float h;
        if (!terrains.front()->sampleHeight(p, h)) continue;
        const bool up = lo.y > h + 0.01f, down = lo.y < h - 0.1f;
        floating += up, buried += down;
        if ((up || down) && firstFault.empty())
          firstFault = r->sceneObject().path() + ": foot " + std::to_string(lo.y) + ", ground " + std::to_string(h);
      }
    }
  }
  EXPECT_GT(pieces, 50);
  EXPECT_EQ(floating, 0) << firstFault;
  EXPECT_EQ(buried, 0) << firstFault;
}

// Nothing but the track and the buffer stops stands within the trains' reach: no sign post,
// platform, shelter, building or bridge part comes within 1.7 m of any track's centre line
// between the ballast and 5 m above the rails' bed.
TEST_F(WorldTerrain, TheLineIsClearOfStructures) {
  std::vector<Vec3> line;
  for (Spline* s : engine.findObjectsOfType<Spline>())
    for (int i = 0, n = std::max(2, int(s->Length())); i <= n; ++i) line.push_back(s->GetPoint(float(i) / n));
  ASSERT_GT(line.size(), 4000u);
  auto under = [](const SceneObject& o, const char* root) {
    for (const SceneObject* p = &o; p; p = p->parent())
      if (p->name() == root) return true;
    return false;
  };
  // The turnouts are track too: their beds and rails lie under the trains.
  auto underTurnout = [](const SceneObject& o) {
    for (const SceneObject* p = &o; p; p = p->parent())
      if (p->name().size() > 8 && p->name().compare(p->name().size() - 8, 8, " turnout") == 0) return true;
    return false;
  };
  int checked = 0, fouls = 0;
  std::string first;
  for (auto* r : engine.findObjectsOfType<render::MeshRenderer>()) {
    const SceneObject& o = r->sceneObject();
    // The track itself, the ground, the groves (planted clear of the beds, one mesh per 256 m),
    // the buffer stops that end the sidings, the turntable (its bridge and pit are track), the
    // local line's train with the passengers riding in it, and the loop line's train.
    if (under(o, "Railway") || under(o, "Terrain") || under(o, "Vegetation") || under(o, "River") || underTurnout(o) ||
        o.name().rfind("Buffer", 0) == 0 || under(o, "Turntable") || under(o, "Local train") ||
        under(o, "Local coach 1") || under(o, "Local coach 2") || under(o, "Loop line train") || (o.parent() && o.parent()->compareTag("Passenger")))
      continue;
    render::Bounds b;
    auto* filter = o.getComponent<render::MeshFilter>();
    if (!r->worldBounds(b) || !filter || !filter->mesh) continue;
    ++checked;
    // The mesh's own box, turned with the object (decks follow the grade, signs the track).
    const Transform& t = o.transform();
    const Quat turn = t.rotation(), back = glm::inverse(turn);
    const Vec3 scale = t.lossyScale();
    const Vec3 centre = filter->mesh->bounds.center * scale, half = filter->mesh->bounds.extents * glm::abs(scale);
    auto fouls_at = [&](const Vec3& p) {
      for (float h = 0.3f; h <= 5.0f; h += 0.1f) {
        const Vec3 q = back * (p + Vec3(0, h, 0) - t.position());
        const Vec3 d = turn * (q - glm::clamp(q, centre - half, centre + half));
        if (std::abs(d.y) < 0.02f && d.x * d.x + d.z * d.z < 1.7f * 1.7f) return true;
      }
      return false;
    };
    const Vec3 lo = b.min(), hi = b.max();
    for (const Vec3& p : line) {
      if (hi.y < p.y + 0.3f || lo.y > p.y + 5.0f) continue;
      const float dx = std::max({lo.x - p.x, 0.0f, p.x - hi.x}), dz = std::max({lo.z - p.z, 0.0f, p.z - hi.z});
      if (dx * dx + dz * dz < 1.7f * 1.7f && fouls_at(p)) {
        if (first.empty())
          first = o.path() + " at " + std::to_string(p.x) + ", " + std::to_string(p.z);
        ++fouls;
        break;
      }
    }
  }
  EXPECT_GT(checked, 100);
  EXPECT_EQ(fouls, 0) << first;
}

// At each switch the turnout alone draws the track: no vertex of the main line's or the branch's
// own visible track lies over the turnout's bed (between its ends), and the main line's own track
// reaches both ends of the bed, so there is no gap either.
TEST_F(WorldTerrain, TurnoutsAloneDrawTheTrackAtTheSwitches) {
  auto underRailway = [](const SceneObject& o) {
    for (const SceneObject* p = &o; p; p = p->parent())
      if (p->name() == "Railway") return true;
    return false;
  };
  // The track the main camera draws: not the map's strips (layer 12) or the indicators (13).
  std::vector<std::pair<const Transform*, const render::Mesh*>> track;
  for (auto* r : engine.findObjectsOfType<render::MeshRenderer>()) {
    const SceneObject& o = r->sceneObject();
    auto* f = o.getComponent<render::MeshFilter>();
    if (underRailway(o) && o.layer() != 12 && o.layer() != 13 && f && f->mesh) track.push_back({&o.transform(), f->mesh.get()});
  }
  ASSERT_GT(track.size(), 30u);
  int turnouts = 0;
  for (auto* group : engine.findObjectsOfType<render::LODGroup>()) {
    const SceneObject& t = group->sceneObject();
    if (t.name().size() < 8 || t.name().compare(t.name().size() - 8, 8, " turnout") != 0) continue;
    SCOPED_TRACE(t.name());
    ++turnouts;
    SceneObject* bed = t.findChild("Track LOD0");
    auto* f = bed ? bed->getComponent<render::MeshFilter>() : nullptr;
    ASSERT_TRUE(f && f->mesh);
    // The turnout's frame: points at the origin, the main line along +z; its bed overlaps the
    // tracks' own by 0.3 m at each end, and a branch's cut end leans by up to half a metre.
    const render::Bounds b = f->mesh->bounds;
    const float z0 = b.min().z + 0.3f, z1 = b.max().z - 0.3f;
    const Mat4 toTurnout = t.transform().worldToLocal();
    int inside = 0, nearPoints = 0, nearFrogEnd = 0;
    for (auto [xf, mesh] : track) {
      const Mat4 m = toTurnout * xf->localToWorld();
      for (const Vec3& v : mesh->vertices) {
        const Vec3 q = Vec3(m * Vec4(v, 1.0f));
        if (q.x < b.min().x || q.x > b.max().x || q.y < b.min().y - 0.5f || q.y > b.max().y + 0.5f) continue;
        if (q.z > z0 + 0.8f && q.z < z1 - 0.8f) ++inside;
        if (std::abs(q.x) < 1.0f && std::abs(q.z - z0) < 1.2f) ++nearPoints;
        if (std::abs(q.x) < 1.0f && std::abs(q.z - z1) < 1.2f) ++nearFrogEnd;
      }
    }
    EXPECT_EQ(inside, 0) << "visible track of its own under the turnout";
    EXPECT_GT(nearPoints, 0) << "a gap before the points";
    EXPECT_GT(nearFrogEnd, 0) << "a gap past the frog";
  }
  EXPECT_EQ(turnouts, 5);  // the yard's four and the turntable's
}

}  // namespace

namespace {

using namespace platform::render;

// Triangles and draws from the game's default camera (the chase rig behind the free-build train at
// the platform) at every quality level, within what a mid-range phone draws at 60 frames per second
// (300 000 triangles, 300 draws at the highest).
TEST(GameSceneBudget, DefaultViewStaysWithinThePhoneBudgetAtEveryQualityLevel) {
  const std::string prefs = (std::filesystem::temp_directory_path() / ("budget_prefs_" + std::to_string(::getpid()) + ".json")).string();
  Prefs::open(prefs);
  Prefs::setString("GAME-MODE", "FREEBUILD");  // the game scene starts in free build
  EngineConfig config;
  config.contentDir = WORLD_CONTENT_DIR;
  Engine engine(config);
  RenderSystem renderer(std::make_unique<NullBackend>());
  physics::PhysicsSystem physics;
  engine.addSystem(&renderer);
  engine.addSystem(&physics);
  Screen::setSize(1280, 720);
  std::string error;
  ASSERT_TRUE(engine.loadSceneNow(1, error)) << error;
  for (int f = 0; f < 90; ++f) engine.frame(1.0f / 60);  // the camera settles behind the train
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
  engine.loadSceneDocument(json{{"objects", json::array()}}, "empty", error);
  engine.removeSystem(&physics);
  engine.removeSystem(&renderer);
  std::filesystem::remove(prefs);
}

}  // namespace
