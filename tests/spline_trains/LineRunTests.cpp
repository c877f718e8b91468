// A spline train on a line of two loops sharing their first straight: a switch trigger on the
// straight re-routes it every lap to the route its switch is set to, thrown at random between
// laps. Ten minutes of driving: every vehicle stays on the track, couplers meet, nothing jumps,
// and one seed gives one end state.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "SplineFixture.h"
#include "platform/physics/PhysicsSystem.h"
#include "spline_trains/SplineBasedLocomotive.h"
#include "spline_trains/SplineBasedWagon.h"
#include "track/RailroadSwitch_v3.h"
#include "track/RouteManager.h"
#include "track/SwitchTrigger.h"
#include "tests/support/PolylineDistance.h"

using namespace platform;
using namespace Varnock::RailroadSystem;
using namespace Varnock::Splines;
using namespace splinetest;

namespace {

constexpr float kLocoHalf = 8, kWagonHalf = 7;
constexpr int kWagons = 4;
constexpr float kDt = 1.0f / 30.0f;

struct EndState {
  Vec3 loco;
  int laps = 0;
  std::vector<int> routes;
};


EndState runLine(unsigned seed, float seconds, bool check) {
  Engine engine;
  physics::PhysicsSystem physicsSystem;
  engine.addSystem(&physicsSystem);
  EndState end;
  {
    std::string error;
    const nlohmann::json doc = nlohmann::json::parse(R"({"objects": [
      {"name": "Switch", "id": 1, "components": [{"type": "RailroadSwitch_v3", "id": 2,
        "fields": {"Activated": false, "_affectedRoutes": [0, 1]}}]},
      {"name": "Switch trigger", "position": [0, 1, 85], "components": [
        {"type": "BoxCollider", "fields": {"size": [6, 4, 2], "isTrigger": true}},
        {"type": "SwitchTrigger", "fields": {"_switchMode": 0, "_railroadSwitches": [{"ref": 2}]}}]},
      {"name": "Routes", "components": [{"type": "RouteManager"}]},
      {"name": "Loco", "tag": "Train", "components": [
        {"type": "Rigidbody", "fields": {"isKinematic": true, "useGravity": false}},
        {"type": "BoxCollider", "fields": {"size": [3, 4, 16]}},
        {"type": "SplineBasedLocomotive", "fields": {"followerBehaviour": 1, "followersOffset": 8,
          "_maxSpeed": 60, "_enginesOn": true}}]}
    ]})");
    if (!engine.loadSceneDocument(doc, "line", error)) {
      ADD_FAILURE() << error;
      return end;
    }
  }
  auto* sw = engine.findObjectOfType<RailroadSwitch_v3>();
  auto* manager = RouteManager::Instance();
  auto* loco = engine.findObjectOfType<SplineBasedLocomotive>();
  // Route 0: the straight, a half circle of radius 60 m, back, another; route 1 the same with 90 m.
  Spline* a = straight(engine, 100);
  std::vector<Spline*> r0 = {a, halfCircle(engine, Vec3(0, 0, 100), 60, 1),
                             chain(engine, {Vec3(120, 0, 100), Vec3(120, 0, 66), Vec3(120, 0, 33), Vec3(120, 0, 0)}),
                             halfCircle(engine, Vec3(120, 0, 0), 60, -1)};
  std::vector<Spline*> r1 = {a, halfCircle(engine, Vec3(0, 0, 100), 90, 1),
                             chain(engine, {Vec3(180, 0, 100), Vec3(180, 0, 66), Vec3(180, 0, 33), Vec3(180, 0, 0)}),
                             halfCircle(engine, Vec3(180, 0, 0), 90, -1)};
  manager->CreateRoute();
  manager->CreateRoute();
  for (int r = 0; r < 2; ++r)
    for (Spline* s : r == 0 ? r0 : r1) (*manager->Routes())[r]._splines.emplace_back(s);
  manager->NormalizeRoutes();
  std::vector<SplineBasedWagon*> wagons;
  for (int i = 0; i < kWagons; ++i) {
    auto* w = engine.createObject("Wagon")->addComponent<SplineBasedWagon>();
    w->followingOffset = 2 * kWagonHalf;
    wagons.push_back(w);
    loco->linkedFollowers.emplace_back(w);
  }
  manager->ApplyRoute(loco, 0, false);
  loco->InitializeFollower();
  loco->_acceleration = 0.7f;

  std::mt19937 random(seed);
  std::vector<Transform*> vehicles = {&loco->transform()};
  for (auto* w : wagons) vehicles.push_back(&w->transform());
  engine.frame(kDt);  // the first frame places the train
  std::vector<Vec3> last;
  for (Transform* t : vehicles) last.push_back(t->position());
  // Every sampled point of both routes, for the on-track check.
  std::vector<const std::vector<OrientedPoint>*> lines;
  for (auto& r : *manager->Routes())
    for (auto& pts : r.NormalizedRoute()) lines.push_back(&pts);

  float worstOff = 0, worstGap = 0, worstJump = 0;
  int lastSpline = 0;
  bool expectRoute0 = false;  // the switch starts deactivated: the right route, route 1
  int wrongRoutes = 0;
  const int frames = static_cast<int>(seconds / kDt);
  for (int f = 0; f < frames; ++f) {
    engine.frame(kDt);
    const float v = std::fabs(loco->Speed_MPS());
    for (size_t i = 0; i < vehicles.size(); ++i) {
      const Vec3 p = vehicles[i]->position();
      if (!finite(p)) {
        ADD_FAILURE() << "NaN at frame " << f;
        return end;
      }
      if (check) {
        // Both ends of the vehicle (its couplers) stand on the track.
        const float half = i == 0 ? kLocoHalf : kWagonHalf;
        for (const Vec3 e : {p + vehicles[i]->forward() * half, p - vehicles[i]->forward() * half}) {
          float off = 1e9f;
          for (auto* l : lines) off = std::min(off, testsupport::polylineDistance(*l, e));
          worstOff = std::max(worstOff, off);
        }
        worstJump = std::max(worstJump, glm::length(p - last[i]) - v * kDt);
      }
      last[i] = p;
    }
    if (check)
      for (size_t i = 1; i < vehicles.size(); ++i) {
        const float front = i == 1 ? kLocoHalf : kWagonHalf;
        const Vec3 rear = vehicles[i - 1]->position() - vehicles[i - 1]->forward() * front;
        const Vec3 next = vehicles[i]->position() + vehicles[i]->forward() * kWagonHalf;
        const float gap = glm::length(rear - next);
        worstGap = std::max(worstGap, gap);
      }
    const int s = loco->CurrentSplineIndex();
    if (s == 1 && lastSpline == 0) {
      // Past the trigger: the train took the route the switch was set to.
      const bool onRoute0 = loco->splines[1].get() == r0[1];
      if (onRoute0 != expectRoute0) ++wrongRoutes;
      end.routes.push_back(onRoute0 ? 0 : 1);
      ++end.laps;
      // The player sets the switch for the next lap.
      const bool set = random() % 2 == 0;
      sw->SwitchRailsTo(set);
      expectRoute0 = set;
    }
    lastSpline = s;
  }
  if (check) {
    std::printf("laps %d, worst off the track %.4f m, coupler gap %.4f m, jump %.4f m\n", end.laps, worstOff, worstGap,
                worstJump);
    EXPECT_EQ(wrongRoutes, 0);
    EXPECT_LT(worstOff, 0.05f);
    EXPECT_LT(worstGap, 0.1f);
    EXPECT_LT(worstJump, 0.02f);
  }
  end.loco = loco->transform().position();
  engine.removeSystem(&physicsSystem);
  return end;
}

TEST(SplineLine, TenMinutesOnTwoRoutesThroughASwitchTrigger) {
  const EndState a = runLine(7, 600, true);
  EXPECT_GT(a.laps, 8);  // 40-odd seconds a lap
  // Both routes were run.
  EXPECT_NE(std::count(a.routes.begin(), a.routes.end(), 0), 0);
  EXPECT_NE(std::count(a.routes.begin(), a.routes.end(), 1), 0);
  const EndState b = runLine(7, 600, false);
  EXPECT_EQ(a.loco, b.loco);
  EXPECT_EQ(a.routes, b.routes);
}

}  // namespace
