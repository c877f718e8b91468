// Backend-independent parts of the renderer: projections, LOD selection, culling, mesh files,
// materials, and what the render system hands a backend.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "platform/core/Core.h"
#include "platform/render/Camera.h"
#include "platform/render/Frustum.h"
#include "platform/render/Image.h"
#include "platform/render/LODGroup.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Quality.h"
#include "platform/render/Renderer.h"
#include "platform/render/Screen.h"

using namespace platform;
using namespace platform::render;

namespace {

// Compares axis by axis with an absolute tolerance, so a failure names the axis that is off. The
// checks don't stop the test, and what tells which case of a loop failed.
void expectNear(const Vec3& a, const Vec3& b, float tol, const std::string& what) {
  EXPECT_NEAR(a.x, b.x, tol) << what;
  EXPECT_NEAR(a.y, b.y, tol) << what;
  EXPECT_NEAR(a.z, b.z, tol) << what;
}

// A new fixture, and so a new Engine, is built for each test, but the screen size is static state
// and is set again every time. The pixel numbers in these tests follow from 800 × 600.
struct Scene : ::testing::Test {
  Engine engine;
  void SetUp() override { Screen::setSize(800, 600); }
  // The object belongs to the engine. The returned pointer is dead once a test destroys the
  // camera's object.
  Camera* camera(const Vec3& pos, const Vec3& euler) {
    SceneObject* o = engine.createObject("Camera");
    o->transform().setPosition(pos);
    o->transform().setEulerAngles(euler);
    return o->addComponent<Camera>();
  }
  // Gives the renderer a MeshFilter on the same object, which is where its mesh comes from. The
  // layer is a bit index into a camera's cullingMask.
  MeshRenderer* box(const std::string& name, const Vec3& pos, int layer = 0) {
    SceneObject* o = engine.createObject(name);
    o->transform().setPosition(pos);
    o->setLayer(layer);
    o->addComponent<MeshFilter>()->mesh = Mesh::cube();
    return o->addComponent<MeshRenderer>();
  }
};

// ---- projections ---------------------------------------------------------------------------------

TEST_F(Scene, WorldScreenWorldRoundTrips) {
  struct Case {
    const char* name;
    bool ortho;
    Vec4 rect;
  } cases[] = {{"perspective, full screen", false, {0, 0, 1, 1}},
               {"perspective, sub-rectangle", false, {0.25f, 0.1f, 0.5f, 0.8f}},
               {"orthographic, full screen", true, {0, 0, 1, 1}},
               {"orthographic, sub-rectangle", true, {0.5f, 0.5f, 0.5f, 0.5f}}};
  // Every point lies in front of the camera at (3, 2, -10), even the one at z = -3, so the
  // perspective cases divide by a positive depth.
  const Vec3 points[] = {{0, 0, 0}, {4, -2, 7}, {-30, 12, 80}, {1, 1, -3}};
  for (const Case& c : cases) {
    Camera* cam = camera({3, 2, -10}, {10, 30, 0});
    cam->orthographic = c.ortho;
    cam->orthographicSize = 7;
    cam->rect = c.rect;
    for (const Vec3& p : points) {
      Vec3 s = cam->worldToScreenPoint(p);
      // The screen point's z carries the depth. Without it two coordinates would give only a ray,
      // and the way back could not land on p.
      expectNear(cam->screenToWorldPoint(s), p, 1e-3f, std::string(c.name) + " via screen");
      expectNear(cam->viewportToWorldPoint(cam->worldToViewportPoint(p)), p, 1e-3f, std::string(c.name) + " via viewport");
    }
    // Each case gets a camera of its own, removed before the next one is made.
    engine.destroyImmediate(&cam->sceneObject());
  }
}

TEST_F(Scene, ScreenPointsFollowTheConventions) {
  // Both projections must agree here, because z is the distance in front of the camera in either
  // of them, not a normalised depth.
  for (bool ortho : {false, true}) {
    Camera* cam = camera({0, 0, 0}, {0, 0, 0});
    cam->orthographic = ortho;
    cam->orthographicSize = 5;
    cam->rect = {0.5f, 0, 0.5f, 1};  // right half of an 800 × 600 screen
    // Straight ahead lands in the middle of the camera's rectangle, z = distance in front.
    expectNear(cam->worldToScreenPoint({0, 0, 10}), {600, 300, 10}, 1e-3f, "ahead");
    Vec3 up = cam->worldToScreenPoint({0, 1, 10}), right = cam->worldToScreenPoint({1, 0, 10});
    EXPECT_GT(up.y, 300.0f) << "origin is at the lower left";
    EXPECT_GT(right.x, 600.0f) << "+x is to the right";
    EXPECT_LT(cam->worldToScreenPoint({0, 0, -5}).z, 0.0f) << "behind the camera";
    // The aspect comes from the camera's rectangle, 400 × 600 pixels, not from the whole 800 × 600
    // screen.
    EXPECT_FLOAT_EQ(cam->aspect(), 400.0f / 600.0f);
    engine.destroyImmediate(&cam->sceneObject());
  }
  // Orthographic size is half the visible height: y = size reaches the top edge.
  Camera* cam = camera({0, 0, 0}, {0, 0, 0});
  cam->orthographic = true;
  cam->orthographicSize = 5;
  // Viewport coordinates run from 0 at the bottom left to 1 at the top right, so 1 is the edge
  // itself.
  EXPECT_NEAR(cam->worldToViewportPoint({0, 5, 3}).y, 1.0f, 1e-5f);
  // Width follows from height and aspect: half the height is 5, so half the width is 5 · 800 / 600
  // = 6.67, and that x lies on the right edge.
  EXPECT_NEAR(cam->worldToViewportPoint({5 * 800.0f / 600.0f, 0, 3}).x, 1.0f, 1e-5f);
  // Perspective: the top edge at distance d is d·tan(fov/2) up.
  cam->orthographic = false;
  // The field of view is the full vertical angle, so half of it counts: 10 · tan 30° = 5.77 up at
  // a distance of 10.
  cam->fieldOfView = 60;
  EXPECT_NEAR(cam->worldToViewportPoint({0, 10 * std::tan(30 * math::kDeg2Rad), 10}).y, 1.0f, 1e-5f);
}

TEST_F(Scene, RenderTargetSetsTheScreenSpace) {
  Camera* cam = camera({0, 0, 0}, {0, 0, 0});
  // A target replaces the 800 × 600 screen as the pixel space, so the centre becomes (128, 64).
  cam->targetTexture = std::make_shared<RenderTarget>(256, 128);
  expectNear(cam->worldToScreenPoint({0, 0, 4}), {128, 64, 4}, 1e-3f, "centre of the target");
  // The resize comes after the target was assigned. The aspect has to be worked out from the
  // target's present size, or it would stay at 256 / 128 = 2.
  cam->targetTexture->resize(512, 512);
  EXPECT_FLOAT_EQ(cam->aspect(), 1.0f);
}

// ---- level of detail ----------------------------------------------------------------------------

TEST(LOD, LevelByScreenRatio) {
  // Each height is the smallest ratio at which its level still shows, and the list runs from the
  // most detailed level down.
  std::vector<LOD> lods(3);
  lods[0].screenRelativeTransitionHeight = 1.0f / 1.5f;
  lods[1].screenRelativeTransitionHeight = 0.4f;
  lods[2].screenRelativeTransitionHeight = 0.05f;
  // The bias multiplies the ratio before the comparison: 0.3 at bias 2 counts as 0.6 and gives
  // level 1, while 0.6 at bias 0.5 counts as 0.3 and gives level 2. A ratio equal to a height
  // still belongs to that level, as 0.4 and 0.05 show, and below the last height the result is -1,
  // meaning culled.
  struct Case {
    float ratio, bias;
    int level;
  } cases[] = {{1.0f, 1, 0}, {0.6667f, 1, 0}, {0.6f, 1, 1}, {0.4f, 1, 1}, {0.39f, 1, 2},
               {0.05f, 1, 2}, {0.049f, 1, -1}, {0.3f, 2, 1}, {0.03f, 2, 2}, {0.6f, 0.5f, 2}};
  for (auto& c : cases)
    EXPECT_EQ(LODGroup::selectLevel(lods, c.ratio, c.bias), c.level) << "ratio " << c.ratio << " bias " << c.bias;
  // With no levels there is nothing to pick, so even a full-screen ratio gives -1.
  EXPECT_EQ(LODGroup::selectLevel({}, 1.0f, 1.0f), -1);
}

TEST_F(Scene, LodGroupShowsOneLevelAndCullsWhenSmall) {
  Camera* cam = camera({0, 0, 0}, {0, 0, 0});
  SceneObject* g = engine.createObject("Group");
  MeshRenderer* detailed = box("Detailed", {0, 0, 0});
  MeshRenderer* coarse = box("Coarse", {0, 0, 0});
  // Both boxes hang under the group, so moving the group below moves them and the point its ratio
  // is measured from together.
  detailed->transform().setParent(&g->transform());
  coarse->transform().setParent(&g->transform());
  auto* group = g->addComponent<LODGroup>();
  group->lods.resize(2);
  group->lods[0] = {0.5f, {Ref<MeshRenderer>(detailed)}};
  group->lods[1] = {0.05f, {Ref<MeshRenderer>(coarse)}};
  group->recalculateBounds();
  // The two unit boxes coincide, so their joint bounds are still 1 across. The ratios below rest
  // on this size.
  EXPECT_NEAR(group->size, 1.0f, 1e-5f);

  RenderSystem rs(std::make_unique<NullBackend>());
  RenderPass pass;
  // A unit box at distance d fills 1 / (2 d tan 30°) of the screen height.
  struct Case {
    // The ratios are 0.577 at 1.5, above 0.5; 0.289 at 3, between the two heights; and 0.043 at
    // 20, under 0.05, where nothing is drawn.
    float distance;
    const MeshRenderer* shown;
  } cases[] = {{1.5f, detailed}, {3.0f, coarse}, {20.0f, nullptr}};
  for (auto& c : cases) {
    g->transform().setPosition({0, 0, c.distance});
    rs.buildPass(*cam, pass);
    // This must stop the test on a mismatch, since the next check reads element 0.
    ASSERT_EQ(pass.opaque.size(), c.shown ? 1u : 0u) << "distance " << c.distance;
    if (c.shown) {
      // A draw item is told apart by its mesh pointer, which shows which of the two renderers was
      // chosen.
      EXPECT_EQ(pass.opaque[0].mesh, c.shown->mesh()) << "distance " << c.distance;
    }
    float ratio = group->screenRatio(*cam);
    EXPECT_NEAR(ratio, 1.0f / (2.0f * c.distance * std::tan(30 * math::kDeg2Rad)), 1e-4f);
  }
}

// ---- culling ------------------------------------------------------------------------------------

TEST_F(Scene, FrustumKeepsWhatTheCameraSees) {
  Camera* cam = camera({0, 0, 0}, {0, 0, 0});
  // Set before the matrix is read, because the frustum takes its planes from that one matrix and
  // knows nothing of later changes to the camera.
  cam->farClipPlane = 100;
  Frustum f = Frustum::fromMatrix(cam->viewProjectionMatrix());
  // Bounds are a centre and half sizes. With a half angle of 30° the view at z = 10 reaches 7.7 to
  // each side, so the box from x = -15 to -5 crosses the left plane and must be kept. The box
  // around the camera has no corner inside the frustum, so testing corners alone would wrongly
  // drop it.
  struct Case {
    const char* name;
    Bounds b;
    bool visible;
  } cases[] = {{"ahead", {{0, 0, 10}, Vec3(0.5f)}, true},
               {"behind", {{0, 0, -10}, Vec3(0.5f)}, false},
               {"far left", {{-50, 0, 10}, Vec3(0.5f)}, false},
               {"above", {{0, 40, 10}, Vec3(0.5f)}, false},
               {"beyond far plane", {{0, 0, 150}, Vec3(0.5f)}, false},
               {"straddles the far plane", {{0, 0, 100}, Vec3(2.0f)}, true},
               {"straddles the left plane", {{-10, 0, 10}, Vec3(5.0f)}, true},
               {"surrounds the camera", {{0, 0, 0}, Vec3(500.0f)}, true}};
  for (auto& c : cases) EXPECT_EQ(f.intersects(c.b), c.visible) << c.name;
}

TEST_F(Scene, PassHoldsOnlyWhatTheCameraDraws) {
  Camera* cam = camera({0, 0, 0}, {0, 0, 0});
  // One bit per layer: clearing bit 12 hides the box named Minimap below, while the others sit on
  // layer 0 and stay.
  cam->cullingMask = ~(1 << 12);
  SceneObject* sunObject = engine.createObject("Sun");
  sunObject->transform().setEulerAngles({50, 30, 0});
  auto* sun = sunObject->addComponent<Light>();
  sun->type = LightType::Directional;
  sun->shadows = LightShadows::Soft;
  box("Visible", {0, 0, 10});
  box("Minimap", {0, 0, 10}, 12);
  box("Behind", {0, 0, -10});
  // ShadowsOnly keeps a box out of the opaque list but among the casters; Off on the next box does
  // the reverse.
  box("Hidden caster", {2, 0, 10})->shadowCastingMode = ShadowCastingMode::ShadowsOnly;
  box("No shadow", {-2, 0, 10})->shadowCastingMode = ShadowCastingMode::Off;
  RenderSystem rs(std::make_unique<NullBackend>());
  // The quality level is shared by the whole process, so it is set here rather than taken from
  // whatever test ran before.
  QualitySettings::setLevel(2);
  RenderPass pass;
  rs.buildPass(*cam, pass);
  EXPECT_EQ(pass.opaque.size(), 2u);  // Visible and No shadow
  EXPECT_TRUE(pass.sun);
  EXPECT_TRUE(pass.shadows);
  // Casters: Visible, Hidden caster; Behind may fall inside the sun's column; never No shadow
  // nor the layer the camera leaves out.
  EXPECT_GE(pass.shadowCasters.size(), 2u);
  EXPECT_LE(pass.shadowCasters.size(), 3u);

  // The same pass object is filled again, so buildPass has to reset the sun and the casters left
  // from the call before, not add to them.
  sun->setEnabled(false);
  rs.buildPass(*cam, pass);
  EXPECT_FALSE(pass.sun);
  EXPECT_TRUE(pass.shadowCasters.empty());

  // Deactivated, disabled and destroyed renderers drop out; reactivated ones come back.
  SceneObject* visible = engine.find("Visible");
  // setActive switches the whole object, while setEnabled further down switches one component.
  // Both must take the renderer out of the pass.
  visible->setActive(false);
  rs.buildPass(*cam, pass);
  EXPECT_EQ(pass.opaque.size(), 1u);
  visible->setActive(true);
  // The count is 1 again, but for the other box: Visible is back and No shadow is gone.
  engine.find("No shadow")->getComponent<MeshRenderer>()->setEnabled(false);
  rs.buildPass(*cam, pass);
  EXPECT_EQ(pass.opaque.size(), 1u);
  // The pointer is dead from here on, so only the pass is examined afterwards.
  engine.destroyImmediate(visible);
  rs.buildPass(*cam, pass);
  EXPECT_EQ(pass.opaque.size(), 0u);
}

TEST_F(Scene, NullBackendCapturesTheClearColour) {
  Camera* cam = camera({0, 0, 0}, {0, 0, 0});
  cam->clearFlags = CameraClearFlags::SolidColor;
  cam->backgroundColor = {1, 0.5f, 0, 1};
  RenderSystem rs(std::make_unique<NullBackend>());
  engine.addSystem(&rs);
  engine.frame(1.0f / 60);
  auto shot = Screen::capture();
  // The system is a local that dies before the fixture's engine. It is taken out ahead of the
  // assertions, because a failing ASSERT returns at once and would leave the engine holding a
  // dangling pointer.
  engine.removeSystem(&rs);
  ASSERT_TRUE(shot);
  ASSERT_EQ(shot->width, 800);
  ASSERT_EQ(shot->height, 600);
  // Any pixel would do, since the scene has no boxes and the clear fills the image. Half intensity
  // is 127.5 of 255 and is expected rounded up to 128.
  const std::uint8_t* p = pixelAt(*shot, 400, 300);
  EXPECT_EQ(p[0], 255);
  EXPECT_EQ(p[1], 128);
  EXPECT_EQ(p[2], 0);
}

// ---- meshes, images, materials ------------------------------------------------------------------

TEST(MeshModel, PrimitivesFaceOutwardWithClockwiseFronts) {
  for (auto m : {Mesh::cube(), Mesh::sphere(), Mesh::cylinder(), Mesh::plane()}) {
    std::string error;
    // Validity and equal array sizes are asserted first, because the loop below uses the same
    // index for vertices and normals.
    ASSERT_TRUE(m->validate(error)) << error;
    ASSERT_EQ(m->normals.size(), m->vertices.size());
    ASSERT_EQ(m->tangents.size(), m->vertices.size()) << m->name;
    auto& idx = m->subMeshes[0];
    ASSERT_FALSE(idx.empty());
    for (size_t i = 0; i < idx.size(); i += 3) {
      Vec3 a = m->vertices[idx[i]], b = m->vertices[idx[i + 1]], c = m->vertices[idx[i + 2]];
      // The cross product follows the winding order, so its sign against the normals shows whether
      // the triangle's front looks the same way as its shading.
      Vec3 face = glm::cross(b - a, c - a);
      // The cross product's length is twice the triangle's area. A triangle collapsed to a line
      // has no direction to compare.
      if (glm::length(face) < 1e-8f) continue;  // sphere poles
      // The sum is left undivided, as only the sign of the dot products matters.
      Vec3 n = m->normals[idx[i]] + m->normals[idx[i + 1]] + m->normals[idx[i + 2]];
      ASSERT_GT(glm::dot(face, n), 0.0f) << m->name << " triangle " << i / 3;
      // These solids surround the origin, so the direction from it to a triangle's centre points
      // outward. A plane encloses nothing and has no such direction.
      if (m->name != "plane") {
        ASSERT_GT(glm::dot(n, (a + b + c) / 3.0f), 0.0f) << m->name << " normal points in";
      }
    }
  }
  EXPECT_EQ(Mesh::cube()->bounds.extents, Vec3(0.5f));
  // Extents are half sizes: the cylinder is 1 wide and 2 high.
  EXPECT_EQ(Mesh::cylinder()->bounds.extents, Vec3(0.5f, 1.0f, 0.5f));
}

TEST(MeshModel, FileRoundTripAndBadFiles) {
  auto m = Mesh::cube();
  // A second uv set and a second submesh are added so that the round trip covers these too. The
  // extra submesh also puts its indexes at the end of the file, which the damaged copy below
  // relies on.
  m->uv2 = m->uv;
  m->setTriangles({0, 1, 2}, 1);
  auto bytes = encodeMesh(*m);
  std::string error;
  auto back = decodeMesh(bytes.data(), bytes.size(), "cube", error);
  ASSERT_TRUE(back) << error;
  EXPECT_EQ(back->vertices, m->vertices);
  EXPECT_EQ(back->normals, m->normals);
  EXPECT_EQ(back->tangents, m->tangents);
  EXPECT_EQ(back->uv, m->uv);
  EXPECT_EQ(back->uv2, m->uv2);
  EXPECT_EQ(back->subMeshes, m->subMeshes);
  EXPECT_EQ(back->bounds.extents, m->bounds.extents);

  // An index past the vertex count is found at load and named with the mesh.
  auto bad = bytes;
  std::uint32_t huge = 9999;
  // The last four bytes hold the last index of submesh 1, a 2 until it is overwritten with 9999.
  std::memcpy(bad.data() + bad.size() - 4, &huge, 4);
  EXPECT_FALSE(decodeMesh(bad.data(), bad.size(), "rails_lod0", error));
  EXPECT_NE(error.find("rails_lod0"), std::string::npos) << error;
  EXPECT_NE(error.find("out of range"), std::string::npos) << error;

  struct Case {
    const char* name;
    // Number of bytes the decoder is told about. 12 ends just after the vertex count, which sits
    // at bytes 8 to 11.
    size_t keep;
  } truncated[] = {{"empty", 0}, {"header only", 12}, {"half", bytes.size() / 2}, {"one byte short", bytes.size() - 1}};
  for (auto& c : truncated) {
    // Cleared each time, so that a message from the case before can't pass for one from this case.
    error.clear();
    // The buffer keeps its full size and only the length shrinks, so the decoder has to go by the
    // length it is given.
    EXPECT_FALSE(decodeMesh(bytes.data(), c.keep, "m", error)) << c.name;
    EXPECT_FALSE(error.empty()) << c.name;
  }
  // A header claiming a huge vertex count is refused before allocating anything.
  auto lying = bytes;
  // About 4.29 billion vertices, over 51 GB for positions at 12 bytes each, in a file of a cube's
  // size. The count has to be weighed against the bytes present.
  std::uint32_t count = 0xFFFFFFF0u;
  std::memcpy(lying.data() + 8, &count, 4);
  EXPECT_FALSE(decodeMesh(lying.data(), lying.size(), "m", error));
}

TEST(MeshModel, WriterRefusesInconsistentMeshes) {
  Mesh m;
  m.name = "broken";
  // Three vertices with one normal: the indexes are in range, so the normal count is the one thing
  // that does not fit.
  m.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  m.normals = {{0, 0, 1}};
  m.subMeshes = {{0, 1, 2}};
  std::string error;
  EXPECT_FALSE(writeMeshFile(m, (std::filesystem::temp_directory_path() / "broken.mesh").string(), error));
  EXPECT_NE(error.find("broken"), std::string::npos);
}

// Points the process-wide asset database at a temporary directory for one test and back again
// afterwards. The cache is cleared after each switch, since an asset cached under the same name
// from the other directory would otherwise be returned in place of the file.
struct ContentDir : ::testing::Test {
  std::filesystem::path dir = std::filesystem::temp_directory_path() / "render-model-tests";
  std::string previous;
  void SetUp() override {
    // Makes the parent directory as well and accepts one that already exists. An ofstream creates
    // no directories, so this has to come before any write.
    std::filesystem::create_directories(dir / "materials");
    previous = AssetDatabase::get().contentDir();
    AssetDatabase::get().setContentDir(dir.string());
    AssetDatabase::get().clearCache();
  }
  void TearDown() override {
    AssetDatabase::get().setContentDir(previous);
    AssetDatabase::get().clearCache();
  }
  // Replaces what an earlier run left under that name. The temporary stream closes at the end of
  // the statement, so the text is on disk before the test loads it.
  void write(const std::string& name, const std::string& text) { std::ofstream(dir / name) << text; }
};

TEST_F(ContentDir, MissingTextureWarnsAndDrawsTheColour) {
  write("materials/red.json", R"({"color": [1, 0, 0, 1], "texture": "textures/nothing.png"})");
  // Has to exist before the load, as it catches what is logged during its lifetime.
  log::Capture logs;
  std::string error;
  auto m = AssetDatabase::get().load<Material>("materials/red.json", error);
  ASSERT_TRUE(m) << error;
  // A missing texture is not a load error: the material arrives with a null texture and its colour
  // intact.
  EXPECT_FALSE(m->texture);
  EXPECT_EQ(m->color, Vec4(1, 0, 0, 1));
  EXPECT_TRUE(logs.contains(log::Level::Warning, "textures/nothing.png"));
}

TEST_F(ContentDir, MaterialErrorsNameFileAndField) {
  // An unknown key is an error rather than being ignored, so a misspelling shows up; the second
  // file has a known key with a value of the wrong type.
  write("materials/typo.json", R"({"colour": [1, 0, 0, 1]})");
  write("materials/wrong.json", R"({"smoothness": "high"})");
  std::string error;
  EXPECT_FALSE(AssetDatabase::get().load<Material>("materials/typo.json", error));
  EXPECT_NE(error.find("materials/typo.json"), std::string::npos) << error;
  EXPECT_NE(error.find("colour"), std::string::npos) << error;
  error.clear();
  EXPECT_FALSE(AssetDatabase::get().load<Material>("materials/wrong.json", error));
  EXPECT_NE(error.find("smoothness"), std::string::npos) << error;
}

TEST_F(ContentDir, PngRoundTripAndMeshFileLoader) {
  Texture t(3, 2);
  // Steps of 11 give different bytes up to index 23, where the value is 253, so swapped channels
  // or rows would show. The 3 × 2 size does the same for swapped width and height.
  for (size_t i = 0; i < t.pixels.size(); ++i) t.pixels[i] = static_cast<std::uint8_t>(i * 11);
  std::string error;
  ASSERT_TRUE(writePng(t, (dir / "t.png").string(), error)) << error;
  // Loaded by a name relative to the content directory, while the file was written by its full
  // path.
  auto back = AssetDatabase::get().load<Texture>("t.png", error);
  ASSERT_TRUE(back) << error;
  EXPECT_EQ(back->width, 3);
  EXPECT_EQ(back->pixels, t.pixels);

  ASSERT_TRUE(writeMeshFile(*Mesh::sphere(), (dir / "ball.mesh").string(), error)) << error;
  auto mesh = AssetDatabase::get().load<Mesh>("ball.mesh", error);
  ASSERT_TRUE(mesh) << error;
  EXPECT_EQ(mesh->vertices.size(), Mesh::sphere()->vertices.size());
  // This name needs no file: nothing has been written under primitives in the test directory.
  EXPECT_TRUE(AssetDatabase::get().load<Mesh>("primitives/cylinder", error));
  EXPECT_FALSE(AssetDatabase::get().load<Mesh>("missing.mesh", error));
  EXPECT_NE(error.find("missing.mesh"), std::string::npos);
}

TEST_F(ContentDir, RenderTargetFileIsOneObjectForCameraAndImage) {
  write("map.json", R"({"width": 300, "height": 200})");
  std::string error;
  auto target = AssetDatabase::get().load<RenderTarget>("map.json", error);
  ASSERT_TRUE(target) << error;
  // The pointers are compared below, not the contents: asking for the name as a Texture has to
  // find the RenderTarget already loaded, or the widget would show a separate image that no camera
  // draws to.
  EXPECT_EQ(target->width, 300);
  // An image widget's texture field naming the same file shows what the camera draws.
  EXPECT_EQ(AssetDatabase::get().load<Texture>("map.json", error).get(), target.get());
  write("bad.json", R"({"width": -1})");
  EXPECT_FALSE(AssetDatabase::get().load<RenderTarget>("bad.json", error));
  EXPECT_NE(error.find("width"), std::string::npos) << error;
}

TEST_F(ContentDir, QualityPresetsFromContent) {
  // Presets and level are shared by the process, so both are put back at the end for the tests
  // that follow.
  const auto saved = QualitySettings::presets();
  const int savedLevel = QualitySettings::level();
  auto before = QualitySettings::names();
  write("q.json", R"([{"name": "Potato", "shadowResolution": 0}, {"name": "Fine", "msaa": 4, "lodBias": 2}])");
  write("bad.json", R"([{"name": "X", "shadowResoluton": 512}])");
  std::string error;
  EXPECT_FALSE(QualitySettings::loadPresets("bad.json", error));
  EXPECT_NE(error.find("shadowResoluton"), std::string::npos) << error;
  // A file with one bad key is refused as a whole and leaves the list in force untouched.
  EXPECT_EQ(QualitySettings::names(), before);
  ASSERT_TRUE(QualitySettings::loadPresets("q.json", error)) << error;
  EXPECT_EQ(QualitySettings::names(), (std::vector<std::string>{"Potato", "Fine"}));
  // Two presets leave 0 and 1 as valid indexes, so a higher level comes down to 1.
  EXPECT_EQ(QualitySettings::level(), 1) << "the level stays inside the shorter list";
  EXPECT_EQ(QualitySettings::current().msaa, 4);
  // The presets go back before the level, because the saved level may not exist in the two-entry
  // list.
  QualitySettings::setPresets(saved);
  QualitySettings::setLevel(savedLevel);
}

TEST(Quality, LevelsAndBadIndex) {
  auto names = QualitySettings::names();
  ASSERT_GE(names.size(), 3u);
  QualitySettings::setLevel(1);
  EXPECT_EQ(QualitySettings::level(), 1);
  log::Capture logs;
  // The size is the first index past the end. It is refused, not clamped: the level stays at 1 and
  // one warning is logged.
  QualitySettings::setLevel(static_cast<int>(names.size()));
  EXPECT_EQ(QualitySettings::level(), 1);
  EXPECT_EQ(logs.count(log::Level::Warning), 1);
  // Leaves the shared level at 2 rather than at the value used for this check.
  QualitySettings::setLevel(2);
}

}  // namespace

namespace {

// The sun's map comes in two cascades: the near one fine enough for the train a chase camera
// looks at, and both snapped to whole texels, so shadow edges hold still while the camera moves.
TEST_F(Scene, ShadowCascadesAreFineNearTheCameraAndHoldStillAsItMoves) {
  SceneObject* sunObject = engine.createObject("Sun");
  sunObject->transform().setEulerAngles({50, 30, 0});
  auto* sun = sunObject->addComponent<Light>();
  sun->type = LightType::Directional;
  sun->shadows = LightShadows::Soft;
  box("Wagon", {0, 1, 0});
  Camera* cam = camera({0, 4, -12}, {10, 0, 0});
  RenderSystem rs(std::make_unique<NullBackend>());
  QualitySettings::setLevel(2);
  const float res = float(QualitySettings::current().shadowResolution);
  RenderPass pass;
  rs.buildPass(*cam, pass);
  ASSERT_TRUE(pass.shadows);
  ASSERT_EQ(pass.shadowCascades, 2);
  auto texel = [&](int k) {
    const Mat4& vp = pass.shadowViewProjections[k];
    // glm stores columns, so vp[0][0], vp[1][0], vp[2][0] form the first row, whose length is clip
    // units per metre. Clip space is 2 wide, so 2 / length is the map's width in metres, and
    // dividing by the resolution gives metres per texel. A length of 0.05 at 1000 texels would be
    // 40 m / 1000 = 0.04.
    return 2.0f / (glm::length(Vec3(vp[0][0], vp[1][0], vp[2][0])) * res);
  };
  EXPECT_GT(pass.shadowSplit, 13.0f);  // the wagon 12 m ahead is in the near cascade
  EXPECT_LT(texel(0), 0.04f);
  // The far cascade covers more ground with the same number of texels, so its texels must be over
  // 2.5 times as wide.
  EXPECT_LT(texel(0) * 2.5f, texel(1));

  // Where a fixed point falls within its texel stays the same as the camera moves and turns.
  const Vec3 p{0.3f, 0.0f, 1.7f};
  auto within = [&](int k) {
    Vec4 c = pass.shadowViewProjections[k] * Vec4(p, 1.0f);
    // Maps clip -1 … 1 to 0 … 1 and then to texels; the next line keeps the fraction. There is no
    // divide by w, which fits the parallel projection of a directional light.
    Vec2 t = (Vec2(c) * 0.5f + 0.5f) * res;
    return t - glm::floor(t);
  };
  rs.buildPass(*cam, pass);
  const Vec2 first[2] = {within(0), within(1)};
  struct Move {
    Vec3 by;
    float yaw;
  } moves[] = {{{0.37f, 0, 0.61f}, 0}, {{-1.3f, 0.2f, 2.9f}, 0}, {{0.05f, 0, 0.01f}, 3}, {{4.4f, 0, -0.7f}, -7}};
  for (const Move& m : moves) {
    // The steps add up from one move to the next, while the yaw below is set outright each time.
    cam->transform().setPosition(cam->transform().position() + m.by);
    cam->transform().setEulerAngles({10, m.yaw, 0});
    rs.buildPass(*cam, pass);
    for (int k = 0; k < 2; ++k) {
      Vec2 now = within(k), d = glm::abs(now - first[k]);
      // Fractions wrap round: 0.995 and 0.005 differ by 0.99 but lie 0.01 of a texel apart, so the
      // shorter way round is compared with the tolerance.
      EXPECT_TRUE(glm::min(d, 1.0f - d).x < 0.02f && glm::min(d, 1.0f - d).y < 0.02f)
          << "cascade " << k << " after moving by " << m.by.x << "," << m.by.z << ": " << now.x << "," << now.y;
    }
  }
}

}  // namespace

namespace {

// ---- what the render system keeps between passes -------------------------------------------------

TEST_F(Scene, KeptBoundsAndLevelChoicesFollowTheSceneBetweenPasses) {
  Camera* cam = camera({0, 0, 0}, {0, 0, 0});
  RenderSystem rs(std::make_unique<NullBackend>());
  RenderPass pass;
  // Builds a new pass on every call, so each check below is also one more pass over whatever the
  // render system has kept. It counts by mesh pointer and leaves the result in pass for the last
  // check.
  auto drawn = [&](const MeshRenderer* r) {
    rs.buildPass(*cam, pass);
    return std::count_if(pass.opaque.begin(), pass.opaque.end(), [&](const DrawItem& d) { return d.mesh == r->mesh(); });
  };
  // A box that moves, itself or with its parent, and whose mesh grows.
  SceneObject* holder = engine.createObject("Holder");
  MeshRenderer* moving = box("Moving", {0, 0, 10});
  moving->transform().setParent(&holder->transform());
  moving->getComponent<MeshFilter>()->mesh = Mesh::cube();  // its own, to edit
  EXPECT_EQ(drawn(moving), 1);
  moving->transform().setPosition({0, 0, -10});
  EXPECT_EQ(drawn(moving), 0);
  // The child's local z stays -10, so it lands at 20 - 10 = 10 although its own transform was not
  // touched.
  holder->transform().setPosition({0, 0, 20});  // the parent carries it back in front
  EXPECT_EQ(drawn(moving), 1);
  holder->transform().setPosition({0, 0, 0});
  moving->transform().setLocalPosition({0, 0, -3});
  EXPECT_EQ(drawn(moving), 0);
  Mesh* m = moving->mesh();
  for (auto& v : m->vertices) v.z += 6.0f;  // now reaches 2.5 … 3.5 m ahead of the camera
  // Culling goes by the mesh's bounds, not its vertices. Without this call the box would still
  // count as lying 3 m behind the camera. No transform changes here, so kept world bounds must
  // also notice a changed mesh.
  m->recalculateBounds();
  EXPECT_EQ(drawn(moving), 1);

  // A group's levels: each pass shows the level of that pass; a disabled group hides nothing,
  // and a renderer destroyed between passes leaves the rest of its group working.
  SceneObject* g = engine.createObject("Group");
  // These boxes are not children of the group. Moving the group to z = 3 changes its ratio from
  // 0.577 to 0.289, while both boxes stay in view at 1.5.
  g->transform().setPosition({0, 0, 1.5f});
  MeshRenderer* fine = box("Fine", {0, 0, 1.5f});
  MeshRenderer* coarse = box("Coarse", {0, 0, 1.5f});
  auto* group = g->addComponent<LODGroup>();
  group->lods = {{0.5f, {Ref<MeshRenderer>(fine)}}, {0.05f, {Ref<MeshRenderer>(coarse)}}};
  group->recalculateBounds();
  EXPECT_EQ(drawn(fine), 1);
  EXPECT_EQ(drawn(coarse), 0);
  g->transform().setPosition({0, 0, 3});
  EXPECT_EQ(drawn(fine), 0);
  EXPECT_EQ(drawn(coarse), 1);
  group->setEnabled(false);
  EXPECT_EQ(drawn(fine), 1);
  EXPECT_EQ(drawn(coarse), 1);
  group->setEnabled(true);
  // The group still lists the destroyed renderer and still picks its level, so fine stays hidden.
  // The coarse pointer is dead, which is why the last check counts the whole pass instead of
  // calling drawn on it.
  engine.destroyImmediate(&coarse->sceneObject());
  EXPECT_EQ(drawn(fine), 0);
  EXPECT_EQ(pass.opaque.size(), 1u);  // the moving box alone
}

TEST_F(Scene, HeadlessNullBackendBuildsNoDrawListsButKeepsTheClear) {
  Camera* cam = camera({0, 0, 0}, {0, 0, 0});
  cam->clearFlags = CameraClearFlags::SolidColor;
  cam->backgroundColor = {0, 1, 0, 1};
  box("Ahead", {0, 0, 10});
  // With false the backend wants no draw lists: the pass is counted and the clear colour kept, yet
  // the box ahead yields no draw.
  RenderSystem rs(std::make_unique<NullBackend>(false));
  engine.addSystem(&rs);
  engine.frame(1.0f / 60);
  engine.removeSystem(&rs);
  EXPECT_EQ(rs.stats().passes, 1);
  EXPECT_EQ(rs.stats().draws, 0);
  EXPECT_EQ(static_cast<NullBackend&>(rs.backend()).drawsIssued(), 0);
  auto img = rs.capture();
  ASSERT_TRUE(img && !img->pixels.empty());
  // Byte 1 is green, the one full colour channel of the background.
  EXPECT_EQ(img->pixels[1], 255);
}

}  // namespace
