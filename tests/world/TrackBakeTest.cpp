// The track baker: stable output, errors that name the scene and the object, and a baked scene
// that loads with its meshes and generates nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "TrackBaker.h"
#include "platform/core/Engine.h"
#include "platform/render/Camera.h"
#include "platform/render/LODGroup.h"
#include "platform/render/MeshRenderer.h"
#include "world/SplineMeshRenderer.h"

namespace fs = std::filesystem;
using namespace platform;

namespace {

// Opened in binary so that the bytes compare exactly, with no newline translation. A file that
// can't be opened reads as an empty string.
std::string readText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A private content folder with the track profile, its base meshes and the demo scene.
class TrackBake : public ::testing::Test {
 protected:
  // The process id and the test's own name go into the path, so tests run side by side in separate
  // processes don't write into each other's folder.
  fs::path dir = fs::temp_directory_path() / ("track_bake_" + std::to_string(::getpid()) + "_" +
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
  void SetUp() override {
    // Clears what an interrupted run may have left under the same name; copy_file below fails if
    // its target already exists.
    fs::remove_all(dir);
    fs::create_directories(dir / "scenes");
    fs::copy(fs::path(TRACK_CONTENT_DIR) / "track", dir / "track", fs::copy_options::recursive);
    fs::copy_file(fs::path(TRACK_CONTENT_DIR) / "scenes" / "track_demo.json", dir / "scenes" / "track_demo.json");
    // Not baked yet: an open curve with a grade, whose caps come from a template.
    std::ofstream(dir / "scenes" / "small.json") << R"({"objects": [{"name": "World", "children": [
      {"name": "Spur", "position": [10, 0, 5], "components": [
        {"type": "Spline", "fields": {"_controlPointsPositions":
          [[0,0,0],[0,0,10],[5,0.5,20],[15,1,25]]}},
        {"type": "SplineMeshRenderer", "fields": {"_meshGenerationProfile": "track/track_profile.json"}}]},
      {"name": "Buffer", "active": false}]}]})";
  }
  void TearDown() override { fs::remove_all(dir); }

  // Maps each file's path relative to dir to its full contents. The scenes and the profile are
  // included along with the baked meshes, so comparing two snapshots also shows a file that was
  // added, removed or renamed.
  std::map<std::string, std::string> snapshot() {
    std::map<std::string, std::string> files;
    for (auto& e : fs::recursive_directory_iterator(dir))
      if (e.is_regular_file()) files[fs::relative(e.path(), dir).string()] = readText(e.path());
    return files;
  }
  // Bakes in two steps: bakeScene fills out, then writeBake puts it into dir. The false asks for a
  // real write; tests that only want the list of stale files pass true instead. A failed ASSERT
  // here leaves just this helper, so the calling test still runs on to its own checks.
  void bake(const std::string& scene) {
    trackbaker::BakeOutput out;
    std::string error;
    ASSERT_TRUE(trackbaker::bakeScene(dir.string(), scene, out, error)) << error;
    std::vector<std::string> stale;
    ASSERT_TRUE(trackbaker::writeBake(dir.string(), out, false, stale, error)) << error;
  }
};

// The second bake starts from the folder as the first one left it, scene file included, so this
// also covers the step from an unbaked scene to a baked one.
TEST_F(TrackBake, FirstBakeAndRebakeGiveTheSameBytes) {
  bake("scenes/small.json");
  const auto first = snapshot();
  // The object path World/Spur/Mesh_LOD2 turns into a file name with underscores for slashes, in a
  // folder named after the scene.
  EXPECT_TRUE(first.count("track/baked/small/World_Spur_Mesh_LOD2.mesh"));
  bake("scenes/small.json");
  EXPECT_EQ(snapshot(), first);
}

TEST_F(TrackBake, BakingTwiceGivesTheSameBytes) {
  bake("scenes/track_demo.json");
  const auto first = snapshot();
  EXPECT_TRUE(first.count("track/baked/track_demo/TrackLoop_Mesh_LOD0.mesh"));
  EXPECT_TRUE(first.count("track/baked/track_demo/TrackLoop_Collider_1.mesh"));
  bake("scenes/track_demo.json");
  EXPECT_EQ(snapshot(), first);

  // A third bake in memory, compared with the disk and not written: right after a real bake the
  // stale list must be empty.
  trackbaker::BakeOutput out;
  std::string error;
  ASSERT_TRUE(trackbaker::bakeScene(dir.string(), "scenes/track_demo.json", out, error));
  std::vector<std::string> stale;
  ASSERT_TRUE(trackbaker::writeBake(dir.string(), out, true, stale, error));
  EXPECT_TRUE(stale.empty());
}

TEST_F(TrackBake, CheckNamesFilesThatAreOutOfDate) {
  bake("scenes/track_demo.json");
  // The two ways to be out of date: a baked file whose contents differ from a new bake, and a file
  // in the scene's baked folder that the bake doesn't produce.
  std::ofstream(dir / "track/baked/track_demo/TrackLoop_Mesh_LOD1.mesh", std::ios::trunc) << "old";
  std::ofstream(dir / "track/baked/track_demo/Leftover.mesh") << "x";
  trackbaker::BakeOutput out;
  std::string error;
  ASSERT_TRUE(trackbaker::bakeScene(dir.string(), "scenes/track_demo.json", out, error));
  std::vector<std::string> stale;
  ASSERT_TRUE(trackbaker::writeBake(dir.string(), out, true, stale, error));
  // Vector equality depends on order, so the changed output has to be listed before the leftover
  // file.
  EXPECT_EQ(stale, (std::vector<std::string>{"track/baked/track_demo/TrackLoop_Mesh_LOD1.mesh",
                                             "track/baked/track_demo/Leftover.mesh"}));
  // A real bake also deletes the leftover, where the check above only named it.
  bake("scenes/track_demo.json");
  EXPECT_FALSE(fs::exists(dir / "track/baked/track_demo/Leftover.mesh"));
}

TEST_F(TrackBake, BadSplineFailsNamingSceneAndObject) {
  // A cubic segment takes four control points, two ends and two handles, so three positions can't
  // form one.
  std::ofstream(dir / "scenes/bad.json") << R"({"objects": [{"name": "World", "children": [{"name": "Siding",
    "components": [{"type": "Spline", "fields": {"_controlPointsPositions": [[0,0,0],[0,0,1],[0,0,2]]}},
                   {"type": "SplineMeshRenderer", "fields": {"_meshGenerationProfile": "track/track_profile.json"}}]}]}]})";
  trackbaker::BakeOutput out;
  std::string error;
  EXPECT_FALSE(trackbaker::bakeScene(dir.string(), "scenes/bad.json", out, error));
  // Refused as the scene loads, before anything is generated.
  EXPECT_NE(error.find("scenes/bad.json: content error in scenes/bad.json: object 'World/Siding', component 'Spline': "
                       "the spline has 3 control point positions"),
            std::string::npos)
      << error;
  // The same error string is passed again without being cleared. It held the text about bad.json,
  // so finding missing.json in it shows that the second failure reported itself.
  EXPECT_FALSE(trackbaker::bakeScene(dir.string(), "scenes/missing.json", out, error));
  EXPECT_NE(error.find("scenes/missing.json"), std::string::npos) << error;
}

// A curve tighter than rail guidance holds is baked with a warning naming it; gentler track bakes
// without one.
TEST_F(TrackBake, ACurveTighterThanTheGuidanceHoldsIsWarnedOf) {
  // With r = 15, k is about 8.28, which puts the control points at (0, 0, 0), (0, 0, 8.28), (6.72,
  // 0, 15) and (15, 0, 15).
  const float r = 15, k = 0.5522847f * r;  // a quarter circle of 15 m radius
  // snprintf cuts the text at 511 characters, which would leave broken JSON, so enlarge the buffer
  // if the scene grows.
  char text[512];
  std::snprintf(text, sizeof text, R"({"objects": [{"name": "Yard", "children": [{"name": "Spur", "components": [
    {"type": "Spline", "fields": {"_controlPointsPositions": [[0,0,0],[0,0,%g],[%g,0,%g],[%g,0,%g]]}},
    {"type": "SplineMeshRenderer", "fields": {"_meshGenerationProfile": "track/track_profile.json"}}]}]}]})",
                k, r - k, r, r, r);
  std::ofstream(dir / "scenes/tight.json") << text;
  trackbaker::BakeOutput out;
  std::string error;
  ASSERT_TRUE(trackbaker::bakeScene(dir.string(), "scenes/tight.json", out, error)) << error;
  // Has to be an ASSERT: the lines below index warnings[0], which must not happen on an empty
  // list.
  ASSERT_EQ(out.warnings.size(), 1u);
  // A cubic only approximates a circle, so the tightest radius found is a little under the nominal
  // 15 m. The match stops after "14." to leave the decimals free.
  EXPECT_NE(out.warnings[0].find("scenes/tight.json: Yard/Spur: curves at 14."), std::string::npos) << out.warnings[0];
  EXPECT_NE(out.warnings[0].find("tighter than the 25 m"), std::string::npos) << out.warnings[0];
  // The same out is used again, so an empty list also shows that the warning from the tight scene
  // isn't carried over.
  ASSERT_TRUE(trackbaker::bakeScene(dir.string(), "scenes/small.json", out, error)) << error;
  EXPECT_TRUE(out.warnings.empty());
}

// Follows a baked scene from its file to the running engine: mesh paths first, then the detail
// levels and how they switch, then the collider's mesh and centre line.
TEST_F(TrackBake, BakedSceneLoadsItsMeshesAndGeneratesNothing) {
  bake("scenes/track_demo.json");
  EngineConfig config;
  config.contentDir = dir.string();
  Engine engine(config);
  // Drops assets that earlier work in this process may have cached, so the meshes checked below
  // have to come from the files just baked.
  AssetDatabase::get().clearCache();
  std::string error;
  ASSERT_TRUE(engine.loadSceneFile("scenes/track_demo.json", error)) << error;
  // Runs a frame before looking, so that a component which generated its mesh on starting would
  // show up in the path check below.
  engine.frame(0.02f);
  SceneObject* lod0 = engine.find("TrackLoop/Mesh_LOD0");
  ASSERT_NE(lod0, nullptr);
  auto* filter = lod0->getComponent<render::MeshFilter>();
  ASSERT_TRUE(filter && filter->mesh);
  EXPECT_EQ(filter->mesh->path, "track/baked/track_demo/TrackLoop_Mesh_LOD0.mesh");  // not regenerated
  EXPECT_GT(filter->mesh->vertices.size(), 10000u);
  EXPECT_EQ(lod0->getComponent<render::MeshRenderer>()->materials.size(), 3u);
  auto* group = engine.find("TrackLoop")->getComponent<render::LODGroup>();
  ASSERT_NE(group, nullptr);
  ASSERT_EQ(group->lodCount(), 3);
  EXPECT_NEAR(group->lods[0].screenRelativeTransitionHeight, 0.6667f, 1e-4f);
  EXPECT_NEAR(group->lods[2].screenRelativeTransitionHeight, 0.05f, 1e-6f);
  EXPECT_EQ(group->lods[1].renderers[0].get(), engine.find("TrackLoop/Mesh_LOD1")->getComponent<render::MeshRenderer>());
  // Levels switch with distance from the camera: the group spans the whole loop (about 260 m).
  auto* camera = engine.createObject("Camera")->addComponent<render::Camera>();
  // The reference point is in the group's local space, while the camera is placed in world space.
  const Vec3 centre = group->transform().transformPoint(group->localReferencePoint);
  // Starts below -1, so the first level found passes the comparison whatever it is.
  int previous = -2;
  for (float d : {50.0f, 400.0f, 900.0f, 6000.0f}) {
    camera->transform().setPosition(centre + Vec3(0, d, 0));
    const int level = group->selectLevel(*camera, 1.0f);
    // Culled is reported as -1 but counts as 99 here, so that it ranks beyond the coarsest level.
    // Four strictly rising results out of levels 0, 1, 2 and culled leave one possibility: 0, 1,
    // 2, then culled.
    EXPECT_GT(level == -1 ? 99 : level, previous) << d;
    previous = level == -1 ? 99 : level;
  }
  // Jumps straight back to the near view and out again: the level must follow from the present
  // distance, not from the level chosen before.
  camera->transform().setPosition(centre + Vec3(0, 50, 0));
  EXPECT_EQ(group->selectLevel(*camera, 1.0f), 0);
  camera->transform().setPosition(centre + Vec3(0, 6000, 0));
  EXPECT_EQ(group->selectLevel(*camera, 1.0f), -1);

  auto* collider = engine.find("TrackLoop/Collider_1")->getComponent<Varnock::Splines::SMR_GeneratedCollider>();
  ASSERT_TRUE(collider && collider->HeldMesh());
  EXPECT_GT(collider->HeldMesh()->vertices.size(), 1000u);
  // The loop's centre line closes on itself: no overrun past its ends.
  const Varnock::Splines::RailCentreLine line = collider->CentreLine();
  ASSERT_GT(line.size(), 1000u);
  // Compares the first and last samples of the line: on a closed loop they nearly coincide, while
  // an overrun at either end would push them apart.
  EXPECT_LT(glm::length(line.position.front() - line.position.back()), 0.6f);
  EXPECT_FLOAT_EQ(line.width, 3.2f);
}

}  // namespace
