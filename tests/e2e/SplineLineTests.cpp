// The loop line in the whole game: its train follows its route for ten minutes while the switch's
// button is pressed at random between passes. Every vehicle stays on the rails, the couplers meet,
// nothing jumps, every pass takes the road the switch was set to, the station road's passes stop
// at the platform with the doors open and leave again, and one seed gives one end state.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

#include "GameRun.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/ui/Selectable.h"
#include "spline_trains/SplineBasedLocomotive.h"
#include "spline_trains/SplineBasedWagon.h"
#include "track/RailroadSwitch_v3.h"
#include "track/RouteManager.h"
#include "track/TrackSwitchButton.h"
#include "track/TrackSwitchUIManager.h"
#include "track/TrainDoorsController.h"
#include "track/TrainStationController.h"
#include "tests/support/PolylineDistance.h"

using namespace platform;
using namespace Varnock::RailroadSystem;
using Varnock::Splines::OrientedPoint;
using Varnock::Splines::Spline;
using platform::ui::Button;

#ifndef E2E_SCRIPTS
#define E2E_SCRIPTS "."
#endif

namespace {

constexpr float kLocoHalf = 9, kCoachHalf = 7;
constexpr float kStopMark = 276;  // where the locomotive comes to rest at the platform, along x
constexpr float kDt = 1.0f / 60.0f;


struct EndState {
  Vec3 loco{0.0f};
  std::vector<int> roads;  // 1: the station road, 0: through, pass by pass
  int stops = 0;
};

EndState runLine(unsigned seed, bool check) {
  EndState end;
  physics::PhysicsSystem world;
  e2e::GameRun run(std::string(E2E_SCRIPTS) + "/idle.txt", seed, &world);
  if (!run.ok()) {
    ADD_FAILURE() << run.error;
    return end;
  }
  run.frames(1);
  SceneObject* locoObject = run.engine.find("Loop line locomotive");
  SceneObject* switchObject = run.engine.find("Loop line switch");
  if (!locoObject || !switchObject) {
    ADD_FAILURE() << "no loop line in the game scene";
    return end;
  }
  auto* loco = locoObject->getComponent<SplineBasedLocomotive>();
  auto* sw = switchObject->getComponent<RailroadSwitch_v3>();
  auto* station = locoObject->getComponent<TrainStationController>();
  std::vector<Transform*> vehicles = {&loco->transform()};
  std::vector<TrainDoorsController*> coaches;
  for (SplineBasedWagon* w : loco->Wagons()) {
    vehicles.push_back(&w->transform());
    coaches.push_back(w->sceneObject().getComponent<TrainDoorsController>());
  }
  // The switch's own button on the overlay.
  Button* button = nullptr;
  // (Hidden buttons are found through the overlay, which holds every one.)
  if (TrackSwitchUIManager::instance)
    for (auto& entry : TrackSwitchUIManager::instance->btns)
      if (entry.btn && entry.btn->switchRail.get() == sw) button = entry.btn->sceneObject().getComponent<Button>();
  if (!loco || !sw || !station || !button || vehicles.size() != 4) {
    ADD_FAILURE() << "the loop line's train, switch, station controller or button is missing";
    return end;
  }
  std::vector<const std::vector<OrientedPoint>*> lines;
  for (auto& r : *RouteManager::Instance()->Routes())
    for (auto& pts : r.NormalizedRoute()) lines.push_back(&pts);
  Spline* road = (*RouteManager::Instance()->Routes())[1]._splines[0].get();

  struct Stop {
    float x = 0;
    bool doorsOpen = false, left = false;
  };
  std::vector<Stop> stops;
  station->onStop.addListener([&] { stops.push_back({loco->transform().position().x}); });
  station->onLeaveWarning.addListener([&] {
    bool open = !coaches.empty();
    for (auto* c : coaches) open = open && c && c->PassengerLeftDoorOpen();
    if (!stops.empty()) stops.back().doorsOpen = open;
  });
  station->onLeave.addListener([&] {
    if (!stops.empty()) stops.back().left = true;
  });

  std::mt19937 random(seed);
  std::vector<Vec3> last;
  for (Transform* t : vehicles) last.push_back(t->position());
  float worstOff = 0, worstGap = 0, worstJump = 0, lastSpeed = 0;
  Vec3 worstGapAt(0.0f);
  int lastSpline = loco->CurrentSplineIndex(), wrong = 0, stopsOffRoad = 0;
  bool expectRoad = sw->Activated;
  for (int f = 0; f < 60 * 600; ++f) {
    run.frames(1);
    const float v = std::max(std::fabs(loco->Speed_MPS()), lastSpeed);
    lastSpeed = std::fabs(loco->Speed_MPS());
    for (size_t i = 0; i < vehicles.size(); ++i) {
      const Vec3 p = vehicles[i]->position();
      if (check) {
        const float half = i == 0 ? kLocoHalf : kCoachHalf;
        for (const Vec3 e : {p + vehicles[i]->forward() * half, p - vehicles[i]->forward() * half}) {
          float off = 1e9f;
          for (auto* l : lines) off = std::min(off, testsupport::polylineDistance(*l, e));
          worstOff = std::max(worstOff, off);
        }
        worstJump = std::max(worstJump, glm::length(p - last[i]) - v * kDt);
        if (i > 0) {
          const Vec3 rear = vehicles[i - 1]->position() - vehicles[i - 1]->forward() * (i == 1 ? kLocoHalf : kCoachHalf);
          const Vec3 front = p + vehicles[i]->forward() * kCoachHalf;
          if (glm::length(rear - front) > worstGap) worstGapAt = p;
          worstGap = std::max(worstGap, glm::length(rear - front));
        }
      }
      last[i] = p;
    }
    const int s = loco->CurrentSplineIndex();
    if (s == 0 && lastSpline == 5) {
      // Over the points: the road the switch was set to, and the switch as it was left.
      const bool onRoad = loco->splines[0].get() == road;
      wrong += onRoad != expectRoad || sw->Activated != expectRoad;
      end.roads.push_back(onRoad ? 1 : 0);
    }
    if (s == 1 && lastSpline == 0 && random() % 2 == 0) {
      // Round the far side: the player presses the switch's button for the next pass.
      button->press();
      expectRoad = sw->Activated;
    }
    if (station->_stopping && s != 0) ++stopsOffRoad;
    lastSpline = s;
  }
  for (const Stop& st : stops) end.stops += st.left;
  end.loco = loco->transform().position();
  if (!check) return end;
  std::printf("%zu passes (%d by the station road), %zu stops; worst off the rails %.4f m, coupler gap %.4f m, jump %.4f m\n",
              end.roads.size(), int(std::count(end.roads.begin(), end.roads.end(), 1)), stops.size(), worstOff, worstGap,
              worstJump);
  std::printf("worst gap at %.1f %.1f\n", worstGapAt.x, worstGapAt.z);
  EXPECT_GE(end.roads.size(), 8u);
  EXPECT_EQ(wrong, 0) << "a pass took the other road, or the switch did not stay as set";
  EXPECT_NE(std::count(end.roads.begin(), end.roads.end(), 0), 0);
  EXPECT_NE(std::count(end.roads.begin(), end.roads.end(), 1), 0);
  EXPECT_LT(worstOff, 0.05f);
  EXPECT_LT(worstGap, 0.1f);
  EXPECT_LT(worstJump, 0.02f);
  EXPECT_EQ(stopsOffRoad, 0);
  // One stop per pass by the station road (the last may still be under way).
  const int roadPasses = int(std::count(end.roads.begin(), end.roads.end(), 1));
  EXPECT_GE(int(stops.size()), roadPasses - 1);
  EXPECT_LE(int(stops.size()), roadPasses);
  for (std::size_t i = 0; i < stops.size(); ++i) {
    std::printf("stop %zu: %.2f m from the mark\n", i, stops[i].x - kStopMark);
    EXPECT_LT(std::fabs(stops[i].x - kStopMark), 2.0f) << "stop " << i;
    if (i + 1 == stops.size()) continue;
    EXPECT_TRUE(stops[i].doorsOpen) << "stop " << i;
    EXPECT_TRUE(stops[i].left) << "stop " << i;
  }
  return end;
}

TEST(SplineLine, TenMinutesThroughTheSwitchAndTheStationInTheGameScene) {
  log::setEcho(false);
  const EndState a = runLine(11, true);
  const EndState b = runLine(11, false);
  EXPECT_EQ(a.loco, b.loco);
  EXPECT_EQ(a.roads, b.roads);
  EXPECT_EQ(a.stops, b.stops);
  log::setEcho(true);
}

}  // namespace
