// The route manager: numbering, handing routes to locomotives, sampling, one manager per scene.
#include <gtest/gtest.h>

#include <cmath>

#include "FakeLocomotive.h"
#include "track/RouteManager.h"

using namespace platform;
using namespace Varnock::RailroadSystem;
using Varnock::Splines::Spline;
using nettest::FakeLocomotive;

namespace {

struct Routes : ::testing::Test {
  Engine engine;
  RouteManager* manager = engine.createObject("Routes")->addComponent<RouteManager>();
  FakeLocomotive* loco = engine.createObject("Loco")->addComponent<FakeLocomotive>();

  Spline* straight(float length) {
    auto* s = engine.createObject("Spline")->addComponent<Spline>();
    // The length is set before Reset so that the curve is built to it. The result runs straight
    // along +z, ending at z = length.
    s->SetNewCurveLength(length);
    s->Reset();
    return s;
  }
};

TEST_F(Routes, CreateRouteNumbersFromOneAndDeleteIgnoresBadIndexes) {
  // The list itself does not exist until the first CreateRoute, which differs from an empty list.
  EXPECT_FALSE(manager->Routes().has_value());
  manager->CreateRoute();
  manager->CreateRoute();
  manager->CreateRoute();
  ASSERT_EQ(manager->RouteCount(), 3);
  EXPECT_EQ((*manager->Routes())[2].Name(), "Route 3");
  EXPECT_FALSE((*manager->Routes())[2].IsValid());
  EXPECT_EQ((*manager->Routes())[2].Length(), 0);
  // Index 3 is one past the end of three routes, so it tests the upper bound exactly.
  manager->DeleteRoute(3);
  manager->DeleteRoute(-1);
  EXPECT_EQ(manager->RouteCount(), 3);
  manager->DeleteRoute(0);
  ASSERT_EQ(manager->RouteCount(), 2);
  // Names are given at creation and not renumbered: after the first route goes, index 0 holds
  // "Route 2".
  EXPECT_EQ((*manager->Routes())[0].Name(), "Route 2");
}

// With two routes, -1 is read as 1 and accepted, while 2 and -2 both fall outside. The flag picks
// the position: 0.5 without it, 0.9 with it.
TEST_F(Routes, ApplyRouteTakesTheAbsoluteIndexAndThePositionAsked) {
  EXPECT_FALSE(manager->ApplyRoute(loco, 0, false));  // no list yet
  manager->CreateRoute();
  manager->CreateRoute();
  struct Case { int index; bool custom; bool ok; int route; float t; };
  for (Case c : {Case{-1, false, true, 1, 0.5f}, Case{0, true, true, 0, 0.9f}, Case{1, false, true, 1, 0.5f},
                 Case{2, false, false, -1, 0}, Case{-2, true, false, -1, 0}}) {
    // Cleared before each case, so a refused call that still handed over a route would be noticed.
    loco->route = nullptr;
    EXPECT_EQ(manager->ApplyRoute(loco, c.index, c.custom), c.ok) << c.index;
    if (c.ok) {
      // Comparing addresses shows that the locomotive gets the manager's own route and not a copy.
      EXPECT_EQ(loco->route, &(*manager->Routes())[c.route]) << c.index;
      EXPECT_FLOAT_EQ(loco->routeT, c.t) << c.index;
    } else {
      EXPECT_EQ(loco->route, nullptr) << c.index;
    }
  }
}

// The segment count is the length rounded down, and the segments share the rest: 12.5 gives 12
// segments of about 1.042 and 13 points, 4.0 gives 4 segments and 5 points. A missing spline keeps
// an empty slot, so point lists and splines stay at matching indexes.
TEST_F(Routes, NormalizingSpacesPointsEvenlyEndToEnd) {
  manager->CreateRoute();
  manager->CreateRoute();
  Route& r = (*manager->Routes())[0];
  Spline* a = straight(12.5f);
  Spline* b = straight(4.0f);
  r.Splines({Route::SplineRef(a), Route::SplineRef(nullptr), Route::SplineRef(b)});
  manager->NormalizeRoutes();
  ASSERT_EQ(r.NormalizedRoute().size(), 3u);
  const auto& pa = r.NormalizedRoute()[0];
  ASSERT_EQ(pa.size(), 13u);  // 12 segments of 12.5 / 12
  for (size_t i = 1; i < pa.size(); ++i)
    EXPECT_NEAR(glm::length(pa[i].Position() - pa[i - 1].Position()), 12.5f / 12.0f, 2e-3f) << i;
  EXPECT_NEAR(pa.back().Position().z, 12.5f, 2e-3f);
  EXPECT_TRUE(r.NormalizedRoute()[1].empty());  // the missing spline
  EXPECT_EQ(r.NormalizedRoute()[2].size(), 5u);
  EXPECT_TRUE((*manager->Routes())[1].NormalizedRoute().empty());  // a route without splines
}

TEST_F(Routes, ShortSplineIsOneSegment) {
  manager->CreateRoute();
  Route& r = (*manager->Routes())[0];
  Spline* s = straight(1.0f);
  // The control points shorten the curve to 0.6. Rounding that down would give no segment at all,
  // so one is the minimum and its two points are the curve's ends.
  s->SetControlPointsPositions({Vec3(0, 0, 0), Vec3(0, 0, 0.2f), Vec3(0, 0, 0.4f), Vec3(0, 0, 0.6f)});
  r.Splines({Route::SplineRef(s)});
  manager->NormalizeRoutes();
  ASSERT_EQ(r.NormalizedRoute()[0].size(), 2u);
  EXPECT_NEAR(r.NormalizedRoute()[0][1].Position().z, 0.6f, 1e-3f);
}

TEST_F(Routes, EnablingTheManagerRenormalizes) {
  manager->CreateRoute();
  Route& r = (*manager->Routes())[0];
  r.Splines({Route::SplineRef(straight(3.0f))});
  // Assigning splines does not sample them. The points appear once the manager is enabled again:
  // length 3 gives 4 points.
  EXPECT_TRUE(r.NormalizedRoute().empty());
  manager->setEnabled(false);
  manager->setEnabled(true);
  ASSERT_EQ(r.NormalizedRoute().size(), 1u);
  EXPECT_EQ(r.NormalizedRoute()[0].size(), 4u);
}

TEST_F(Routes, SecondManagerRemovesItselfAtTheEndOfTheFrame) {
  SceneObject* second = engine.createObject("Second");
  Ref<SceneObject> ref(second);
  second->addComponent<RouteManager>();
  EXPECT_EQ(RouteManager::Instance(), manager);
  // The removal waits for the end of the frame, so the second object is still alive here although
  // Instance already refuses it.
  EXPECT_TRUE(ref);
  engine.frame(0.02f);
  EXPECT_FALSE(ref);
  EXPECT_EQ(RouteManager::Instance(), manager);
}

TEST_F(Routes, RoutesLoadFromContent) {
  std::string error;
  ASSERT_TRUE(engine.loadSceneDocument(nlohmann::json::parse(R"({"objects": [
    {"name": "Track", "id": 4, "components": [{"type": "Spline", "fields": {"_newCurveLength": 6}}]},
    {"name": "Routes", "components": [{"type": "RouteManager", "fields": {
      "_positionAlongRails": 0.25, "_routes": [{"_name": "Main", "_splines": [{"ref": 4}]}]}}]}]})"),
                                       "routes", error))
      << error;
  RouteManager* m = RouteManager::Instance();
  ASSERT_NE(m, nullptr);
  // The fixture's own manager has no routes, so a count of one shows that Instance now returns the
  // loaded manager.
  ASSERT_EQ(m->RouteCount(), 1);
  EXPECT_EQ((*m->Routes())[0].Name(), "Main");
  EXPECT_FLOAT_EQ(m->PositionAlongRails(), 0.25f);
  // The route is valid only if the reference to id 4 was resolved to the spline on that object.
  EXPECT_TRUE((*m->Routes())[0].IsValid());
}

}  // namespace
