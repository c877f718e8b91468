// A full lap of the world's 4 km loop, driven from the panel and from the keyboard: the train stays
// on the rails, comes back to its start, stops, and the read-out matches the locomotive all the way.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "GameRun.h"
#include "tests/support/HorizontalDistance.h"
#include "track/TrainPlayerInput.h"
#include "train/Wagon_v3.h"
#include "world/Spline.h"

#include "platform/physics/PhysicsSystem.h"

using namespace platform;
using Varnock::RailroadSystem::TrainController_v3;

#ifndef E2E_SCRIPTS
#define E2E_SCRIPTS "."
#endif

namespace {

// The main line's centre as a dense polyline (its pieces in order), for distances of vehicles from it.
struct CentreLine {
  std::vector<Vec3> points;
  explicit CentreLine(std::vector<Varnock::Splines::Spline*> pieces) {
    std::sort(pieces.begin(), pieces.end(),
              [](auto* a, auto* b) { return a->sceneObject().name() < b->sceneObject().name(); });
    for (auto* s : pieces) {
      const int samples = std::max(8, static_cast<int>(s->Length() / 0.75f));
      for (int i = points.empty() ? 0 : 1; i <= samples; ++i) points.push_back(s->GetPoint(static_cast<float>(i) / samples));
    }
  }
  float length() const {
    float l = 0;
    for (size_t i = 0; i + 1 < points.size(); ++i) l += glm::length(points[i + 1] - points[i]);
    return l;
  }
  // Horizontal distance from `p` to the line: how far off the rails sideways.
  float distance(const Vec3& p) const {
    return testsupport::horizontalDistance(points, p);
  }
};

// What the read-out shows as 00.0: the physics leaves a creep of a few hundredths of a millimetre
// per second.
constexpr float kAtRest = 0.01f;

std::string shownSpeed(float kph) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04.1f", std::fabs(kph));
  return buf;
}

void lap(const char* scriptName, bool keyboard) {
  log::setEcho(false);
  physics::PhysicsSystem world;
  e2e::GameRun run(std::string(E2E_SCRIPTS) + "/" + scriptName, 21, &world);
  ASSERT_TRUE(run.ok()) << run.error;
  run.frames(2);
  TrainController_v3* loco = run.locomotive();
  ASSERT_NE(loco, nullptr);
  std::vector<Varnock::Splines::Spline*> pieces;
  for (auto* s : run.engine.findObjectsOfType<Varnock::Splines::Spline>())
    if (s->sceneObject().name().rfind("Track ", 0) == 0) pieces.push_back(s);
  ASSERT_GE(pieces.size(), 10u);
  const CentreLine line(pieces);
  const Vec3 start = loco->transform().position();
  const float lapLength = line.length();
  // The bogies run on the rails; the bodies between them cut the curves' corners.
  std::vector<Transform*> runningGear;
  for (auto* g : run.playerTrainGuides()) runningGear.push_back(&g->transform());
  ASSERT_GE(runningGear.size(), 8u);  // two bogies under each of the four vehicles

  float travelled = 0, worstOff = 0;
  Vec3 last = start;
  bool released = false;
  int mismatches = 0;
  for (int f = 0; f < 60 * 60 * 8 && !(released && loco->Speed_MPS() < kAtRest); ++f) {
    run.frames(1);
    const Vec3 now = loco->transform().position();
    travelled += glm::length(now - last);
    last = now;
    if (f % 30 == 0) {
      for (Transform* g : runningGear) worstOff = std::max(worstOff, line.distance(g->position()));
      if (run.panel()->speedText->text() != shownSpeed(loco->Speed_KPH())) ++mismatches;
    }
    // Braking distance from the current speed at the service rate, with a margin: let go then.
    const float v = loco->Speed_MPS();
    const float brakeDistance = v * v / (2.0f * std::max(0.1f, loco->BrakingDecelerationRate_MPS())) + 2.0f;
    if (!released && travelled > lapLength - brakeDistance) {
      released = true;
      if (keyboard) run.panel()->_playerInput->enablePlayerInput = false;  // hands back to the panel ...
      run.panel()->accelerationSlider->setValue(0);                      // ... whose throttle is shut
    }
  }
  EXPECT_TRUE(released);
  EXPECT_LT(loco->Speed_MPS(), kAtRest);
  EXPECT_LT(worstOff, 0.1f);
  EXPECT_EQ(mismatches, 0);
  EXPECT_LT(glm::length(loco->transform().position() - start), 15.0f) << "travelled " << travelled;
  std::printf("lap: %.1f m in %.1f s, worst off the rails %.3f m, final state hash %016llx\n", travelled,
              run.seconds(), worstOff, static_cast<unsigned long long>(run.bodyHash()));
  log::setEcho(true);
}

TEST(Lap, WithThePanel) { lap("panel_lap.txt", false); }
TEST(Lap, WithTheKeyboard) { lap("keyboard_lap.txt", true); }

}  // namespace
