// A long mixed train on the baked demo loop: it laps at full throttle and brakes with every bogie on
// the rails, measured against the loop's spline rather than the guidance's own idea of the track.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/audio/AudioSystem.h"
#include "tests/support/HorizontalDistance.h"
#include "platform/core/Core.h"
#include "platform/fx/FxSystem.h"
#include "platform/physics/PhysicsSystem.h"
#include "train/TrainController_v3.h"
#include "train/Wagon_v3.h"
#include "world/Spline.h"

using namespace platform;
using namespace Varnock::RailroadSystem;

namespace {

constexpr float kComHeight = 1.5f;  // the templates' origin above the running surface

// The spline as a dense polyline with arc lengths, for placing vehicles and measuring them.
struct Polyline {
  std::vector<Vec3> points;
  std::vector<float> at;  // arc length at each point
  explicit Polyline(const Varnock::Splines::Spline& s, int samples = 6000) {
    for (int i = 0; i <= samples; ++i) {
      points.push_back(s.GetPoint(static_cast<float>(i) / samples));
      at.push_back(i ? at.back() + glm::length(points[i] - points[i - 1]) : 0.0f);
    }
  }
  float length() const { return at.back(); }
  // Point and unit tangent at arc length `s`, taken round the loop.
  void frame(float s, Vec3& p, Vec3& tangent) const {
    s = std::fmod(std::fmod(s, length()) + length(), length());
    size_t i = std::upper_bound(at.begin(), at.end(), s) - at.begin();
    i = std::clamp<size_t>(i, 1, points.size() - 1);
    const float f = (s - at[i - 1]) / std::max(1e-6f, at[i] - at[i - 1]);
    p = points[i - 1] + (points[i] - points[i - 1]) * f;
    tangent = glm::normalize(points[i] - points[i - 1]);
  }
  float horizontalDistance(const Vec3& p) const {
    return testsupport::horizontalDistance(points, p);
  }
};

TEST(DemoLoop, ALocomotiveWithEightMixedWagonsLapsAndBrakesOnTheRails) {
  Engine engine;
  physics::PhysicsSystem physics;
  audio::AudioSystem audio{audio::AudioSystem::Output::Silent};
  fx::FxSystem fx;
  engine.addSystem(&physics);
  engine.addSystem(&audio);
  engine.addSystem(&fx);
  std::string error;
  ASSERT_TRUE(engine.loadSceneFile("scenes/track_demo.json", error)) << error;
  auto* spline = engine.findObjectOfType<Varnock::Splines::Spline>();
  ASSERT_NE(spline, nullptr);
  const Polyline line(*spline);
  auto frames = [&](int n) {
    for (int i = 0; i < n; ++i) engine.frame(0.02f);
  };
  frames(1);  // the rail collider enters the physics world

  // Placed on the running surface under the line, neighbouring couplers touching; the loop's seam
  // (where its rail collider closes on itself) lies under the middle of the train.
  auto place = [&](const char* file, float s) -> SceneObject* {
    auto t = AssetDatabase::get().load<TemplateAsset>(std::string("templates/") + file, error);
    if (!t || !t->root) return nullptr;
    Vec3 p, tangent;
    line.frame(s, p, tangent);
    physics::RayHit hit;
    if (!physics.world().raycastRails(p + Vec3(0, 3, 0), Vec3(0, -1, 0), 6, hit)) return nullptr;
    return engine.instantiate(Template(t), Pose{hit.point + Vec3(0, kComHeight, 0), math::lookRotation(tangent, Vec3(0, 1, 0))});
  };
  SceneObject* lo = place("locomotive.json", 60);
  ASSERT_NE(lo, nullptr) << error;
  const char* wagons[] = {"box_wagon.json", "coach.json", "tank_wagon.json", "hopper_wagon.json",
                          "coach.json",     "box_wagon.json", "hopper_wagon.json", "tank_wagon.json"};
  float at = 60 - (18.0f + 14.0f) / 2;
  for (const char* w : wagons) {
    ASSERT_NE(place(w, at), nullptr) << w << ": " << error;
    at -= 14;
  }
  std::vector<physics::BogieGuide*> bogies = engine.findObjectsOfType<physics::BogieGuide>();
  ASSERT_EQ(bogies.size(), 18u);
  auto* t = lo->getComponent<TrainController_v3>();
  frames(50);
  ASSERT_EQ(t->wagons.size(), 8u);

  float worst = 0, topKph = 0;
  bool off = false;
  auto measure = [&] {
    for (auto* b : bogies) {
      worst = std::max(worst, line.horizontalDistance(b->transform().position()));
      off = off || !b->onRail();
    }
  };
  ILocomotive& loco = *t;
  loco.ToggleEngine();
  loco.Acceleration(1);
  double travelled = 0;
  for (int i = 0; i < 50 * 600 && travelled < line.length(); ++i) {
    frames(1);
    travelled += loco.Speed_MPS() * 0.02;
    topKph = std::max(topKph, loco.Speed_KPH());
    if (i % 10 == 0) measure();
  }
  loco.Acceleration(0);  // automatic brakes: full service brake
  for (int i = 0; i < 50 * 40; ++i) {
    frames(1);
    if (i % 10 == 0) measure();
  }
  EXPECT_GE(travelled, line.length());
  EXPECT_GT(topKph, 40);
  EXPECT_LT(loco.Speed_KPH(), 0.1f);
  EXPECT_FALSE(off);
  EXPECT_LT(worst, 0.1f);
  for (auto& w : t->wagons) EXPECT_TRUE(w->IsConected());
  std::printf("lap of %.0f m, top %.1f km/h, worst bogie off the line %.3f m\n", line.length(), topKph, worst);
  engine.shutdown();
  engine.removeSystem(&fx);
  engine.removeSystem(&audio);
  engine.removeSystem(&physics);
}

}  // namespace
