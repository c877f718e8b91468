// The spline mesh renderer: bending and welding base meshes along a spline, the output objects,
// levels of detail, caps, the vertex limit with and without auto split, and bad input.
#include <gtest/gtest.h>

#include <cmath>

#include "TrackFixtures.h"
#include "platform/core/Log.h"

using namespace Varnock::Splines;
using namespace platform;
using trackfix::Track;

namespace {

// Non-fatal checks per component, so one failing axis does not hide the other two. The default
// tolerance suits straight splines near the origin; tests on curved or moved splines pass a wider
// one.
void expectNear(const Vec3& a, const Vec3& b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

// An empty mesh counts as finite, because there is no vertex to reject, so emptiness has to be
// checked separately.
bool allFinite(const SplineMesh& m) {
  for (auto& v : m.vertices)
    if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) return false;
  return true;
}

// Google Test builds a new fixture object for each test, so an engine, a track or a limit changed
// by one test does not reach the next.
class RendererTest : public ::testing::Test {
 protected:
  // Members are initialised in declaration order, and the track is built from this engine, so the
  // engine has to stay declared above it.
  Engine engine{EngineConfig{"", 0.02f, 8, false}};
  Track track = trackfix::straightTrack(engine);

  // at() throws when there is no output for level k, so a generation that produced nothing fails
  // the test here instead of reading past the list.
  SplineMesh& visible(int k = 0) { return *track.renderer->GeneratedMeshes().at(k)->HeldMesh(); }
  std::vector<std::string> childNames() const {
    std::vector<std::string> names;
    for (auto& c : track.object->children()) names.push_back(c->name());
    return names;
  }
};

TEST_F(RendererTest, FifteenUnitStraightGivesFifteenWeldedCopies) {
  log::Capture cap;
  // Assigning the profile generates the meshes at once, with no ExtrudeMesh call. Tests therefore
  // set offsets, limits and modes before this call, and start the log capture before it too.
  track.renderer->SetMeshGenerationProfile(trackfix::profileWith(trackfix::plank(-0.5f, 0.5f)));
  SplineMesh& m = visible();
  // 4 vertices for the first copy, then 2 per copy: each start edge welds to the previous end edge.
  EXPECT_EQ(m.vertices.size(), 4u + 14u * 2u);
  ASSERT_EQ(m.subMeshCount(), 1);
  // Welding saves vertices but no triangles: 15 copies of two triangles keep 15 * 6 = 90 indices,
  // spread over 32 shared vertices.
  EXPECT_EQ(m.subMeshes[0].size(), 15u * 6u);
  EXPECT_EQ(m.uv2, m.uv);
  expectNear(m.bounds.min(), Vec3(-1, 0, 0));
  expectNear(m.bounds.max(), Vec3(1, 0, 15));
  EXPECT_TRUE(cap.contains(
      "Track Mesh Generated\nVertices: 32 Normals: 32 Uvs: 32 Tangents: 32 subMeshCount: 1 "
      "(Base Mesh Vertices: 4 Segments Count: 8 Length: 15m)"));
  for (auto& t : m.tangents) EXPECT_EQ(t.w, 0.0f);
}

TEST_F(RendererTest, VerticesLandBetweenTheirFramesByTheirDepth) {
  // z from -0.5 to 0.5: length 1; the middle row (z = 0) lands halfway between two frames.
  track.renderer->SetMeshGenerationProfile(trackfix::profileWith(trackfix::plankWithMiddle(-0.5f, 0.5f)));
  SplineMesh& m = visible();
  // std::unique merges neighbours only, so the depths are sorted first. The tolerance folds the
  // vertices across one row, which can differ by rounding, into a single depth.
  std::vector<float> zs;
  for (auto& v : m.vertices) zs.push_back(v.z);
  std::sort(zs.begin(), zs.end());
  zs.erase(std::unique(zs.begin(), zs.end(), [](float a, float b) { return std::fabs(a - b) < 1e-4f; }), zs.end());
  // Each of the 15 copies adds a middle row and an end row to the one starting row, giving 1 + 15
  // * 2 = 31 depths.
  ASSERT_EQ(zs.size(), 31u);  // 0, 0.5, 1, … 15
  for (size_t i = 0; i < zs.size(); ++i) EXPECT_NEAR(zs[i], 0.5f * static_cast<float>(i), 1e-3f);
}

TEST_F(RendererTest, DepthRangeAlwaysContainsZero) {
  // z from 0.5 to 2: minZ stays 0, so the length is 2 and frames fall 2 apart.
  track.renderer->SetMeshGenerationProfile(trackfix::profileWith(trackfix::plank(0.5f, 2.0f)));
  // The step between frames comes from the base mesh: a length of 2 over 15 units leaves a
  // remainder of 1, which is taken up by the last intervals. The first interval keeps its full 2
  // units, so the vertex at depth 0.5 lands at 0.25 * 2 = 0.5.
  SplineMesh& m = visible();
  ASSERT_EQ(track.spline->OrientedPoints().size(), 9u);  // 0, 2, … 14, then the end
  float minZ = 1e9f;
  for (auto& v : m.vertices) minZ = std::min(minZ, v.z);
  EXPECT_NEAR(minZ, 0.5f, 1e-3f);  // f = 0.25 of the first 2-unit segment
}

// The curve runs from the origin to (30, 0, 30) around (30, 0, 0). A strip 2 wide bent along it
// has its edges at radius 29 and 31, and a strip that pinched or twisted in the bend would leave
// those two circles or tilt its normals.
TEST_F(RendererTest, CurvedMeshKeepsItsWidthAndItsNormalsUp) {
  trackfix::quarterCircle(*track.spline, 30.0f);
  track.renderer->SetMeshGenerationProfile(trackfix::profileWith(trackfix::plank(-0.5f, 0.5f)));
  SplineMesh& m = visible();
  // The arc is about 47 units long, so one-unit copies give well over 40 vertices. The assertion
  // keeps the loop below from passing on a nearly empty mesh.
  ASSERT_GT(m.vertices.size(), 40u);
  const Vec3 centre(30, 0, 0);
  for (size_t i = 0; i < m.vertices.size(); ++i) {
    const float r = glm::length(m.vertices[i] - centre);
    // The margin of 0.05 covers the small distance between a cubic curve and a true circle.
    EXPECT_TRUE(std::fabs(r - 29.0f) < 0.05f || std::fabs(r - 31.0f) < 0.05f) << i << " r=" << r;
    expectNear(m.normals[i], Vec3(0, 1, 0), 1e-4f);
  }
  // The outer edge sets both extremes: it starts at x = 30 - 31 = -1 and ends at z = 31. The inner
  // edge stays within those bounds.
  expectNear(m.bounds.min(), Vec3(-1, 0, 0), 0.05f);
  expectNear(m.bounds.max(), Vec3(30, 0, 31), 0.05f);
}

TEST_F(RendererTest, MeshIsExpressedInTheRenderersFrame) {
  // The object is moved and turned before the first generation, so the spline is already off the
  // world axes when its frames are sampled.
  track.object->transform().setPosition(Vec3(100, 5, -20));
  track.object->transform().setRotation(math::euler(0, 30, 0));
  track.renderer->SetMeshGenerationProfile(trackfix::profileWith(trackfix::plank(-0.5f, 0.5f)));
  SplineMesh& m = visible();
  // These are the bounds of the unmoved track. Vertices left in world space would put them around
  // (100, 5, -20) instead, and the object's transform would then be applied twice when drawing.
  expectNear(m.bounds.min(), Vec3(-1, 0, 0), 1e-3f);
  expectNear(m.bounds.max(), Vec3(1, 0, 15), 1e-3f);
}

TEST_F(RendererTest, OutputsFollowTheProfile) {
  // The last argument is the number of levels of detail, here three, each of which gets an output
  // object of its own.
  auto profile = trackfix::profileWith(trackfix::plank(-0.5f, 0.5f), 3);
  profile->meshColliders.push_back(trackfix::plank(-0.5f, 0.5f));
  profile->miniMapMeshes.push_back(trackfix::plank(-0.5f, 0.5f));
  track.renderer->SetMeshGenerationProfile(profile);
  const auto names = childNames();
  // Collider names count from 1, while level and minimap names count from 0. Lookups by name, such
  // as the one for the first indicator, depend on this.
  for (const char* n : {"Aux1", "Aux2", "Mesh_LOD0", "Mesh_LOD1", "Mesh_LOD2", "Collider_1", "miniMap_0"})
    EXPECT_NE(std::find(names.begin(), names.end(), n), names.end()) << n;
  const auto& h = track.renderer->LODTransitionHeights();
  ASSERT_EQ(h.size(), 3u);
  // The heights fall from level to level and are worked out again for the current number of
  // levels. The last one is 0.05 whether there are three, two or one, so index 1 goes from 0.4 to
  // 0.05 once the third level is gone.
  EXPECT_NEAR(h[0], 0.6667f, 1e-4f);
  EXPECT_NEAR(h[1], 0.4f, 1e-6f);
  EXPECT_NEAR(h[2], 0.05f, 1e-6f);
  EXPECT_EQ(track.renderer->GeneratedMinimaps()[0]->sceneObject().layer(), 12);
  // The collider is bent and welded as the visible mesh is, so 15 copies again come to 4 + 14 * 2
  // = 32 vertices.
  EXPECT_EQ(track.renderer->GeneratedColliders()[0]->HeldMesh()->vertices.size(), 32u);

  // Removing a level destroys the output of the highest index; adding one creates the next.
  profile->baseMeshLODS.pop_back();
  // The profile was edited in place, which the renderer is not told about, so generation is asked
  // for explicitly. It then brings the number of output objects in line with the lists in the
  // profile.
  track.renderer->ExtrudeMesh();
  EXPECT_EQ(track.renderer->GeneratedMeshes().size(), 2u);
  // The object has to leave the hierarchy too, and not just the renderer's list, or a stale level
  // would stay in the scene.
  EXPECT_EQ(track.object->findChild("Mesh_LOD2"), nullptr);
  EXPECT_NEAR(track.renderer->LODTransitionHeights()[1], 0.05f, 1e-6f);
  profile->baseMeshLODS.resize(1);
  track.renderer->ExtrudeMesh();
  ASSERT_EQ(track.renderer->LODTransitionHeights().size(), 1u);
  EXPECT_NEAR(track.renderer->LODTransitionHeights()[0], 0.05f, 1e-6f);
  profile->baseMeshLODS.push_back(trackfix::plank(-0.5f, 0.5f));
  track.renderer->ExtrudeMesh();
  EXPECT_NE(track.object->findChild("Mesh_LOD1"), nullptr);
}

TEST_F(RendererTest, IndicatorsHangUnderTheFirstColliderOrAreRemoved) {
  auto profile = trackfix::profileWith(trackfix::plank(-0.5f, 0.5f));
  profile->meshColliders.push_back(trackfix::plank(-0.5f, 0.5f));
  profile->idicatorMeshes.push_back(trackfix::plank(-0.5f, 0.5f));
  // The switch is read during generation, so it is set before the profile here, and turning it off
  // further down takes an ExtrudeMesh call to show.
  track.renderer->renderIndicators = true;
  track.renderer->SetMeshGenerationProfile(profile);
  ASSERT_EQ(track.renderer->GeneratedIndicators().size(), 1u);
  SceneObject& ind = track.renderer->GeneratedIndicators()[0]->sceneObject();
  EXPECT_EQ(ind.layer(), 13);
  // The indicator is a child of the collider object and not of the track, hence the path
  // "Collider_1/Indicator_0" used below.
  EXPECT_EQ(ind.parent(), &track.renderer->GeneratedColliders()[0]->sceneObject());
  track.renderer->renderIndicators = false;
  track.renderer->ExtrudeMesh();
  EXPECT_TRUE(track.renderer->GeneratedIndicators().empty());
  EXPECT_EQ(track.object->findChild("Collider_1/Indicator_0"), nullptr);
}

TEST_F(RendererTest, CapsOnAnOpenSplineNoneOnALoop) {
  // The template lives outside the scene and is owned by the test. The profile refers to it
  // through a raw pointer, so it has to stay alive through the generations that follow.
  auto capTemplate = std::make_unique<SceneObject>("Cap");
  auto profile = trackfix::profileWith(trackfix::plank(-0.5f, 0.5f));
  profile->startCap = Template(capTemplate.get());
  profile->endCap = Template(capTemplate.get());
  track.renderer->SetMeshGenerationProfile(profile);
  SceneObject* start = track.object->findChild("StartingCap");
  SceneObject* end = track.object->findChild("EndingCap");
  ASSERT_TRUE(start && end);
  expectNear(start->transform().position(), Vec3(0, 0, 0));
  expectNear(end->transform().position(), Vec3(0, 0, 15));
  expectNear(end->transform().forward(), Vec3(0, 0, 1));
  // The tag component tells caps from the other children. The count below relies on it instead of
  // on names, so a duplicate is found whatever it is called.
  EXPECT_NE(end->getComponent<SMR_MeshCapTag>(), nullptr);
  track.renderer->ExtrudeMesh();  // re-placing does not pile up caps
  int caps = 0;
  for (auto& c : track.object->children()) caps += c->getComponent<SMR_MeshCapTag>() ? 1 : 0;
  EXPECT_EQ(caps, 2);

  // A loop: a square of four curves back to the start.
  Spline& s = *track.spline;
  // Three more curves bring the spline to four, which is 3 * 4 + 1 = 13 control points, the number
  // of positions assigned next.
  s.AddCurve();
  s.AddCurve();
  s.AddCurve();
  s.SetControlPointsPositions({Vec3(0, 0, 0), Vec3(0, 0, 5), Vec3(0, 0, 10), Vec3(0, 0, 15), Vec3(5, 0, 15),
                               Vec3(10, 0, 15), Vec3(15, 0, 15), Vec3(15, 0, 10), Vec3(15, 0, 5), Vec3(15, 0, 0),
                               Vec3(10, 0, 0), Vec3(5, 0, 0), Vec3(0, 0, 0)});
  s.SetLoop(true);
  track.renderer->ExtrudeMesh();
  EXPECT_EQ(track.object->findChild("StartingCap"), nullptr);
  EXPECT_EQ(track.object->findChild("EndingCap"), nullptr);
  // The sides add up to 60 units, so one-unit copies give roughly 120 vertices. This shows that
  // the loop was generated and that the caps are not missing merely because nothing was built.
  EXPECT_GT(visible().vertices.size(), 100u);
}

TEST_F(RendererTest, VertexLimitWithoutSplitKeepsTheTruncatedMesh) {
  log::Capture cap;
  track.spline->SetNewCurveLength(7000.0f);  // 7000 segments of 11 new vertices: over 65000
  // The new curve length takes effect when a curve is built, so Reset has to follow it. 7000
  // segments of 11 vertices would come to more than 77000.
  track.spline->Reset();
  track.renderer->SetAutoSplit(false);
  track.renderer->SetVerticesLimit(100);  // ignored without auto split
  track.renderer->SetMeshGenerationProfile(trackfix::profileWith(trackfix::wideStrip(10)));
  EXPECT_TRUE(cap.contains(log::Level::Warning,
                           "Meshes cannot have more than 65000 vertices. \nIf you need to go even further, please use "
                           "the Split Spline operation to reduce the size of your spline and keep building using the "
                           "newly created spline OR enable the Auto Split Property"));
  const size_t n = visible().vertices.size();
  // Rows of 11 vertices fit 5909 times into 65000, which makes 64999, so a mesh cut at the hard
  // limit falls in this range. A count near 100 would mean that the renderer's own limit had been
  // applied.
  EXPECT_GT(n, 64000u);
  EXPECT_LE(n, 65000u);
  EXPECT_EQ(track.renderer->MeshGenerationMethodValue(), MeshGenerationMethod::Manual);
}

TEST_F(RendererTest, RealtimeModeIsSwitchedOffByTheLimit) {
  log::Capture cap;
  track.spline->SetNewCurveLength(7000.0f);
  track.spline->Reset();
  track.renderer->SetAutoSplit(false);
  // Realtime is chosen before the profile, so the generation that runs into the limit already runs
  // in that mode. The warning then gains a second line, and the renderer falls back to Manual.
  track.renderer->SetMeshGenerationMethod(MeshGenerationMethod::Realtime);
  track.renderer->SetMeshGenerationProfile(trackfix::profileWith(trackfix::wideStrip(10)));
  EXPECT_TRUE(cap.contains("OR enable the Auto Split Property\nRealtime mesh generation disabled."));
  EXPECT_EQ(track.renderer->MeshGenerationMethodValue(), MeshGenerationMethod::Manual);
}

TEST_F(RendererTest, AutoSplitCutsTheSplineIntoPiecesUnderTheLimit) {
  log::Capture cap;
  Spline& s = *track.spline;
  s.SetNewCurveLength(20.0f);
  s.Reset();
  for (int i = 0; i < 4; ++i) s.AddCurve();  // 100 units in five curves
  // A limit of 70 admits 4 + 33 * 2 = 70 vertices, which is 34 copies. That covers one curve of 20
  // units but not two, so the first piece ends at the joint at z = 20.
  track.renderer->SetVerticesLimit(70);       // about 34 one-unit copies of a plank
  track.renderer->SetMeshGenerationProfile(trackfix::profileWith(trackfix::plank(-0.5f, 0.5f)));
  EXPECT_TRUE(cap.contains(log::Level::Warning, "Vertices limit reached. Auto split triggered."));
  EXPECT_TRUE(cap.contains("Spline Splitted Successfully!"));
  // Pieces are root objects of the scene and not children of the track, so they are gathered from
  // the roots. The last check relies on the first root being the piece that holds the start of the
  // spline.
  std::vector<SplineMeshRenderer*> pieces;
  for (auto& r : engine.scene().roots())
    if (auto* smr = r->getComponent<SplineMeshRenderer>()) pieces.push_back(smr);
  // With at most 34 units to a piece, 100 units need three pieces or more.
  ASSERT_GE(pieces.size(), 3u);
  float total = 0.0f;
  for (auto* p : pieces) {
    const SplineMesh& m = *p->GeneratedMeshes().at(0)->HeldMesh();
    EXPECT_LE(m.vertices.size(), 70u);
    EXPECT_GT(m.vertices.size(), 0u);
    total += p->GetSpline()->Length();
  }
  // The lengths have to add up to the original spline, which shows that no stretch was lost or
  // covered twice by the cuts.
  EXPECT_NEAR(total, 100.0f, 0.5f);
  // The pieces meet end to start.
  expectNear(pieces[0]->GetSpline()->GetPoint(1.0f), Vec3(0, 0, 20), 1e-3f);
}

// After an auto split, each piece holds exactly what generating that piece afresh gives, however
// much of the first attempt the shortened piece kept.
TEST_F(RendererTest, AutoSplitPiecesMatchAFreshGenerationOfEachPiece) {
  Spline& s = *track.spline;
  std::vector<Vec3> p;
  const int curves = 6;
  // The loop runs once more than there are curves, to add the closing joint without handles: 6 * 3
  // + 1 = 19 points. The joints swing sideways and climb, so position and orientation both change
  // along the way.
  for (int k = 0; k <= curves; ++k) {
    const Vec3 joint(4.0f * std::sin(0.9f * k), 0.2f * k, 20.0f * k);
    p.push_back(joint);
    if (k < curves) {
      p.push_back(joint + Vec3(1, 0, 7));
      p.push_back(joint + Vec3(-1, 0, 13));
    }
  }
  s.SetControlPointsPositions(p);
  s.ResetRotations();
  // Modes go by joint and not by control point, so six curves take seven of them.
  s.SetModes(std::vector<BezierHandlesAlignment>(curves + 1, BezierHandlesAlignment::Automatic));
  s.ResetNormals();
  // Automatic joints derive their handles from neighbouring joints, so this comes after the
  // positions and modes are in place.
  s.UpdateAllHandlesAligment();
  track.renderer->SetVerticesLimit(150);
  track.renderer->SetMeshGenerationProfile(trackfix::profileWith(trackfix::wideStrip(3), 2));
  std::vector<SplineMeshRenderer*> pieces;
  for (auto& r : engine.scene().roots())
    if (auto* smr = r->getComponent<SplineMeshRenderer>()) pieces.push_back(smr);
  ASSERT_GE(pieces.size(), 3u);
  for (auto* piece : pieces) {
    std::vector<SplineMesh> split;
    // Copied by value, because the ExtrudeMesh call below generates into the same outputs and the
    // comparison needs the data from before it.
    for (auto& out : piece->GeneratedMeshes()) split.push_back(*out->HeldMesh());
    piece->ExtrudeMesh();
    ASSERT_EQ(piece->GeneratedMeshes().size(), split.size());
    for (size_t k = 0; k < split.size(); ++k) {
      const SplineMesh& fresh = *piece->GeneratedMeshes()[k]->HeldMesh();
      // Two empty meshes would compare equal, so the fresh one has to contain something.
      EXPECT_GT(fresh.vertices.size(), 0u);
      // The comparison is exact on purpose. A piece that kept frames sampled for the longer spline
      // would differ slightly in spacing, which a tolerance could hide.
      EXPECT_EQ(fresh.vertices, split[k].vertices) << piece->name() << " level " << k;
      EXPECT_EQ(fresh.normals, split[k].normals);
      EXPECT_EQ(fresh.tangents, split[k].tangents);
      EXPECT_EQ(fresh.uv, split[k].uv);
      EXPECT_EQ(fresh.uv2, split[k].uv2);
      EXPECT_EQ(fresh.subMeshes, split[k].subMeshes);
    }
  }
}

TEST_F(RendererTest, ASegmentLargerThanTheLimitIsNotSplitForever) {
  log::Capture cap;
  // The first copy alone needs four vertices, so with a limit of 2 no cut can make a piece fit.
  // Splitting has to stop with a message, leaving the track as the one root object.
  track.renderer->SetVerticesLimit(2);
  track.renderer->SetMeshGenerationProfile(trackfix::profileWith(trackfix::plank(-0.5f, 0.5f)));
  EXPECT_TRUE(cap.contains("cannot be split"));
  EXPECT_EQ(engine.scene().roots().size(), 1u);
}

TEST_F(RendererTest, BadInputWarnsNamingTheObjectAndMakesNoMesh) {
  struct Case {
    const char* what;
    std::vector<Vec3> points;
    const char* text;
  };
  const Case cases[] = {
      {"three points", {Vec3(0), Vec3(0, 0, 1), Vec3(0, 0, 2)}, "Track: the spline needs at least one curve"},
      {"NaN", {Vec3(0), Vec3(0, NAN, 1), Vec3(0, 0, 2), Vec3(0, 0, 3)}, "Track: the spline has control points that are not finite"},
      {"zero length", {Vec3(1), Vec3(1), Vec3(1), Vec3(1)}, "Track: curve 0 of the spline has zero length"},
  };
  auto profile = trackfix::profileWith(trackfix::plank(-0.5f, 0.5f));
  for (const Case& c : cases) {
    // A new capture for each case, so a warning logged by an earlier case cannot satisfy a later
    // one.
    log::Capture cap;
    track.spline->SetControlPointsPositions(c.points);
    // Setting the same profile again still starts a generation, which is what makes the loop test
    // each set of points.
    track.renderer->SetMeshGenerationProfile(profile);
    EXPECT_TRUE(cap.contains(log::Level::Warning, c.text)) << c.what;
    // No case builds a mesh, so the list stays empty from one case to the next. A valid case
    // placed among them would leave outputs behind and break this check.
    EXPECT_TRUE(track.renderer->GeneratedMeshes().empty()) << c.what;
  }
}

TEST_F(RendererTest, ProfileAndBaseMeshProblemsAreReported) {
  log::Capture cap;
  track.renderer->ExtrudeMesh();
  EXPECT_TRUE(cap.contains(log::Level::Warning,
                           "Track: Mesh Generation Profile Cannot be null. Please Select a profile and try again."));
  // The third argument leaves out the UVs and the fourth names the mesh, so the warning can be
  // checked for naming the mesh at fault.
  track.renderer->SetMeshGenerationProfile(trackfix::profileWith(trackfix::plank(-0.5f, 0.5f, false, "Bare")));
  EXPECT_TRUE(cap.contains(log::Level::Warning,
                           "Bare is not UV mapped. Mesh segment must be UV mapped for mesh generation to work."));
  // Both depths are 0, so the length is 0. That length is the step along the spline and the
  // divisor for each vertex's depth, so such a mesh has to be refused before either is used.
  track.renderer->SetMeshGenerationProfile(trackfix::profileWith(trackfix::plank(0.0f, 0.0f, true, "Flat")));
  EXPECT_TRUE(cap.contains(log::Level::Warning, "Flat has no length along z."));
  // A refused base mesh still has an output entry. It may hold no mesh or an empty one, and both
  // are accepted.
  auto held = track.renderer->GeneratedMeshes().at(0)->HeldMesh();
  EXPECT_TRUE(!held || (held->vertices.empty() && allFinite(*held)));
}

TEST_F(RendererTest, CopiedOutputGetsItsOwnMesh) {
  track.renderer->SetMeshGenerationProfile(trackfix::profileWith(trackfix::plank(-0.5f, 0.5f)));
  SceneObject* copy = engine.instantiate(*track.object);
  auto* other = copy->getComponent<SplineMeshRenderer>();
  ASSERT_NE(other, nullptr);
  // Taken from the copy's own hierarchy by name, so the component under test is certain to belong
  // to the copy and not to the source track.
  auto* out = copy->findChild("Mesh_LOD0")->getComponent<SMR_GeneratedMesh>();
  SplineMesh* mine = track.renderer->GeneratedMeshes()[0]->Mesh();
  // Asking the copy for its mesh must not hand back the one the source uses, or generating one
  // track would change the other.
  SplineMesh* theirs = out->Mesh();
  EXPECT_NE(mine, theirs);
  EXPECT_EQ(theirs->name, "Mesh [" + std::to_string(out->instanceId()) + "]");
  EXPECT_EQ(out->Mesh(), theirs);  // stable once owned
}

// The stand-alone holder puts its mesh on the object's mesh filter (adding one), so the mesh it
// hands out is the one drawn; a copy gets a mesh of its own.
TEST_F(RendererTest, UniqueMeshPutsItsOwnMeshOnTheMeshFilter) {
  SceneObject* o = engine.createObject("Rock");
  auto* holder = o->addComponent<UniqueMesh>();
  EXPECT_EQ(o->getComponent<render::MeshFilter>(), nullptr);
  // The filter is added on the first request and not when the holder is attached, as the null
  // check above shows.
  render::MeshFilter* filter = holder->meshFilter();
  ASSERT_NE(filter, nullptr);
  EXPECT_EQ(o->getComponent<render::MeshFilter>(), filter);
  SplineMesh* mine = holder->mesh();
  EXPECT_EQ(filter->mesh.get(), mine);
  EXPECT_EQ(mine->name, "Mesh [" + std::to_string(holder->instanceId()) + "]");
  EXPECT_EQ(holder->mesh(), mine);
  SceneObject* copy = engine.instantiate(*o);
  auto* theirs = copy->getComponent<UniqueMesh>();
  // The copy is asked for its mesh before its filter is read, since that request is what gives it
  // a mesh of its own. The filter then has to point at the new one.
  EXPECT_NE(theirs->mesh(), mine);
  EXPECT_EQ(copy->getComponent<render::MeshFilter>()->mesh.get(), theirs->mesh());
}

TEST_F(RendererTest, ColliderCarriesItsCentreLineRunningPastOpenEnds) {
  auto profile = trackfix::profileWith(trackfix::plank(-0.5f, 0.5f));
  auto strip = trackfix::plank(-0.5f, 0.5f);
  for (auto& v : strip->vertices) v.y = 0.6f;  // running surface 0.6 above the spline, 2 wide
  profile->meshColliders.push_back(strip);
  // The offset moves the centre line as well: 0.6 from the strip plus 0.25 from the offset gives
  // the height of 0.85 expected below.
  track.renderer->SetMeshOffset(Vec3(0, 0.25f, 0));
  track.renderer->SetMeshGenerationProfile(profile);
  const RailCentreLine line = track.renderer->GeneratedColliders()[0]->CentreLine();
  // 15 / 0.5 + 1 = 31 points lie on the spline, and 3 / 0.5 = 6 more extend beyond each open end,
  // so the line runs from z = -3 to z = 18.
  ASSERT_EQ(line.size(), 31u + 12u);  // 0 … 15 every 0.5 m, and 3 m past each end
  expectNear(line.position.front(), Vec3(0, 0.85f, -3.0f), 1e-3f);
  expectNear(line.position.back(), Vec3(0, 0.85f, 18.0f), 1e-3f);
  EXPECT_FLOAT_EQ(line.width, 2.0f);
  for (size_t i = 0; i < line.size(); ++i) {
    expectNear(line.tangent[i], Vec3(0, 0, 1));
    expectNear(line.up[i], Vec3(0, 1, 0));
  }
  // 16 points is the one-unit sampling made for the mesh. If the centre line stored its half-unit
  // samples in the same cache, there would be 31.
  EXPECT_EQ(track.spline->OrientedPoints().size(), 16u);  // the generation's cache is kept
}

TEST_F(RendererTest, AppendedSplineContinuesAndTakesTheJointsCaps) {
  auto capTemplate = std::make_unique<SceneObject>("Cap");
  auto profile = trackfix::profileWith(trackfix::plank(-0.5f, 0.5f));
  profile->startCap = Template(capTemplate.get());
  profile->endCap = Template(capTemplate.get());
  track.renderer->SetMeshGenerationProfile(profile);
  // The new object starts where this spline ends. The caps at the joint go from both sides,
  // leaving one at each outer end of the pair.
  SceneObject* next = track.renderer->ConnectNewRenderer();
  ASSERT_NE(next, nullptr);
  auto* spline = next->getComponent<Spline>();
  expectNear(spline->GetPoint(0.0f), Vec3(0, 0, 15), 1e-3f);
  expectNear(spline->GetPoint(1.0f), Vec3(0, 0, 30), 1e-3f);
  EXPECT_EQ(track.object->findChild("EndingCap"), nullptr);
  EXPECT_NE(track.object->findChild("StartingCap"), nullptr);
  EXPECT_EQ(next->findChild("StartingCap"), nullptr);
  EXPECT_NE(next->findChild("EndingCap"), nullptr);
  // The connected piece is generated as part of the call, with the same base mesh over another 15
  // units, hence 32 vertices again.
  EXPECT_EQ(next->getComponent<SplineMeshRenderer>()->GeneratedMeshes()[0]->HeldMesh()->vertices.size(), 32u);
}

TEST(RendererMath, LerpValueAndLimitSetter) {
  // 5 lies halfway from 0 to 10, so the result lies halfway from 100 to 200.
  EXPECT_FLOAT_EQ(SplineMeshRenderer::GetLerpValue(5, 0, 10, 100, 200), 150.0f);
  // A renderer without a scene object is enough here, because the setter only clamps its value, to
  // the range 0 to 65000.
  SplineMeshRenderer r;
  r.SetVerticesLimit(-5);
  EXPECT_EQ(r.VerticesLimit(), 0);
  r.SetVerticesLimit(1000000);
  EXPECT_EQ(r.VerticesLimit(), 65000);
}

}  // namespace
