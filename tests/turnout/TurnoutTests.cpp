// Turnouts: where blades, frog and rails fall for a given branch, meshes that face the right way
// on both hands, placement in world space, and blade sets thrown by the switch.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "TrackMeshes.h"
#include "Turnout.h"
#include "TurnoutMeshes.h"
#include "platform/core/Core.h"
#include "track/RailroadSwitch_v3.h"

using namespace turnoutmeshes;
using platform::json;
using platform::Vec3;

namespace {

constexpr float kRc = tracksection::railCentre();
constexpr float kHead = 2.0f * tracksection::TrackDimensions::kRailHeadHalfWidth;

// A common turnout: a 190 m curve, the tracks' own rails resuming 34.8 m on.
TurnoutGeometry standard(int side = 1) { return TurnoutGeometry::arc(190.0f, side, 34.8f); }

TEST(TurnoutGeometry, FrogLiesWhereTheInnerRailsCross) {
  const TurnoutGeometry g = standard();
  std::string why;
  ASSERT_TRUE(g.valid(why)) << why;
  // The branch's inner rail reaches the main line's right rail where the branch centre is two
  // rail spacings out: x = z^2 / 2R.
  EXPECT_NEAR(g.crossingZ(), std::sqrt(2.0f * 190.0f * 2.0f * kRc), 0.3f);
  EXPECT_GT(g.noseZ(), g.crossingZ());
  EXPECT_LT(g.noseZ(), g.crossingZ() + 1.0f);
  EXPECT_GT(g.heelZ(), 3.0f);
  EXPECT_LT(g.heelZ(), g.crossingZ() - 3.0f);
}

TEST(TurnoutGeometry, EachBladeSetClosesOneBladeAndOpensTheOther) {
  const TurnoutGeometry g = standard();
  const BladeCentres straight = bladeCentres(g, 0.0f, false), diverging = bladeCentres(g, 0.0f, true);
  // At the tips: a closed blade lies against the inside of its stock rail (a planed blade is
  // narrower than a head, so its centre sits less than a head width in); an open one stands clear.
  struct Case {
    const char* what;
    float blade, stock;
  } cases[] = {{"straight set, straight blade", straight.straight, kRc},
               {"straight set, curved blade", straight.curved, -kRc},
               {"diverging set, straight blade", diverging.straight, kRc},
               {"diverging set, curved blade", diverging.curved, -kRc}};
  const bool closed[] = {true, false, false, true};
  for (int i = 0; i < 4; ++i) {
    const float gap = std::abs(cases[i].blade - cases[i].stock);
    if (closed[i]) {
      EXPECT_GT(gap, 0.5f * kHead) << cases[i].what;
      EXPECT_LT(gap, kHead) << cases[i].what;
    } else {
      // Room for a flange between the stock rail's head and the planed blade's (30 % of a head).
      EXPECT_GT(gap - 0.5f * kHead - 0.15f * kHead, 0.1f) << cases[i].what;
    }
    // Blades stand on the gauge side of their stock rails.
    EXPECT_LT(std::abs(cases[i].blade), kRc) << cases[i].what;
  }
  // At the heel both sets meet the closure rails: the straight one on the main line, the curved
  // one on the branch.
  const float heel = g.heelZ();
  for (bool set : {false, true}) {
    const BladeCentres b = bladeCentres(g, heel, set);
    EXPECT_NEAR(b.straight, kRc, 1e-3f);
    EXPECT_NEAR(b.curved, g.branchX(heel) - kRc, 0.01f);
  }
}

TEST(TurnoutGeometry, RejectsBranchesThatMakeNoTurnout) {
  struct Case {
    const char* what;
    TurnoutGeometry g;
  };
  TurnoutGeometry shifted = standard(), backwards = standard(), shortMain = standard(), crossing = standard(),
                  broken = standard();
  broken.branch[5].y = std::nanf("");
  for (auto& p : shifted.branch) p.y += 0.5f;
  for (auto& p : backwards.branch) p.x = -p.x;
  shortMain.mainLength = 20.0f;
  for (auto& p : crossing.branch) p.y = -p.y;
  const Case cases[] = {{"too short to clear the rails", TurnoutGeometry::arc(190.0f, 1, 15.0f)},
                        {"not starting at the points", shifted},
                        {"running backwards", backwards},
                        {"main line ending before the frog", shortMain},
                        {"leaving to the other side", crossing},
                        {"a point that is not a number", broken},
                        {"no branch", TurnoutGeometry{}}};
  for (const Case& c : cases) {
    std::string why;
    EXPECT_FALSE(c.g.valid(why)) << c.what;
    EXPECT_FALSE(why.empty()) << c.what;
  }
}

// Front faces wind so that the cross product of their edges points along the normal.
int trianglesFacingAway(const platform::render::Mesh& m) {
  int bad = 0;
  for (const auto& sub : m.subMeshes)
    for (size_t i = 0; i + 2 < sub.size(); i += 3) {
      const Vec3 a = m.vertices[sub[i]], b = m.vertices[sub[i + 1]], c = m.vertices[sub[i + 2]];
      const Vec3 n = glm::cross(b - a, c - a);
      if (glm::length(n) < 1e-9f) continue;
      if (glm::dot(n, m.normals[sub[i]]) <= 0.0f) ++bad;
    }
  return bad;
}

TEST(TurnoutMeshes, BothHandsFaceOutwardsAndMirrorEachOther) {
  for (int lod = 0; lod < 3; ++lod) {
    const TurnoutLevel right = buildLevel(standard(1), lod), left = buildLevel(standard(-1), lod);
    for (const auto* level : {&right, &left})
      for (const auto* m : {level->fixed.get(), level->straightBlades.get(), level->divergingBlades.get()}) {
        ASSERT_FALSE(m->vertices.empty()) << m->name;
        std::string error;
        EXPECT_TRUE(m->validate(error)) << error;
        EXPECT_EQ(trianglesFacingAway(*m), 0) << m->name << (level == &left ? " (left hand)" : "");
      }
    const auto& r = right.fixed->bounds;
    const auto& l = left.fixed->bounds;
    EXPECT_NEAR(r.max().x, -l.min().x, 1e-4f) << lod;
    EXPECT_NEAR(r.min().x, -l.max().x, 1e-4f) << lod;
    // The combined bed and timbers reach across both tracks at the far end.
    EXPECT_GT(r.max().x, standard().branchX(34.0f) + 2.0f) << lod;
  }
}

// Highest point of a sub-mesh.
float top(const platform::render::Mesh& m, int sub) {
  float y = -1e9f;
  for (auto i : m.subMeshes[sub]) y = std::max(y, m.vertices[i].y);
  return y;
}

TEST(TrackMeshes, SurfacesThatOverlapAtJunctionsAreNeverCoplanar) {
  for (int lod = 0; lod < 3; ++lod) {
    const auto main = trackmeshes::visibleLevel(lod), branch = trackmeshes::branchLevel(lod);
    const TurnoutLevel turnout = buildLevel(standard(), lod);
    // A branch's bed under the main line's, a turnout's above both; rails all at one height.
    EXPECT_LT(top(*branch, 0), top(*main, 0) - 0.02f) << lod;
    EXPECT_GT(top(*turnout.fixed, 0), top(*main, 0) + 0.005f) << lod;
    EXPECT_FLOAT_EQ(top(*branch, 2), top(*main, 2)) << lod;
    EXPECT_FLOAT_EQ(top(*turnout.fixed, 2), top(*main, 2)) << lod;
    if (lod < 2) {
      EXPECT_GT(top(*turnout.fixed, 1), top(*main, 1) + 0.002f) << lod;  // timbers over sleepers
    }
  }
}

// A straight main line heading -z from (10, 0, 50) with the branch curving off to its left
// (towards +x), as world points.
turnout::TurnoutPlacement southbound() {
  turnout::TurnoutPlacement p;
  p.name = "Test turnout";
  p.points = {10, 0, 50};
  p.heading = {0, 0, -1};
  p.side = -1;
  p.mainLength = 34.8f;
  for (const auto& s : standard().branch) p.branch.push_back(p.points + Vec3(s.y, 0, -s.x));
  return p;
}

TEST(TurnoutPlacement, WorldBranchBecomesTheTurnoutsOwnFrame) {
  int next = 500;
  turnout::TurnoutContent t;
  std::string error;
  ASSERT_TRUE(turnout::makeTurnout(southbound(), "track/turnouts/test", next, t, error)) << error;
  // Heading -z, the branch to +x is on the left: the same geometry as the right-hand fixture.
  EXPECT_EQ(t.geometry.side, -1);
  EXPECT_NEAR(t.geometry.crossingZ(), standard().crossingZ(), 0.05f);
  EXPECT_NEAR(t.object["rotation"][1].get<float>(), 180.0f, 1e-3f);
  EXPECT_EQ(t.meshes.size(), 9u);
  for (auto& [path, bytes] : t.meshes) EXPECT_EQ(path.rfind("track/turnouts/test/test_turnout_", 0), 0u) << path;
  EXPECT_GT(next, 500);

  // A baked centre line runs on a few metres behind the points: the same turnout.
  auto overrun = southbound();
  for (float back : {0.5f, 2.0f, 3.25f}) overrun.branch.insert(overrun.branch.begin(), overrun.points + Vec3(0, 0.6f, back));
  turnout::TurnoutContent same;
  ASSERT_TRUE(turnout::makeTurnout(overrun, "track/turnouts/test", next, same, error)) << error;
  EXPECT_NEAR(same.geometry.crossingZ(), t.geometry.crossingZ(), 1e-3f);

  auto wrongSide = southbound();
  wrongSide.side = 1;
  EXPECT_FALSE(turnout::makeTurnout(wrongSide, "track/turnouts/test", next, t, error));
  EXPECT_NE(error.find("Test turnout"), std::string::npos) << error;
}

TEST(TurnoutPlacement, TakesAnSShapedSidingSampledFromItsSpline) {
  // A siding as the game lays them: one cubic, straight at both ends, 4.5 m over in 40 m, here
  // heading -z with the siding towards +x (on the left).
  const Vec3 p0(200, 2.4f, 110);
  turnout::TurnoutPlacement p;
  p.name = "Siding turnout";
  p.points = p0;
  p.heading = {0, 0, -1};
  p.side = -1;
  p.mainLength = 34.8f;
  p.branch = turnout::sampleBezierChain({p0, p0 + Vec3(0, 0, -20), p0 + Vec3(4.5f, 0, -20), p0 + Vec3(4.5f, 0, -40)}, 0.5f);
  int next = 1;
  turnout::TurnoutContent t;
  std::string error;
  ASSERT_TRUE(turnout::makeTurnout(p, "track/turnouts/test", next, t, error)) << error;
  const float zc = t.geometry.crossingZ();
  EXPECT_NEAR(t.geometry.branchX(zc), 2.0f * kRc, 0.1f);
  EXPECT_LT(t.geometry.heelZ(), zc);
}

TEST(TurnoutPlacement, BezierSamplesAreEvenAndEndAtTheLastPoint) {
  const std::vector<Vec3> c = {{0, 0, 0}, {0, 0, 10}, {0, 0, 20}, {0, 0, 30}, {0, 0, 33}, {0, 0, 37}, {0, 0, 40.2f}};
  const auto s = turnout::sampleBezierChain(c, 0.5f);
  ASSERT_GT(s.size(), 70u);
  EXPECT_EQ(s.front(), c.front());
  EXPECT_NEAR(glm::distance(s.back(), c.back()), 0.0f, 1e-5f);
  for (size_t i = 1; i + 1 < s.size(); ++i) EXPECT_NEAR(glm::distance(s[i], s[i - 1]), 0.5f, 0.02f) << i;
}

// Drops mesh references, so the turnout loads without its files.
void dropMeshes(json& j) {
  if (j.is_object()) {
    if (j.value("type", "") == "MeshFilter") j["fields"] = json::object();
    for (auto& [k, v] : j.items()) dropMeshes(v);
  } else if (j.is_array()) {
    for (auto& v : j) dropMeshes(v);
  }
}

TEST(TurnoutPlacement, ThrowingTheSwitchSwapsWhichBladeSetShows) {
  using Varnock::RailroadSystem::RailroadSwitch_v3;
  for (bool diverging : {false, true}) {
    auto p = southbound();
    p.diverging = diverging;
    int next = 500;
    turnout::TurnoutContent t;
    std::string error;
    ASSERT_TRUE(turnout::makeTurnout(p, "track/turnouts/test", next, t, error)) << error;
    dropMeshes(t.object);
    json sw = {{"type", "RailroadSwitch_v3"}, {"fields", {{"Activated", diverging}}}};
    turnout::wireToSwitch(sw["fields"], t);
    json doc = {{"objects", json::array({t.object, json{{"name", "Switch"}, {"id", 1}, {"components", {sw}}}})}};
    platform::Engine engine;
    ASSERT_TRUE(engine.loadSceneDocument(doc, "turnout test", error)) << error;
    auto* s = engine.find("Switch")->getComponent<RailroadSwitch_v3>();
    platform::SceneObject* straight = engine.find("Test turnout/Blades straight");
    platform::SceneObject* branch = engine.find("Test turnout/Blades diverging");
    ASSERT_TRUE(s && straight && branch);
    auto shows = [&](bool onBranch) {
      EXPECT_EQ(straight->activeSelf(), !onBranch) << "started diverging: " << diverging;
      EXPECT_EQ(branch->activeSelf(), onBranch) << "started diverging: " << diverging;
      EXPECT_EQ(s->Activated, onBranch);
    };
    shows(diverging);
    s->SwitchRails();
    shows(!diverging);
    s->SwitchRails();
    shows(diverging);
  }
}

}  // namespace
