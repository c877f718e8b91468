// Content that must be refused with an error naming the file and the field, never crash the game:
// numbers that do not fit, nesting of any depth, wrapped integers, non-finite meshes and splines
// whose arrays disagree. The whole table also runs under the sanitizers (asan preset).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>

#include "TrackBaker.h"
#include "platform/core/Content.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/render/Mesh.h"
#include "platform/render/Texture.h"
#include "world/Spline.h"

using namespace platform;
namespace fs = std::filesystem;
using Varnock::Splines::Spline;

namespace {

// Wraps a leaf object in `depth` parents, so the result holds depth + 1 objects. Each parent adds
// two levels of JSON, its own braces and its children array: nested(2) is five levels deep,
// counting the leaf. This is why the object limit and the JSON limit can be hit separately.
std::string nested(int depth) {
  std::string s;
  for (int i = 0; i < depth; ++i) s += R"({"name": "N", "children": [)";
  s += R"({"name": "Leaf"})";
  for (int i = 0; i < depth; ++i) s += "]}";
  return s;
}

// Takes the inside of the Spline's fields object, without its braces, so a case spells out only
// the arrays it spoils. The spline sits on a child, so a message has to give the whole path,
// Yard/Siding, and not just the object's own name.
std::string spline(const std::string& fields) {
  return R"({"objects": [{"name": "Yard", "children": [{"name": "Siding", "components": [
    {"type": "Spline", "fields": {)" + fields + R"(}},
    {"type": "SplineMeshRenderer", "fields": {"_meshGenerationProfile": "track/track_profile.json"}}]}]}]})";
}

// Seven points make two curves: each curve takes three more points after the first one, 1 + 2 * 3
// = 7. They have three joints, at points 0, 3 and 6, hence the "2 modes for 3 joints" expected
// below.
const std::string kSevenPoints = R"("_controlPointsPositions": [[0,0,0],[0,0,5],[0,0,10],[0,0,15],[0,0,20],[0,0,25],[0,0,30]])";
const std::string kSevenRotations =
    R"("_controlPointsRotations": [[0,0,0,1],[0,0,0,1],[0,0,0,1],[0,0,0,1],[0,0,0,1],[0,0,0,1],[0,0,0,1]])";

class NoIds : public WriteContext {
 public:
  // Answering 0 for every object is enough here, because the fields looked at are asset paths and
  // not references to scene objects.
  int idOf(const Object*) override { return 0; }
};

// Builds a small content folder on disk for each test, since the loader and the baker are both
// given paths within a content folder and not text.
struct MalformedContent : ::testing::Test {
  // The process id keeps test programs that run at the same time out of each other's folders.
  // Tests within one process share the name, so SetUp clears the folder first.
  fs::path dir = fs::temp_directory_path() / ("malformed_content_" + std::to_string(::getpid()));
  void SetUp() override {
    fs::remove_all(dir);
    fs::create_directories(dir / "scenes");
    fs::create_directories(dir / "templates");
    fs::create_directories(dir / "meshes");
    fs::create_directories(dir / "track");
    // The scenes made by spline() name track/track_profile.json, so the real profile is copied
    // along with its meshes and materials. Without them a spline case could fail over an absent
    // file before its arrays matter.
    for (const char* d : {"meshes", "materials"})
      fs::copy(fs::path(TRACK_CONTENT_DIR) / "track" / d, dir / "track" / d, fs::copy_options::recursive);
    fs::copy_file(fs::path(TRACK_CONTENT_DIR) / "track/track_profile.json", dir / "track/track_profile.json");
    // A single triangle whose third vertex has NaN for its height. It goes through the ordinary
    // encoder, so the loader meets the bad number inside a mesh file of the usual form.
    render::Mesh nan;
    nan.name = "nan";
    nan.vertices = {Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(0, std::numeric_limits<float>::quiet_NaN(), 0)};
    nan.subMeshes = {{0, 1, 2}};
    auto bytes = render::encodeMesh(nan);
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // a test reads the file.
    std::ofstream(dir / "meshes/nan.mesh", std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                                    static_cast<std::streamsize>(bytes.size()));
  }
  void TearDown() override { fs::remove_all(dir); }
  // The path is relative to the test's folder, and its parent must be one that SetUp made:
  // ofstream creates files but not directories.
  void write(const std::string& path, const std::string& text) { std::ofstream(dir / path) << text; }
};

TEST_F(MalformedContent, EveryKindIsRefusedNamingFileAndField) {
  struct Case {
    const char* what;
    std::string scene;
    std::string tmpl;  // templates/t.json, when the case needs one
    // Each of these strings must occur in the error, in whatever order. An empty list stands for
    // the template nesting case, whose strings are filled in by the loop.
    std::vector<std::string> expected;
  };
  // Used twice, once as the scene and once as the template, so the same bad size must be reported
  // against whichever file holds it.
  const std::string box = R"({"objects": [{"name": "Box", "components": [{"type": "BoxCollider", "fields": {"size": [1, 1e39, 1]}}]}]})";
  // The numbers are picked to fail at different stages. 1e999 does not fit a double, while 1e39
  // and 1e300 do but exceed the float maximum of about 3.4e38. The integers would look harmless if
  // cut to 32 bits: 4294967326 would become 30, 4294967296 would become 0, -4294967295 would
  // become 1, and 4294967300 would become 4, which is the id object A already has.
  const Case cases[] = {
      {"position beyond a double", R"({"objects": [{"name": "A", "position": [0, 1e999, 0]}]})", "",
       {"scenes/case.json", "objects[0].position[1]", "1e999"}},
      {"scale beyond a double, in a template", R"({"objects": [{"name": "A", "template": "templates/t.json"}]})",
       R"({"objects": [{"name": "T", "scale": [1, 1, -1e999]}]})", {"templates/t.json", "objects[0].scale[2]"}},
      {"position beyond a float", R"({"objects": [{"name": "A", "position": [0, 0, 1e39]}]})", "",
       {"scenes/case.json", "object 'A'", "field 'position'", "out of range for a float"}},
      {"scale beyond a float, in a template", R"({"objects": [{"name": "A", "template": "templates/t.json"}]})",
       R"({"objects": [{"name": "T", "scale": [1e300, 1, 1]}]})", {"templates/t.json", "object 'T'", "field 'scale'"}},
      {"rotation beyond a float", R"({"objects": [{"name": "A", "rotation": [0, -4e38, 0]}]})", "",
       {"object 'A'", "field 'rotation'", "out of range"}},
      {"float field beyond a float",
       R"({"objects": [{"name": "Zone", "components": [{"type": "SpeedChangeZone_v3", "fields": {"_targetSpeed": 1e40}}]}]})",
       "", {"object 'Zone', component 'SpeedChangeZone_v3'", "field '_targetSpeed'", "out of range"}},
      {"collider size beyond a float", box, "", {"object 'Box', component 'BoxCollider'", "field 'size'"}},
      {"collider size beyond a float, in a template", R"({"objects": [{"name": "A", "template": "templates/t.json"}]})",
       box, {"templates/t.json", "component 'BoxCollider'", "field 'size'"}},
      {"integer field beyond 32 bits",
       R"({"objects": [{"name": "Box", "components": [{"type": "SpeedLimitBox", "fields": {"speedLimit": 4294967326}}]}]})",
       "", {"component 'SpeedLimitBox'", "field 'speedLimit'", "4294967326"}},
      {"fraction for an integer",
       R"({"objects": [{"name": "Box", "components": [{"type": "SpeedLimitBox", "fields": {"realLimit": 2.5}}]}]})",
       "", {"field 'realLimit'", "expected an integer"}},
      {"layer that wraps to 0", R"({"objects": [{"name": "A", "layer": 4294967296}]})", "",
       {"object 'A'", "field 'layer'", "4294967296"}},
      {"object id that wraps onto another", R"({"objects": [{"name": "A", "id": 4}, {"name": "B", "id": 4294967300}]})",
       "", {"object 'B'", "field 'id'", "4294967300"}},
      {"component id that wraps",
       R"({"objects": [{"name": "A", "components": [{"type": "HonkZone_v3", "id": -4294967295}]}]})", "",
       {"object 'A'", "component 'HonkZone_v3'", "field 'id'"}},
      {"reference id that wraps",
       R"({"objects": [{"name": "A", "id": 4, "components": [{"type": "TrackSwitchSignPos", "fields": {"railroadSwitch": {"ref": 4294967300}}}]}]})",
       "", {"field 'railroadSwitch'", "4294967300"}},
      {"nesting 10 000 levels deep", R"({"objects": [)" + nested(10000) + "]}", "",
       {"scenes/case.json", "nests deeper than 512"}},
      {"objects nesting past the limit", R"({"objects": [)" + nested(kMaxObjectDepth + 5) + "]}", "",
       {"scenes/case.json", "nest deeper than 200"}},
      {"template that nests past the limit", R"({"objects": [)" + nested(150) + "]}", "", {}},  // replaced below
      {"mesh with NaN vertices",
       R"({"objects": [{"name": "Rock", "components": [{"type": "MeshFilter", "fields": {"mesh": "meshes/nan.mesh"}}]}]})",
       "", {"object 'Rock', component 'MeshFilter'", "field 'mesh'", "meshes/nan.mesh", "not a finite number"}},
      {"spline with fewer rotations", spline(kSevenPoints + R"(, "_controlPointsRotations": [[0,0,0,1],[0,0,0,1],[0,0,0,1],[0,0,0,1]])"),
       "", {"object 'Yard/Siding', component 'Spline'", "4 control point rotations for 7 positions"}},
      {"spline with fewer modes", spline(kSevenPoints + ", " + kSevenRotations + R"(, "_modes": [0, 0])"), "",
       {"component 'Spline'", "2 modes for 3 joints"}},
      {"spline with positions for part of a curve", spline(R"("_controlPointsPositions": [[0,0,0],[0,0,5],[0,0,10],[0,0,15],[0,0,20]])"),
       "", {"component 'Spline'", "5 control point positions"}},
  };
  for (const Case& c : cases) {
    // The case is picked out by its text, so the wording here and in the table must stay the same.
    // If they differ, the table's own scene is loaded, and its 151 nested objects are within the
    // limit of 200.
    if (std::string(c.what) == "template that nests past the limit") {
      // Each file stays under the limit; placing the template 150 levels deep goes past it.
      std::string deep = nested(149);
      // 16 is the length of the leaf's text, so the whole leaf is swapped for one that names the
      // template. The scene then has 150 objects in line and the template 81, each below 200, but
      // together they go past it.
      deep.replace(deep.find(R"({"name": "Leaf"})"), 16, R"({"name": "Leaf", "template": "templates/t.json"})");
      write("templates/t.json", R"({"objects": [)" + nested(80) + "]}");
      write("scenes/case.json", R"({"objects": [)" + deep + "]}");
    } else {
      write("scenes/case.json", c.scene);
      if (!c.tmpl.empty()) write("templates/t.json", c.tmpl);
    }
    // A new engine for every case, so nothing loaded by one case is still in the scene for the
    // next.
    EngineConfig config;
    config.contentDir = dir.string();
    config.playing = false;
    Engine engine(config);
    // Cases reuse the path templates/t.json with different contents, so a copy cached by an
    // earlier case must not answer for the file just written.
    AssetDatabase::get().clearCache();
    std::string error;
    EXPECT_FALSE(engine.loadSceneFile("scenes/case.json", error)) << c.what;
    EXPECT_NE(error.find("content error in"), std::string::npos) << c.what << ": " << error;
    std::vector<std::string> expected = c.expected;
    // The error has to name the scene and its template field, because neither file is too deep by
    // itself; the depth only adds up where the template is placed.
    if (expected.empty()) expected = {"scenes/case.json", "field 'template'", "nest deeper than 200"};
    for (const std::string& e : expected) EXPECT_NE(error.find(e), std::string::npos) << c.what << ": " << error;
  }
}

// The baker reads scenes by its own entry point, so the refusal is checked there as well: four
// rotations against seven positions.
TEST_F(MalformedContent, TheBakerRefusesASplineWhoseArraysDisagree) {
  write("scenes/bad.json", spline(kSevenPoints + R"(, "_controlPointsRotations": [[0,0,0,1],[0,0,0,1],[0,0,0,1],[0,0,0,1]])"));
  trackbaker::BakeOutput out;
  std::string error;
  EXPECT_FALSE(trackbaker::bakeScene(dir.string(), "scenes/bad.json", out, error));
  EXPECT_NE(error.find("Yard/Siding"), std::string::npos) << error;
  EXPECT_NE(error.find("rotations"), std::string::npos) << error;
  // A refused scene must leave no mesh in the output, not even for a part that could have been
  // baked.
  EXPECT_TRUE(out.meshFiles.empty());
}

// Arrays changed in code after loading are checked again before anything indexes them.
TEST_F(MalformedContent, ASplineChangedInCodeIsCheckedBeforeEveryUse) {
  EngineConfig config;
  config.contentDir = dir.string();
  config.playing = false;
  Engine engine(config);
  SceneObject* o = engine.createObject("Siding");
  auto* s = o->addComponent<Spline>();
  ASSERT_NE(s, nullptr);
  // Two curves need at least seven points and three joints, so the four rotations or the single
  // mode set below cannot match them.
  s->AddCurve();
  s->AddCurve();
  struct Case {
    const char* what;
    std::function<void(Spline&)> spoil;
    const char* expected;
  };
  const Case cases[] = {
      {"rotations", [](Spline& sp) { sp.SetControlPointsRotations(std::vector<Quat>(4, math::kIdentity)); }, "rotations"},
      {"modes", [](Spline& sp) { sp.SetModes({Varnock::Splines::BezierHandlesAlignment::Free}); }, "modes"},
  };
  for (const Case& c : cases) {
    // Copied before the arrays are spoiled, to show afterwards that the refused AddCurve did not
    // add points.
    const auto positions = s->ControlPointsPositions();
    c.spoil(*s);
    // Made anew in each round, so an error logged for the rotations cannot satisfy the check for
    // the modes.
    log::Capture cap;
    EXPECT_TRUE(s->CalculateOrientedPoints(1.0f, true, 10.0f).empty()) << c.what;
    EXPECT_EQ(s->SplitSpline(3), nullptr) << c.what;
    s->AddCurve();
    EXPECT_EQ(s->ControlPointsPositions(), positions) << c.what;
    EXPECT_TRUE(cap.contains(log::Level::Error, std::string("Siding: cannot sample oriented points: the spline has")))
        << c.what;
    EXPECT_NE(s->ArraysError().find(c.expected), std::string::npos) << c.what;
    // Puts both arrays back in step so that the next case has only its own mismatch: one rotation
    // for each position and one mode for each joint. With 7 positions the integer division gives 7
    // / 3 + 1 = 3 modes.
    s->SetControlPointsRotations(std::vector<Quat>(positions.size(), math::kIdentity));
    s->SetModes(std::vector<Varnock::Splines::BezierHandlesAlignment>(positions.size() / 3 + 1, Varnock::Splines::BezierHandlesAlignment::Aligned));
    EXPECT_EQ(s->ArraysError(), "") << c.what;
  }
}

// The editor's theme and the terrain texture load with the spline and are written back only
// when set, so scenes stored before the fields existed keep their bytes.
TEST_F(MalformedContent, SplineThemeAndTerraformingTextureLoad) {
  write("splines_theme.json", R"({"type": "SplineTheme", "fields": {"ZoomLevel": 4, "SplineColor": [1, 0, 0, 1]}})");
  // The fixture creates no meshes/missing.png, yet the scene must load and the field must still be
  // set. A texture that is absent is thus treated differently from a mesh with bad numbers, which
  // stops the load.
  write("scenes/case.json", spline(R"("_theme": "splines_theme.json", "_terraformingTexture": "meshes/missing.png")"));
  EngineConfig config;
  config.contentDir = dir.string();
  config.playing = false;
  Engine engine(config);
  AssetDatabase::get().clearCache();
  std::string error;
  ASSERT_TRUE(engine.loadSceneFile("scenes/case.json", error)) << error;
  auto* s = engine.find("Yard/Siding")->getComponent<Spline>();
  ASSERT_TRUE(s->Theme());
  EXPECT_FLOAT_EQ(s->Theme()->ZoomLevel, 4.0f);
  EXPECT_TRUE(s->TerraformingTexture());
  NoIds ids;
  // Writing goes through the type registry, from the live component back to JSON. The theme must
  // come out as the path it was loaded from, not as its contents.
  const json fields = TypeRegistry::get().find<Spline>()->writeFields(s, ids);
  EXPECT_EQ(fields["_theme"], "splines_theme.json");

  // A spline that belongs to no object and has neither field set; both keys must be left out
  // entirely, not written as null.
  Spline plain;
  const json none = TypeRegistry::get().find<Spline>()->writeFields(&plain, ids);
  EXPECT_FALSE(none.contains("_theme"));
  EXPECT_FALSE(none.contains("_terraformingTexture"));
}

}  // namespace
