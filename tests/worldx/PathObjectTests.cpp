#include <gtest/gtest.h>

#include "platform/physics/PhysicsSystem.h"
#include "platform/render/DrawLists.h"
#include "platform/render/MeshRenderer.h"
#include "world/PathObject.h"

using namespace platform;
using render::Bounds;
using render::Mesh;

namespace {

void expectNear(const Vec3& a, const Vec3& b, float eps = 2e-3f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

// A strip 2 wide and 2 long along z with slices at z = 0, 1 and 2 (two quads).
std::shared_ptr<Mesh> strip(float midZ = 1.0f) {
  auto m = std::make_shared<Mesh>();
  m->path = "test/strip";
  const float zs[3] = {0.0f, midZ, 2.0f};
  for (float z : zs) {
    m->vertices.push_back({-1, 0, z});
    m->vertices.push_back({1, 0, z});
  }
  m->normals.assign(6, {0, 1, 0});
  m->uv = {{0, 0}, {1, 0}, {0, 0.5f}, {1, 0.5f}, {0, 1}, {1, 1}};
  m->setSubMeshCount(1);
  m->setTriangles({0, 2, 1, 1, 2, 3, 2, 4, 3, 3, 4, 5}, 0);
  return m;
}

// A straight path along +z of the given length, handles at thirds (even parameter speed).
std::vector<Vec3> straight(float length) {
  return {{0, 0, 0}, {0, 0, length / 3}, {0, 0, 2 * length / 3}, {0, 0, length}};
}

struct Path : ::testing::Test {
  Engine engine{authoring()};
  static EngineConfig authoring() {
    EngineConfig c;
    c.playing = false;
    return c;
  }
  PathObject* po = nullptr;
  void SetUp() override {
    log::setEcho(false);
    po = engine.createObject("Fence")->addComponent<PathObject>();
    po->mesh = strip();
    po->material = render::Material::defaultMaterial();
  }
  void TearDown() override { log::setEcho(true); }
};

}  // namespace

TEST(PathBezier, ConstructionAddAndRemoveSegments) {
  Bezier b({1, 0, 0});
  EXPECT_EQ(b.points, (std::vector<Vec3>{{1, 0, 0}, {11, 20, 0}, {31, 20, 0}, {41, 0, 0}}));
  EXPECT_EQ(b.NumSegments(), 1);

  Bezier s;
  s.points = straight(9);
  s.AddSegment();  // continues the last handle's line at the same spacing
  ASSERT_EQ(s.NumPoints(), 7);
  EXPECT_EQ(s.NumSegments(), 2);
  EXPECT_EQ(s.NumAnchorPoints(), 3);
  for (int i = 4; i < 7; ++i) expectNear(s.points[i], {0, 0, 3.0f * i});
  s.RemoveSegment(0);  // drops the three points after the first anchor
  EXPECT_EQ(s.points, (std::vector<Vec3>{{0, 0, 0}, {0, 0, 12}, {0, 0, 15}, {0, 0, 18}}));
}

TEST(PathBezier, StraighteningAndRotation) {
  Bezier b({0, 0, 0});
  int raised = 0;
  b.UpdateMeshEvent.addListener([&] { ++raised; });
  b.points[2].z = 5;
  b.StraightenSegment(0, "X");  // "X" levels z to the first point's
  EXPECT_EQ(b.points[2].z, 0);
  EXPECT_EQ(raised, 1);
  b.StraightenCurve("Y");  // every segment, then once more
  for (const Vec3& p : b.points) EXPECT_EQ(p.y, 0);
  EXPECT_EQ(raised, 3);

  b.AddSegment();
  b.points[4] = {50, 0, 10};  // handle off the previous segment's end line
  b.StraightenControlPoints(1);
  const Vec3 d = math::normalized(b.points[3] - b.points[2]);
  expectNear(math::normalized(b.points[4] - b.points[3]), d);
  EXPECT_NEAR(math::magnitude(b.points[4] - b.points[3]), std::sqrt(100.0f + 100.0f), 1e-3f);

  Bezier r;
  r.points = straight(10);
  r.RotatePoints(90);  // about the centre (0, 0, 5)
  expectNear(r.points[0], {-5, 0, 5});
  expectNear(r.points[3], {5, 0, 5});
}

TEST(PathBezier, ReferenceLengthsRunSlightlyPastTheEnd) {
  Bezier b;
  b.points = straight(10);
  const auto tables = b.ReferenceLengths();
  ASSERT_EQ(tables.size(), 1u);
  EXPECT_EQ(tables[0].size(), 402u);  // 0 and 401 steps
  EXPECT_EQ(tables[0][0], 0.0f);
  EXPECT_NEAR(tables[0].back(), 10.025f, 0.002f);
}

TEST(PathBezier, ArcLengthToParameter) {
  const std::vector<float> table{0, 1, 2, 3, 4};
  struct Case {
    float length, t;
  } cases[] = {{0, 0}, {2, 0.5f}, {4, 1}, {2.5f, 0.625f}, {1.2f, 0.3f}, {0.00002f, 0}, {3.9999f, 1.0f}};
  for (const Case& c : cases) EXPECT_FLOAT_EQ(Bezier::CalculatetValue(table, c.length), c.t) << c.length;
}

TEST(PathBezier, WholeCopiesThatFit) {
  struct Case {
    std::vector<float> lengths;
    int copies;
    std::vector<int> perSegment;
    size_t slicePoints;
  } cases[] = {
      {{10}, 5, {5}, 11},    // copies share their boundary slices
      {{9}, 4, {4}, 10},     // the last copy does not fit whole: an empty tail
      {{10.5f}, 5, {5}, 11},
      {{3, 3}, 3, {1, 2}, 7}, // a copy spans the joint of two segments
  };
  for (const Case& c : cases) {
    Bezier b;
    const auto lists = b.MeshLengthsOnCurve({0, 1, 2}, c.lengths);
    size_t n = 0;
    for (auto& l : lists) n += l.size();
    EXPECT_EQ(b.NumMeshes, c.copies) << c.lengths[0];
    EXPECT_EQ(b.NumMeshesPerSegment, c.perSegment) << c.lengths[0];
    EXPECT_EQ(n, c.slicePoints) << c.lengths[0];
  }
  Bezier b;
  const auto lists = b.MeshLengthsOnCurve({0, 1, 2}, {3, 3});
  EXPECT_EQ(lists[1], (std::vector<float>{1, 2, 3}));  // 3 − 2 left of the first segment
}

TEST_F(Path, StraightPathPlacesFiveCopiesSharingSlices) {
  po->bezier.points = straight(10);
  po->UpdateNewMesh();
  EXPECT_EQ(po->distinctVertexPositions, (std::vector<float>{0, 1, 2}));
  EXPECT_FLOAT_EQ(po->MeshWidth, 2);
  EXPECT_FLOAT_EQ(po->MeshLength, 2);
  EXPECT_FLOAT_EQ(po->MeshHeight, 0);
  EXPECT_EQ(po->bezier.NumMeshes, 5);
  EXPECT_EQ(po->VertCount, 30);
  const Mesh& m = *po->getComponent<render::MeshFilter>()->mesh;
  ASSERT_EQ(m.vertices.size(), 30u);
  EXPECT_EQ(m.triangles(0).size(), 5u * 12u);
  EXPECT_EQ(m.uv.size(), 30u);
  // Copy k's vertex at slice s lies 2k + s along the path; the right edge at +x. The length table
  // runs one sample past the segment's end but is read as if it ended there, which draws the
  // copies together by 400/401.
  for (int k = 0; k < 5; ++k)
    for (int s = 0; s < 3; ++s) {
      expectNear(m.vertices[k * 6 + s * 2 + 1], {1, 0, (2.0f * k + s) * 400 / 401});
      expectNear(m.normals[k * 6 + s * 2], {0, 1, 0});
    }
  EXPECT_EQ(po->getComponent<render::MeshRenderer>()->material(), po->material);
}

TEST_F(Path, CurvedPathSpacingAndOrientation) {
  // A flat quarter bend of radius about 20, turning from +z towards +x.
  po->sceneObject().transform().setPosition({5, 0, 5});
  po->bezier.points = {{5, 0, 5}, {5, 0, 16}, {14, 0, 25}, {25, 0, 25}};
  po->UpdateNewMesh();
  ASSERT_GE(po->points.size(), 3u);
  const int copies = po->bezier.NumMeshes;
  EXPECT_GE(copies, 14);
  for (size_t i = 1; i < po->points.size(); ++i)  // one unit of arc between slices, so a chord a hair shorter
    EXPECT_NEAR(math::magnitude(po->points[i] - po->points[i - 1]), 1.0f, 0.01f) << i;
  const Mesh& m = *po->generatedMesh();
  for (int k = 0; k < copies; ++k)
    for (int s = 0; s < 3; ++s) {
      const size_t at = static_cast<size_t>(s + 2 * k);
      const Vec3 t = po->tangents[at];
      EXPECT_NEAR(t.y, 0, 1e-5f);
      EXPECT_NEAR(math::magnitude(t), 1, 1e-4f);
      expectNear(po->normals[at], {0, 1, 0});
      // The strip's right edge sits one unit to the right of the path, relative to the object.
      const Vec3 right = math::normalized(glm::cross(math::kUp, t));
      expectNear(m.vertices[k * 6 + s * 2 + 1], po->points[at] + right - Vec3(5, 0, 5));
    }
  // Smoothed tangents: the first stays, the others average with their predecessor.
  expectNear(po->tangents.front(), {0, 0, 1});
  EXPECT_GT(po->tangents.back().x, 0.9f);
}

TEST_F(Path, ColliderHasOneBoxPerCopy) {
  po->bezier.points = straight(10);
  po->UpdateNewMesh();
  const auto& c = po->colliderMesh();
  ASSERT_TRUE(c);
  const size_t cube = Mesh::cube()->vertices.size();
  ASSERT_EQ(c->vertices.size(), 5 * cube);
  Bounds first = Bounds::fromMinMax(c->vertices[0], c->vertices[0]);
  for (size_t i = 0; i < cube; ++i) first.encapsulate(Bounds::fromMinMax(c->vertices[i], c->vertices[i]));
  expectNear(first.min(), {-1, 0, 0});
  expectNear(first.max(), {1, 0, 2});
  expectNear(c->bounds.max(), {1, 0, 8 * 400.0f / 401 + 2});

  po->CustomHeightOfCollider = 3;
  po->UpdateCollider();
  EXPECT_NEAR(po->colliderMesh()->bounds.size().y, 3, 1e-4f);
  po->ResetCollider();  // back to the mesh's size
  EXPECT_NEAR(po->colliderMesh()->bounds.size().y, 0, 1e-4f);
  ASSERT_TRUE(po->getComponent<physics::MeshCollider>());
  EXPECT_EQ(po->getComponent<physics::MeshCollider>()->sharedMesh, po->colliderMesh());
  po->DisableCollider();
  EXPECT_FALSE(po->colliderMesh());
  EXPECT_FALSE(po->getComponent<physics::MeshCollider>()->sharedMesh);
  po->UseMeshCollider = false;
  po->UpdateMesh();
  EXPECT_FALSE(po->colliderMesh());
}

TEST(PathCollider, RaysHitTheBoxesAlongTheBend) {
  log::setEcho(false);
  Engine engine;
  physics::PhysicsSystem physics;
  engine.addSystem(&physics);
  SceneObject* o = engine.createObject("Wall");
  auto* po = o->addComponent<PathObject>();
  po->mesh = strip();
  po->bezier.points = {{0, 0, 0}, {0, 0, 11}, {9, 0, 20}, {20, 0, 20}};
  po->UpdateNewMesh();
  po->CustomHeightOfCollider = 2;  // the strip itself is flat
  po->UpdateCollider();
  engine.frame(0.02f);
  physics::RaycastHit hit;
  // Straight down onto the path near its start and past the bend; beside it nothing.
  EXPECT_TRUE(physics.raycast(po->points[3] + Vec3(0, 5, 0), {0, -1, 0}, 10, hit));
  EXPECT_NEAR(hit.distance, 4, 0.05f);
  EXPECT_TRUE(physics.raycast(po->points[po->points.size() - 4] + Vec3(0, 5, 0), {0, -1, 0}, 10, hit));
  EXPECT_FALSE(physics.raycast(po->points[3] + Vec3(-3, 5, 0), {0, -1, 0}, 10, hit));
  engine.removeSystem(&physics);
  log::setEcho(true);
}

TEST_F(Path, DrawFlagsShowTheFrameAtEverySlicePoint) {
  po->bezier.points = straight(10);
  po->UpdateNewMesh();
  auto& lines = render::FrameDrawLists::get().debugLines;
  lines.clear();
  po->afterFrame();
  EXPECT_TRUE(lines.empty());
  po->editorData.drawTangents = true;
  po->editorData.drawBinormals = true;
  po->afterFrame();
  ASSERT_EQ(lines.size(), 2 * po->points.size());
  expectNear(lines[0].b - lines[0].a, {0, 0, 15});  // tangent, red
  EXPECT_EQ(lines[0].colour, Vec4(1, 0, 0, 1));
  expectNear(lines[1].b - lines[1].a, {15, 0, 0});  // binormal, cyan
  lines.clear();
}

TEST_F(Path, SlicesCloserThanTheFourthDecimalMerge) {
  auto m = strip();
  m->vertices[2].z = 1.00004f;  // one vertex of the middle slice a hair off
  po->mesh = m;
  po->bezier.points = straight(10);
  po->UpdateNewMesh();
  EXPECT_EQ(po->distinctVertexPositions, (std::vector<float>{0, 1, 2}));
  EXPECT_EQ(po->bezier.NumMeshes, 5);
}

TEST_F(Path, ExtrusionAlongX) {
  po->ChangeExtrusionAxis("Y");
  EXPECT_EQ(po->extrusionAxis, ExtrusionAxis::Z);
  po->ChangeExtrusionAxis("X");
  EXPECT_EQ(po->extrusionAxis, ExtrusionAxis::X);
  auto m = strip();
  for (Vec3& v : m->vertices) std::swap(v.x, v.z);  // the same strip lying along x
  po->mesh = m;
  po->bezier.points = straight(10);
  po->UpdateNewMesh();
  EXPECT_EQ(po->distinctVertexPositions, (std::vector<float>{0, 1, 2}));
  EXPECT_EQ(po->bezier.NumMeshes, 5);
  // Forward is the negative binormal, so the strip's across axis (z) runs along −x.
  expectNear(po->generatedMesh()->vertices[1], {-1, 0, 0});
  po->ChangeExtrusionAxis("Z");
  EXPECT_EQ(po->extrusionAxis, ExtrusionAxis::Z);
}

TEST_F(Path, MissingMeshOrMaterial) {
  log::Capture cap;
  po->bezier.points = straight(10);
  po->mesh.reset();
  po->UpdateNewMesh();
  po->UpdateMesh();
  EXPECT_TRUE(cap.contains(log::Level::Error, "No mesh chosen"));
  EXPECT_TRUE(cap.contains(log::Level::Error, "No Mesh chosen"));
  EXPECT_FALSE(po->getComponent<render::MeshFilter>());

  po->mesh = strip();
  po->material.reset();
  po->UpdateNewMesh();
  EXPECT_TRUE(cap.contains(log::Level::Warning, "No material chosen"));
  EXPECT_EQ(po->VertCount, 30);
}

TEST_F(Path, CreateNewPathRebuildsOnShapeEdits) {
  po->sceneObject().transform().setPosition({2, 0, 0});
  po->CreateNewPath();
  EXPECT_EQ(po->bezier.points[0], Vec3(2, 0, 0));
  EXPECT_EQ(po->editorData.foldOutSegmentDataInInspector, std::vector<bool>{false});
  EXPECT_FALSE(po->editorData[1]);  // one past the end appends a flag
  EXPECT_EQ(po->editorData.foldOutSegmentDataInInspector.size(), 2u);
  po->UpdateNewMesh();
  const int before = po->VertCount;
  po->bezier.SetAnchorPoints({{2, 0, 0}, {42, 0, 40}});  // longer: the event places more copies
  EXPECT_GT(po->VertCount, before);
}
