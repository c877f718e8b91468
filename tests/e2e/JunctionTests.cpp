// Whole-game runs over the game scene's yard, driven from the panel: a train through the passing
// loop takes the branch its switches' buttons set, at 10, 40 and 80 km/h, forward and backward; a
// train sent into either siding stops at its buffer stop, keeps its switch from being thrown while
// it passes the points, and can only leave the way it came; the map button opens the map view,
// where every switch has its button.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <cstdio>
#include <vector>

#include "GameRun.h"
#include "tests/support/HorizontalDistance.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Toggle.h"
#include "track/RailroadSwitch_v3.h"
#include "track/MapViewToggle.h"
#include "track/TrackSwitchButton.h"
#include "track/TrainPlayerInput.h"
#include "world/Spline.h"

#include "platform/physics/PhysicsSystem.h"

using namespace platform;
using Varnock::RailroadSystem::RailroadSwitch_v3;
using Varnock::RailroadSystem::TrainController_v3;

#ifndef E2E_SCRIPTS
#define E2E_SCRIPTS "."
#endif

namespace {

// A polyline, for horizontal distances of running gear from a track's centre line.
struct Line {
  std::vector<Vec3> points;
  float distance(const Vec3& p) const {
    return testsupport::horizontalDistance(points, p);
  }
};

Line splineLine(const Varnock::Splines::Spline& s, int samples = 2000) {
  Line l;
  for (int i = 0; i <= samples; ++i) l.points.push_back(s.GetPoint(static_cast<float>(i) / samples));
  return l;
}

// The yard on the long straight (along +x at z = 0): the passing loop leaves it at x = 300 and
// rejoins it at x = 440, so trains running forward meet the west switch facing, backward ones the
// east switch; siding 1 leaves at x = 140 facing forward, siding 2 at x = 125 facing backward.
constexpr float kWest = 300, kEast = 440;
// The last wagon's far end stands this far behind the locomotive's centre (couplers 18 m and 14 m).
constexpr float kTrainBehind = 16 + 14 * 3 + 7;

struct Junctions : ::testing::Test {
  std::unique_ptr<physics::PhysicsSystem> world;
  std::unique_ptr<e2e::GameRun> run;
  TrainController_v3* loco = nullptr;
  std::vector<Transform*> runningGear;

  Junctions() { log::setEcho(false); }
  ~Junctions() override {
    run.reset();
    world.reset();
    log::setEcho(true);
  }
  // A fresh game with the train standing with its locomotive `s` metres along the main line
  // (where the spawner puts it, at the platform, when NAN).
  void start(float s = NAN, const char* script = "idle.txt") {
    run.reset();  // one game at a time, each on a fresh physics world
    world = std::make_unique<physics::PhysicsSystem>();
    // Seed 24: four 14 m wagons (hopper, tank, coach, coach), as the positions above assume.
    run = std::make_unique<e2e::GameRun>(std::string(E2E_SCRIPTS) + "/" + script, 24, world.get());
    ASSERT_TRUE(run->ok()) << run->error;
    if (!std::isnan(s)) {
      ASSERT_TRUE(run->placeTrainAt(s));
    }
    run->frames(2);
    loco = run->locomotive();
    ASSERT_NE(loco, nullptr);
    runningGear.clear();
    for (auto* g : run->playerTrainGuides()) runningGear.push_back(&g->transform());
    ASSERT_GE(runningGear.size(), 8u);
    // The driver holds the speed with throttle and brake, so the automatic brakes stay out.
    run->panel()->automaticBrakes->setIsOn(false);
  }
  RailroadSwitch_v3* points(const char* junction) {
    SceneObject* j = run->engine.find(junction);
    return j ? j->getComponentInChildren<RailroadSwitch_v3>() : nullptr;
  }
  Line track(const char* name, int samples = 2000) {
    SceneObject* o = run->engine.find(name);
    auto* s = o ? o->getComponent<Varnock::Splines::Spline>() : nullptr;
    EXPECT_NE(s, nullptr) << name;
    return s ? splineLine(*s, samples) : Line{};
  }
  // The main line through the yard: its first four track pieces, x = 0 … 520.
  Line yard() {
    Line l;
    for (const char* name : {"Track 01", "Track 02", "Track 03", "Track 04"})
      for (const Vec3& p : track(name, 200).points) l.points.push_back(p);
    return l;
  }
  // The on-screen button of a switch, pressed as a tap would on the map view (where every switch
  // has its button), which the panel's MAP button opens and closes.
  void press(RailroadSwitch_v3* sw) {
    ui::Button* map = run->engine.find("Map button")->getComponent<ui::Button>();
    map->press();
    run->frames(1);
    bool found = false;
    for (auto* b : run->engine.findObjectsOfType<TrackSwitchButton>())
      if (b->switchRail.get() == sw) {
        b->getComponent<ui::Button>()->press();
        found = true;
      }
    EXPECT_TRUE(found) << "no button on the map for " << sw->sceneObject().path();
    map->press();
    run->frames(1);
  }
  // One frame of a driver aiming at `kph`: throttle below it, brake above it, coasting between.
  void drive(float kph) {
    const float v = loco->Speed_KPH();
    run->panel()->accelerationSlider->setValue(v < kph - 0.2f ? 8.0f : 0.0f);
    run->panel()->brakeSlider->setValue(v > kph + 1.5f ? 1.0f : 0.0f);
    run->frames(1);
  }
  bool offRail() const {
    for (auto* g : run->playerTrainGuides())
      if (!g->onRail()) return true;
    return false;
  }
  float worstFrom(const Line& l, float fromX, float toX) const {
    float worst = 0;
    for (Transform* g : runningGear)
      if (g->position().x >= fromX && g->position().x <= toX) worst = std::max(worst, l.distance(g->position()));
    return worst;
  }
};

// Through the passing loop on either branch, either way, at each speed: one case per run, so the
// runs share the machine's cores.
struct PassingCase {
  bool diverging, backward;
  float kph;
};

void PrintTo(const PassingCase& c, std::ostream* os) {
  *os << (c.diverging ? "diverging " : "through ") << (c.backward ? "backward at " : "forward at ") << c.kph << " km/h";
}

struct PassingLoop : Junctions, ::testing::WithParamInterface<PassingCase> {};

std::vector<PassingCase> passingCases() {
  std::vector<PassingCase> cases;
  for (bool backward : {false, true})
    for (bool diverging : {false, true})
      for (float kph : {10.0f, 40.0f, 80.0f}) cases.push_back({diverging, backward, kph});
  return cases;
}

TEST_P(PassingLoop, TheTrainTakesTheBranchTheButtonsSet) {
  const PassingCase c = GetParam();
  {
    // The train starts on the main line with room to reach the test speed before the facing
    // switch (a loaded train of four wagons gains about 2 km/h per second), and 40 m to settle;
    // the longest run-ups start on the curve before the yard or on the grade after it.
    const float runUp = c.kph * c.kph / 14.0f + 40.0f;
    start(c.backward ? kEast + kTrainBehind + runUp : kWest - 9 - runUp);
    if (HasFatalFailure()) return;
    RailroadSwitch_v3* east = points("Loop east junction");
    RailroadSwitch_v3* west = points("Loop west junction");
    ASSERT_TRUE(east && west);
    if (c.diverging) {
      press(east);
      press(west);
    }
    ASSERT_EQ(east->Activated, c.diverging);
    ASSERT_EQ(west->Activated, c.diverging);
    const Line branch = c.diverging ? track("Passing loop") : yard();
    if (c.backward) run->panel()->directionSlider->setValue(-1);

    // Every bogie between the two switches is measured against the branch that was set, until
    // the whole train is past both.
    const float facing = c.backward ? kEast : kWest;
    float worst = 0, speedAtPoints = -1, ceiling = 0;
    int measured = 0;
    bool through = false;
    for (int f = 0; f < 60 * 300 && !through; ++f) {
      const Vec3 p = loco->transform().position();
      drive(c.kph);
      ASSERT_FALSE(offRail()) << "derailed at " << p.x << ", " << p.z;
      if (speedAtPoints < 0 && std::abs(p.x - facing) < 1) {
        speedAtPoints = loco->Speed_KPH();
        ceiling = loco->MaxSpeed();  // the speed law's top speed on this grade
      }
      int inside = 0;
      for (Transform* g : runningGear) {
        const Vec3 q = g->position();
        if (q.x < kWest - 8 || q.x > kEast + 8) continue;
        ++inside;
        if (q.x > kWest + 4 && q.x < kEast - 4) {
          worst = std::max(worst, branch.distance(q));
          ++measured;
        }
      }
      through = measured > 0 && inside == 0;
    }
    EXPECT_TRUE(through) << "the train did not get past both switches";
    EXPECT_GT(measured, 100);
    EXPECT_LT(worst, 0.1f);
    // Asked for more than the locomotive's top speed, it runs flat out.
    EXPECT_NEAR(speedAtPoints, std::min(c.kph, ceiling), std::max(3.0f, c.kph * 0.1f));
    std::printf("%s %s at %2.0f km/h: %.1f km/h at the points (top speed %.0f), worst off the branch %.3f m, %.0f s\n",
                c.diverging ? "diverging" : "through  ", c.backward ? "backward" : "forward ", c.kph,
                speedAtPoints, ceiling, worst, run->seconds());
  }
}

INSTANTIATE_TEST_SUITE_P(Junctions, PassingLoop, ::testing::ValuesIn(passingCases()),
                         [](const ::testing::TestParamInfo<PassingCase>& info) {
                           return std::string(info.param.diverging ? "Diverging" : "Through") +
                                  (info.param.backward ? "Backward" : "Forward") + "At" +
                                  std::to_string(int(info.param.kph)) + "kph";
                         });

// Each siding: the train is driven in at `kph` until its buffer stop halts it; the throttle
// towards the stop does nothing, the switch cannot be thrown while the train passes the points,
// and the train leaves the way it came onto the main line.
struct Siding {
  const char* junction;
  const char* siding;
  float startX;     // the locomotive's start along the main line; NAN: at the platform
  float direction;  // the reverser into the siding
  float stopX;      // where the locomotive comes to rest, give or take 6 m
  float inFrom, inTo;  // the part of the siding the running gear is measured on
  float outX;          // the locomotive past this (out, the way it came) has the whole train on the main line
};

TEST_F(Junctions, EachSidingEndsAtItsBufferStopAndTheTrainLeavesTheWayItCame) {
  const Siding sidings[] = {
      // Forward into siding 1 (its stop at x = 244): the locomotive leads.
      {"Siding 1 junction", "Siding 1", kTrainBehind + 10, 1, 244 - 9, 150, 250, 100},
      // Backward from the platform into siding 2 (its stop at x = 24): the last wagon leads.
      {"Siding 2 junction", "Siding 2", NAN, -1, 24 + kTrainBehind + 2, 18, 115, 200},
  };
  for (const Siding& c : sidings) {
    SCOPED_TRACE(c.siding);
    start(c.startX);
    if (HasFatalFailure()) return;
    RailroadSwitch_v3* sw = points(c.junction);
    ASSERT_NE(sw, nullptr);
    press(sw);
    ASSERT_TRUE(sw->Activated);
    const Line siding = track(c.siding);
    const Line main = yard();
    const float pointsX = c.direction > 0 ? 140 : 125;
    run->panel()->directionSlider->setValue(c.direction);
    log::Capture logged;
    bool triedOverPoints = false;
    ASSERT_TRUE(run->until([&] {
      drive(30);
      // Halfway over the points the switch's button is refused.
      const float x = loco->transform().position().x;
      if (!triedOverPoints && std::abs(x - (pointsX + c.direction * 10)) < 1) {
        triedOverPoints = true;
        press(sw);
        EXPECT_TRUE(sw->Activated) << "the switch was thrown under the train";
      }
      return logged.contains(log::Level::Message, "Stopping Train") || offRail();
    }, 200));
    ASSERT_FALSE(offRail());
    EXPECT_TRUE(triedOverPoints);
    EXPECT_EQ(run->panel()->disalloedDirection, int(c.direction));
    run->frames(60);
    const Vec3 stopped = loco->transform().position();
    EXPECT_NEAR(stopped.x, c.stopX, 6) << "the train stops against the buffer stop";
    EXPECT_LT(worstFrom(siding, c.inFrom, c.inTo), 0.1f);
    run->panel()->accelerationSlider->setValue(8);
    run->frames(5 * 60);  // full throttle towards the buffer stop: nothing
    EXPECT_LT(loco->Speed_KPH(), 0.5f);
    EXPECT_LT(glm::length(loco->transform().position() - stopped), 0.5f);

    // The other way takes it back out over the switch onto the main line it came from.
    run->panel()->directionSlider->setValue(-c.direction);
    ASSERT_TRUE(run->until([&] {
      drive(20);
      return (loco->transform().position().x - c.outX) * c.direction < 0 || offRail();
    }, 120));
    EXPECT_FALSE(offRail());
    EXPECT_EQ(run->panel()->disalloedDirection, 0);
    EXPECT_LT(worstFrom(main, -1e9f, 1e9f), 0.1f);
    std::printf("%s: stopped with the locomotive at x = %.1f, back on the main line after %.0f s\n", c.siding, stopped.x,
                run->seconds());
  }
}

// Keyboard driving into each siding with the key towards the buffer stop held for good: the stop
// halts the train, the held key does not drive it on, and no vehicle leaves the siding's end.
TEST_F(Junctions, HoldingTheKeyTowardsABufferStopDoesNotDriveThroughIt) {
  struct Case {
    const char* junction;
    const char* siding;
    float startX;
    const char* script;  // hands the train to the keyboard at 0.5 s and holds the key from 1 s
    float direction;
  };
  const Case cases[] = {
      {"Siding 1 junction", "Siding 1", kTrainBehind + 10, "keyboard_hold_w.txt", 1},
      {"Siding 2 junction", "Siding 2", NAN, "keyboard_hold_s.txt", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.siding);
    start(c.startX, c.script);
    if (HasFatalFailure()) return;
    RailroadSwitch_v3* sw = points(c.junction);
    ASSERT_NE(sw, nullptr);
    press(sw);
    const Line siding = track(c.siding);
    log::Capture logged;
    ASSERT_TRUE(run->until([&] { return logged.contains(log::Level::Message, "Stopping Train") || offRail(); }, 200));
    ASSERT_FALSE(offRail());
    ASSERT_TRUE(run->panel()->_playerInput && run->panel()->_playerInput->enablePlayerInput);
    EXPECT_EQ(run->panel()->disalloedDirection, int(c.direction));
    run->frames(60);
    const Vec3 stopped = loco->transform().position();
    run->frames(30 * 60);  // the key still held
    EXPECT_LT(loco->Speed_KPH(), 0.5f);
    EXPECT_LT(glm::length(loco->transform().position() - stopped), 0.5f) << "driven on through the buffer stop";
    EXPECT_FALSE(offRail());
    for (Transform* g : runningGear)
      if (std::abs(g->position().z) > 3) EXPECT_LT(siding.distance(g->position()), 0.1f) << "a bogie past the siding's end";
  }
}

// Each switch's button throws its turnout's blades with the rails: the straight set shows while
// the switch is set for the main line, the diverging set while it is set for the branch.
TEST_F(Junctions, ThrowingEachSwitchSwapsWhichBladeSetShows) {
  start();
  if (HasFatalFailure()) return;
  for (const char* name : {"Siding 1", "Siding 2", "Loop west", "Loop east"}) {
    SCOPED_TRACE(name);
    const std::string junction = std::string(name) + " junction";
    RailroadSwitch_v3* sw = points(junction.c_str());
    SceneObject* turnout = run->engine.find(junction)->findChild(std::string(name) + " turnout");
    ASSERT_TRUE(sw && turnout);
    SceneObject* straight = turnout->findChild("Blades straight");
    SceneObject* diverging = turnout->findChild("Blades diverging");
    ASSERT_TRUE(straight && diverging);
    for (bool activated : {false, true, false}) {
      if (sw->Activated != activated) press(sw);
      ASSERT_EQ(sw->Activated, activated);
      EXPECT_EQ(straight->activeInHierarchy(), !activated);
      EXPECT_EQ(diverging->activeInHierarchy(), activated);
    }
  }
}

TEST(JunctionsView, TheMapButtonOpensTheMapWithEverySwitchButtonOnIt) {
  log::setEcho(false);
  {
    e2e::GameRun run(std::string(E2E_SCRIPTS) + "/idle.txt", 5, nullptr);
    ASSERT_TRUE(run.ok()) << run.error;
    run.frames(2);
    auto* toggle = run.engine.findObjectOfType<MapViewToggle>();
    ASSERT_NE(toggle, nullptr);
    SceneObject* map = toggle->mapView.get();
    ASSERT_NE(map, nullptr);
    EXPECT_FALSE(map->activeInHierarchy());
    SceneObject* mapButton = run.engine.find("Map button");
    ASSERT_NE(mapButton, nullptr);
    mapButton->getComponent<ui::Button>()->press();
    run.frames(2);
    EXPECT_TRUE(map->activeInHierarchy());
    const auto buttons = run.engine.findObjectsOfType<TrackSwitchButton>();
    EXPECT_EQ(buttons.size(), run.engine.findObjectsOfType<RailroadSwitch_v3>().size());
    EXPECT_EQ(buttons.size(), 6u);  // the yard's four, the turntable's and the loop line's
    for (auto* b : buttons) EXPECT_TRUE(b->sceneObject().activeInHierarchy()) << b->switchRail->sceneObject().path();
    mapButton->getComponent<ui::Button>()->press();
    run.frames(2);
    EXPECT_FALSE(map->activeInHierarchy());
  }
  log::setEcho(true);
}

}  // namespace
