// Whole-game runs over the game scene's junctions, driven from the panel: a train through the
// passing loop takes the branch its switches' buttons set, at 10, 40 and 80 km/h, forward and
// backward; a train sent into a siding stops at the buffer stop, can only back out, and keeps its
// switch from being thrown while it stands over the points; the map button opens the map view,
// where every switch has its button.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "GameRun.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Toggle.h"
#include "track/RailroadSwitch_v3.h"
#include "track/MapViewToggle.h"
#include "track/TrackSwitchButton.h"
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
    float best = 1e9f;
    for (size_t i = 0; i + 1 < points.size(); ++i) {
      glm::vec2 a(points[i].x, points[i].z), b(points[i + 1].x, points[i + 1].z), q(p.x, p.z);
      glm::vec2 ab = b - a;
      float t = glm::dot(ab, ab) > 0 ? glm::clamp(glm::dot(q - a, ab) / glm::dot(ab, ab), 0.0f, 1.0f) : 0.0f;
      best = std::min(best, glm::length(a + ab * t - q));
    }
    return best;
  }
};

Line splineLine(const Varnock::Splines::Spline& s, int samples = 2000) {
  Line l;
  for (int i = 0; i <= samples; ++i) l.points.push_back(s.GetPoint(static_cast<float>(i) / samples));
  return l;
}

// The passing loop leaves the main line's left-hand straight (x = 0) at z = 12 and rejoins it at
// z = 112; trains running forward meet the south switch facing, backward ones the north switch.
constexpr float kNorth = 112, kSouth = 12;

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
  void start() {
    run.reset();  // one game at a time, each on a fresh physics world
    world = std::make_unique<physics::PhysicsSystem>();
    run = std::make_unique<e2e::GameRun>(std::string(E2E_SCRIPTS) + "/idle.txt", 5, world.get());
    ASSERT_TRUE(run->ok()) << run->error;
    run->frames(2);
    loco = run->locomotive();
    ASSERT_NE(loco, nullptr);
    runningGear.clear();
    for (auto* g : run->engine.findObjectsOfType<physics::BogieGuide>()) runningGear.push_back(&g->transform());
    ASSERT_GE(runningGear.size(), 8u);
    // The driver holds the speed with throttle and brake, so the automatic brakes stay out.
    run->panel()->automaticBrakes->setIsOn(false);
  }
  RailroadSwitch_v3* points(const char* junction) {
    SceneObject* j = run->engine.find(junction);
    return j ? j->getComponentInChildren<RailroadSwitch_v3>() : nullptr;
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
    for (auto* g : run->engine.findObjectsOfType<physics::BogieGuide>())
      if (!g->onRail()) return true;
    return false;
  }
};

TEST_F(Junctions, TheTrainTakesTheBranchTheButtonsSetForwardAndBackward) {
  struct Case {
    bool diverging, backward;
    float kph;
  };
  std::vector<Case> cases;
  for (bool backward : {false, true})
    for (bool diverging : {false, true})
      for (float kph : {10.0f, 40.0f, 80.0f}) cases.push_back({diverging, backward, kph});
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.diverging ? "diverging" : "through") + (c.backward ? " backward at " : " forward at ") +
                 std::to_string(int(c.kph)) + " km/h");
    start();
    if (HasFatalFailure()) return;
    RailroadSwitch_v3* north = points("Loop north junction");
    RailroadSwitch_v3* south = points("Loop south junction");
    ASSERT_TRUE(north && south);
    Line branch;
    if (c.diverging) branch = splineLine(*run->engine.find("Passing loop")->getComponent<Varnock::Splines::Spline>());
    else branch = splineLine(*run->engine.find("TrackLoop")->getComponent<Varnock::Splines::Spline>(), 6000);
    if (c.backward) run->panel()->directionSlider->setValue(-1);

    // A first lap on the main line gets the train up to speed; on the far side the switches'
    // buttons are pressed, and on the second pass every bogie between the two switches is
    // measured against the branch that was set. The train slows to the test speed a curve before
    // the facing switch.
    const float facing = c.backward ? kNorth : kSouth;
    float worst = 0, speedAtPoints = -1, ceiling = 0;
    int measured = 0;
    bool passedOnce = false, thrown = false, through = false;
    for (int f = 0; f < 60 * 600 && !through; ++f) {
      const Vec3 p = loco->transform().position();
      if (p.x > 195) passedOnce = true;
      if (passedOnce && !thrown && (p.z < -55 || p.z > 175) && p.x < 140) {
        thrown = true;
        if (c.diverging) {
          press(north);
          press(south);
        }
        ASSERT_EQ(north->Activated, c.diverging);
        ASSERT_EQ(south->Activated, c.diverging);
      }
      const bool near = thrown && p.x < 60;
      drive(near ? c.kph : std::max(c.kph, 50.0f));
      ASSERT_FALSE(offRail()) << "derailed at " << p.x << ", " << p.z;
      if (!thrown) continue;
      if (speedAtPoints < 0 && p.x < 5 && std::abs(p.z - facing) < 1) {
        speedAtPoints = loco->Speed_KPH();
        ceiling = loco->MaxSpeed();  // the speed law's top speed on this grade
      }
      int inside = 0;
      for (Transform* g : runningGear) {
        const Vec3 q = g->position();
        if (q.x > 5 || q.z < kSouth - 8 || q.z > kNorth + 8) continue;
        ++inside;
        if (q.z > kSouth + 4 && q.z < kNorth - 4) {
          const float d = branch.distance(q);
          worst = std::max(worst, d);
          ++measured;
        }
      }
      through = measured > 0 && inside == 0;
    }
    EXPECT_TRUE(through) << "the train did not get past both switches";
    EXPECT_GT(measured, 100);
    EXPECT_LT(worst, 0.1f);
    // On level track the template locomotive tops out at 70 km/h; asked for more it runs flat out.
    EXPECT_NEAR(speedAtPoints, std::min(c.kph, ceiling), std::max(3.0f, c.kph * 0.1f));
    std::printf("%s %s at %2.0f km/h: %.1f km/h at the points (top speed %.0f), worst off the branch %.3f m, %.0f s\n",
                c.diverging ? "diverging" : "through  ", c.backward ? "backward" : "forward ", c.kph,
                speedAtPoints, ceiling, worst, run->seconds());
  }
}

TEST_F(Junctions, ASidingEndsAtItsBufferStopAndTheTrainLeavesTheWayItCame) {
  start();
  RailroadSwitch_v3* sw = points("Siding 1 junction");
  ASSERT_NE(sw, nullptr);
  press(sw);
  ASSERT_TRUE(sw->Activated);
  const Line siding = splineLine(*run->engine.find("Siding 1")->getComponent<Varnock::Splines::Spline>());
  const Line main = splineLine(*run->engine.find("TrackLoop")->getComponent<Varnock::Splines::Spline>(), 6000);
  log::Capture logged;
  // Round to the right-hand straight and into the siding at 30 km/h, the throttle open to the
  // end: the buffer stop halts it.
  ASSERT_TRUE(run->until([&] {
    drive(30);
    return logged.contains(log::Level::Message, "Stopping Train Loco") || offRail();
  }, 200));
  ASSERT_FALSE(offRail());
  EXPECT_EQ(run->panel()->disalloedDirection, 1);
  const Vec3 stopped = loco->transform().position();
  EXPECT_LT(siding.distance(stopped), 0.1f);
  EXPECT_NEAR(stopped.z, 46 + 9, 6) << "the locomotive stops against the buffer stop";
  for (Transform* g : runningGear)
    if (g->position().z < 100) {
      EXPECT_LT(siding.distance(g->position()), 0.1f);
    }
  run->panel()->accelerationSlider->setValue(8);
  run->frames(5 * 60);  // full throttle towards the buffer stop: nothing
  EXPECT_LT(loco->Speed_KPH(), 0.5f);
  EXPECT_LT(glm::length(loco->transform().position() - stopped), 0.5f);
  // The train's tail still stands over the points: a tap on the switch's button is refused.
  press(sw);
  EXPECT_TRUE(sw->Activated);

  // Reversing takes it back out over the switch onto the main line it came from.
  run->panel()->directionSlider->setValue(-1);
  ASSERT_TRUE(run->until([&] {
    drive(20);
    return loco->transform().position().z > 125 || offRail();
  }, 120));
  EXPECT_FALSE(offRail());
  EXPECT_EQ(run->panel()->disalloedDirection, 0);
  for (Transform* g : runningGear) EXPECT_LT(main.distance(g->position()), 0.1f);
  std::printf("siding: stopped with the locomotive at z = %.1f, back on the main line after %.0f s\n", stopped.z,
              run->seconds());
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
    EXPECT_EQ(buttons.size(), 4u);
    for (auto* b : buttons) EXPECT_TRUE(b->sceneObject().activeInHierarchy()) << b->switchRail->sceneObject().path();
    mapButton->getComponent<ui::Button>()->press();
    run.frames(2);
    EXPECT_FALSE(map->activeInHierarchy());
  }
  log::setEcho(true);
}

}  // namespace
