// The locomotives on a straight track with the real physics: their top speed on the level and on
// grades, and how briskly a light engine gets going.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "RailScene.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Core.h"
#include "game/SteamLocomotiveSFX.h"
#include "platform/physics/PhysicsSystem.h"
#include "train/TrainController_v3.h"

using namespace platform;
using namespace Varnock::RailroadSystem;

namespace {

// Three kilometres of straight track at one grade (a fraction: 0.02 climbs 2 m in 100 m).
struct StraightTrack {
  Engine engine;
  physics::PhysicsSystem physics;
  audio::AudioSystem audio{audio::AudioSystem::Output::Silent};
  std::unique_ptr<railscene::Path> path;

  // The rail is built from the same path that place() later reads for its poses. Equal grades at
  // both knots keep the slope constant: at 0.02 the track climbs 60 m over its 3000 m.
  explicit StraightTrack(double grade) {
    engine.addSystem(&physics);
    engine.addSystem(&audio);
    railscene::configureWorld(physics.world());
    path = std::make_unique<railscene::Path>(0, 0, 0, std::vector<railscene::Path::Element>{{3000, 0}}, false,
                                             std::vector<railscene::Path::GradeKnot>{{0, grade}, {3000, grade}});
    railscene::buildRail(physics.world(), *path, 0, 3000);
  }
  // Members are destroyed in reverse order, so audio and physics go before the engine; removing
  // them here keeps the engine from holding pointers to systems that no longer exist.
  ~StraightTrack() {
    engine.removeSystem(&audio);
    engine.removeSystem(&physics);
  }
  // A template that fails to load records a test failure and gives null, so callers must check the
  // result before driving it.
  TrainController_v3* place(const std::string& file, double s) {
    std::string error;
    auto t = AssetDatabase::get().load<TemplateAsset>("templates/" + file, error);
    EXPECT_TRUE(t && t->root) << error;
    if (!t || !t->root) return nullptr;
    const railscene::TrackFrame f = path->frame(s);
    // The lift follows the track's own up rather than the world's, so on a grade the vehicle
    // stands square to the rail.
    SceneObject* o = engine.instantiate(Template(t), Pose{f.position + f.up * 1.5f, math::lookRotation(f.tangent, f.up)});
    return o->getComponent<TrainController_v3>();
  }
};

struct RunResult {
  float topKph = 0;
  // Stays negative if 60 km/h is never reached.
  float secondsTo60 = -1;
};

// Full throttle from a standstill for a minute.
RunResult fullThrottle(const char* file, double grade) {
  // Each run gets its own engine and track, so no speed carries over. Even at a steady 150 km/h a
  // minute covers 2500 m, which from the 100 m mark still ends short of the 3000 m.
  StraightTrack track(grade);
  TrainController_v3* loco = track.place(file, 100);
  if (!loco) return {};
  RunResult run;
  loco->ToggleEngine();
  loco->Acceleration(1);
  for (int i = 0; i < 50 * 60; ++i) {
    track.engine.frame(0.02f);
    run.topKph = std::max(run.topKph, loco->Speed_KPH());
    // Only the first crossing is kept. The frame has already run, so i = 499 means 10 s.
    if (run.secondsTo60 < 0 && loco->Speed_KPH() >= 60) run.secondsTo60 = (i + 1) * 0.02f;
  }
  return run;
}

TEST(StockRun, EachLocomotiveRunsFastOnTheLevelSlowerUphillAndPullsAwayAsWheelsOnRailsAllow) {
  struct Case {
    const char* file;
    float levelAtLeast;
  };
  for (const Case& c :
       {Case{"locomotive.json", 95}, Case{"electric_locomotive.json", 115}, Case{"steam_locomotive.json", 90}}) {
    SCOPED_TRACE(c.file);
    const RunResult level = fullThrottle(c.file, 0);
    const RunResult uphill = fullThrottle(c.file, 0.02);
    const RunResult steep = fullThrottle(c.file, 0.04);
    std::printf("%s: level %.1f km/h, 2%% %.1f, 4%% %.1f, 0-60 km/h in %.1f s\n", c.file, level.topKph, uphill.topKph,
                steep.topKph, level.secondsTo60);
    EXPECT_GE(level.topKph, 85);
    EXPECT_GE(level.topKph, c.levelAtLeast);
    EXPECT_LE(level.topKph, 150.5f);
    // The margins make the grade cost real speed: with 100 km/h on the level, 2% must stay under
    // 85.
    EXPECT_LT(uphill.topKph, level.topKph - 15);
    EXPECT_LT(steep.topKph, uphill.topKph - 5);
    EXPECT_GT(steep.topKph, 25);  // it still climbs
    // A light engine: briskly, but not beyond the grip of its wheels (about a third of g).
    ASSERT_GT(level.secondsTo60, 0);
    // 60 km/h is 16.7 m/s, so the limits below accept about 4.8 s to 16.7 s.
    const float accel = (60 / 3.6f) / level.secondsTo60;
    EXPECT_GT(accel, 1.0f);
    EXPECT_LT(accel, 3.5f);
  }
}

TEST(StockRun, TheSteamExhaustRunsWithTheEngineAndQuickensWithSpeedNotThrottle) {
  StraightTrack track(0);
  TrainController_v3* loco = track.place("steam_locomotive.json", 100);
  ASSERT_NE(loco, nullptr);
  auto* sfx = loco->getComponent<SteamLocomotiveSFX>();
  ASSERT_NE(sfx, nullptr);
  audio::AudioSource* exhaust = sfx->engine_SFX.get();
  ASSERT_NE(exhaust, nullptr);
  EXPECT_EQ(exhaust, loco->engineSFX.get());  // the engine switch starts and stops it
  const float lo = sfx->engine_minPitch, hi = sfx->engine_maxPitch;
  track.engine.frame(0.02f);
  EXPECT_FALSE(exhaust->isPlaying());
  loco->ToggleEngine();
  loco->Acceleration(1);
  bool sawHalfway = false;
  // Running on to 80 km/h passes the 70 where the pitch stops rising, so the check for the highest
  // pitch after the loop applies.
  for (int i = 0; i < 50 * 60 && loco->Speed_KPH() < 80; ++i) {
    track.engine.frame(0.02f);
    ASSERT_TRUE(exhaust->isPlaying());
    // At 35 km/h this is midway between the two pitches. The throttle stays at 1 throughout, so a
    // pitch that followed it would not match.
    const float expected = lo + (hi - lo) * std::min(1.0f, loco->Speed_KPH() / 70);
    ASSERT_NEAR(exhaust->pitch(), expected, 1e-4f) << "at " << loco->Speed_KPH() << " km/h, full throttle";
    // Shows that the middle of the ramp was sampled, not just its ends.
    sawHalfway = sawHalfway || std::fabs(loco->Speed_KPH() - 35) < 1;
  }
  EXPECT_TRUE(sawHalfway);
  EXPECT_NEAR(exhaust->pitch(), hi, 1e-4f);
  EXPECT_NEAR(exhaust->volume(), 1.0f, 1e-3f);
  loco->ToggleEngine();
  track.engine.frame(0.02f);
  EXPECT_FALSE(exhaust->isPlaying());
}

TEST(StockRun, ThePowerCurveFallsSteadilyFromDownhillToUphill) {
  for (const char* file : {"locomotive.json", "electric_locomotive.json", "steam_locomotive.json"}) {
    SCOPED_TRACE(file);
    StraightTrack track(0);
    TrainController_v3* loco = track.place(file, 100);
    ASSERT_NE(loco, nullptr);
    float last = 1e9f;
    for (float d = -0.8f; d <= 0.8f; d += 0.01f) {
      // The curve is read directly, without running a frame.
      const float h = loco->HPT.evaluate(d);
      // Flat stretches pass; only a rise beyond rounding fails.
      EXPECT_LE(h, last + 1e-5f) << "at " << d;
      EXPECT_GT(h, 0) << "at " << d;
      EXPECT_LE(h * 70, 150) << "at " << d;
      last = h;
    }
  }
}

}  // namespace
