// The local line in the whole game: its train shuttles between Westfield and Eastbrook for ten
// minutes, stopping with its locomotive at each station's mark, opening the platform side's doors
// while figures walk off and on, closing them and leaving again every time.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "GameRun.h"
#include "game/PlatformPassengers.h"
#include "platform/physics/PhysicsSystem.h"
#include "track/TrainDoorsController.h"
#include "track/TrainStationController.h"
#include "train/TrainController_v3.h"

using namespace platform;
using namespace Varnock::RailroadSystem;

#ifndef E2E_SCRIPTS
#define E2E_SCRIPTS "."
#endif

namespace {

constexpr float kWestMark = -160, kEastMark = 105;  // the locomotive's stop marks along x

TEST(LocalLine, ShuttlesForTenMinutesStoppingAtTheMarksAndExchangingPassengers) {
  log::setEcho(false);
  physics::PhysicsSystem world;
  e2e::GameRun run(std::string(E2E_SCRIPTS) + "/idle.txt", 5, &world);
  ASSERT_TRUE(run.ok()) << run.error;
  run.frames(2);
  SceneObject* loco = run.engine.find("Local train");
  ASSERT_NE(loco, nullptr);
  auto* station = loco->getComponent<TrainStationController>();
  auto* doors = loco->getComponent<TrainDoorsController>();
  ASSERT_TRUE(station && doors);
  std::vector<TrainDoorsController*> coaches;
  for (const char* c : {"Local coach 1", "Local coach 2"}) {
    SceneObject* o = run.engine.find(c);
    ASSERT_NE(o, nullptr) << c;
    coaches.push_back(o->getComponent<TrainDoorsController>());
  }
  auto platforms = run.engine.findObjectsOfType<PlatformPassengers>();
  auto exchanged = [&] {
    int n = 0;
    for (auto* p : platforms) n += p->Boarded() + p->Alighted();
    return n;
  };

  struct Stop {
    float x, at;
    bool leftOpen = false, rightOpen = false;
    int exchangedBefore = 0, exchangedAfter = 0;
    bool left = false;
  };
  std::vector<Stop> stops;
  station->onStop.addListener([&] { stops.push_back({loco->transform().position().x, run.seconds(), false, false, exchanged()}); });
  station->onLeave.addListener([&] {
    if (stops.empty()) return;
    stops.back().left = true;
    stops.back().exchangedAfter = exchanged();
  });
  // Halfway through each stop's wait: which side stands open.
  station->onLeaveWarning.addListener([&] {
    if (stops.empty()) return;
    bool l = true, r = false;
    for (auto* c : coaches) l = l && c->PassengerLeftDoorOpen(), r = r || c->PassengerRightDoorOpen();
    stops.back().leftOpen = l, stops.back().rightOpen = r;
  });
  run.frames(60 * 600);

  ASSERT_GE(stops.size(), 8u) << "a stop every 70 s or so";
  for (std::size_t i = 0; i < stops.size(); ++i) {
    const Stop& s = stops[i];
    const float mark = i % 2 == 0 ? kWestMark : kEastMark;  // its first stop is where it starts
    std::printf("stop %zu at %.1f s: %.2f m from its mark, %d figures walked off or on\n", i, s.at, s.x - mark,
                s.exchangedAfter - s.exchangedBefore);
    EXPECT_LT(std::fabs(s.x - mark), 2.0f) << "stop " << i;
    if (i + 1 == stops.size() && run.seconds() - s.at < 20) continue;  // the last may still be under way
    EXPECT_TRUE(s.leftOpen) << "stop " << i << ": the platform side";
    EXPECT_FALSE(s.rightOpen) << "stop " << i << ": never the other side";
    EXPECT_GT(s.exchangedAfter, s.exchangedBefore) << "stop " << i << ": figures walk off and on";
    EXPECT_TRUE(s.left) << "stop " << i;
  }
  int aboard = 0;
  for (auto* c : coaches)
    for (auto& child : c->sceneObject().children()) aboard += child->compareTag("Passenger");
  EXPECT_GT(aboard, 0) << "figures ride in the coaches";
  log::setEcho(true);
}

}  // namespace
