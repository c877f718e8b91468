// A vehicle's sounds on the silent backend and its particles.
#include <gtest/gtest.h>

#include "StepHarness.h"
#include "platform/audio/AudioSystem.h"
#include "tests/support/AudioClips.h"
#include "train/DirectionIndicator.h"
#include "train/TrainAudio.h"
#include "train/TrainParticles.h"

using namespace platform;
using namespace platform::audio;
using namespace Varnock::RailroadSystem;

namespace {

using testsupport::monoClip;

// The audio system is declared before the engine and so outlives it. The destructor removes it
// from the engine while both still exist.
struct Effects : ::testing::Test {
  AudioSystem audio{AudioSystem::Output::Silent};
  Engine engine;
  Effects() { engine.addSystem(&audio); }
  ~Effects() override { engine.removeSystem(&audio); }

  AudioSource* source(const std::string& name, double seconds = 5, bool loop = true) {
    auto* s = engine.createObject(name)->addComponent<AudioSource>();
    s->setClip(monoClip(seconds));
    s->setLoop(loop);
    return s;
  }
  // Every call makes new sources, so no playing state carries over from one set to the next. The
  // horn, clack, clank and release are single sounds; the others loop until they are stopped.
  SFX fullSet() {
    SFX sfx;
    sfx.hornSFX.reset(source("horn", 2, false));
    sfx.bellSFX.reset(source("bell"));
    sfx.engineSFX.reset(source("engine"));
    sfx.wheelsSFX.reset(source("clack", 0.2, false));
    sfx.wheelsBackgroundSFX.reset(source("rolling"));
    sfx.brakesSFX.reset(source("squeal"));
    sfx.wagonConnectionSFX.reset(source("clank", 0.5, false));
    sfx.airReleaseSFX.reset(source("release", 1, false));
    return sfx;
  }
};

TEST_F(Effects, EngineRunsExactlyWhileOnAndItsPitchFollowsTheSmoothedThrottle) {
  TrainAudio a(fullSet());
  AudioSource* engineSound = a._sfx.engineSFX.get();
  // The update runs inside a physics step because the smoothing depends on the step length.
  runSteps(engine, 1, [&] { a.UpdateSFX(0, 0, true, true, 1); });
  EXPECT_TRUE(engineSound->isPlaying());
  // One step of a jump from 0 to 1 moves the pitch only a little (smoothing time 3 s).
  EXPECT_GT(engineSound->pitch(), 0.7f);
  EXPECT_LT(engineSound->pitch(), 0.71f);
  // With the step above this makes 50 steps of 0.02 s, a third of the smoothing time.
  runSteps(engine, 49, [&] { a.UpdateSFX(0, 0, true, true, 1); });
  EXPECT_LT(engineSound->pitch(), 0.9f);  // after one second still well short
  // 1500 steps are 30 s, ten smoothing times, so pitch and volume have settled by then.
  runSteps(engine, 1500, [&] { a.UpdateSFX(0, 0, true, true, -1); });
  EXPECT_NEAR(engineSound->pitch(), 1.0f, 1e-3f);  // the magnitude counts, not the sign
  EXPECT_NEAR(engineSound->volume(), 1.0f, 1e-3f);
  // Switching the engine off stops the sound within a single step, without a fade.
  runSteps(engine, 1, [&] { a.UpdateSFX(0, 0, false, true, 1); });
  EXPECT_FALSE(engineSound->isPlaying());
}

TEST_F(Effects, ClackComesAtIntervalsThatShrinkWithSpeed) {
  TrainAudio a(fullSet());
  AudioSource* clack = a._sfx.wheelsSFX.get();
  a.pointOnRail = 0;
  runSteps(engine, 500, [&] { a.UpdateSFX(0, 0, false, true, 0); });
  EXPECT_EQ(a.pointOnRail, 0);
  EXPECT_FALSE(clack->isPlaying());
  // 70 km/h is 19.44 m/s, about 194 m in 10 s, and some ten clacks come in that distance. Half the
  // speed covers half of it and gives about five. The tolerance of one allows for a rail that is
  // only partly covered when the time is up.
  for (float kph : {70.0f, 35.0f}) {
    int clacks = 0;
    a.pointOnRail = 0;
    runSteps(engine, 500, [&] {  // 10 seconds
      a.UpdateSFX(kph, 0, false, true, 0);
      // `pointOnRail` goes back to 0 with a clack, so a step that ends at 0 counts as one. This
      // works only while moving: at a standstill the value stays 0 and every step would count.
      if (a.pointOnRail == 0) ++clacks;
    });
    EXPECT_NEAR(clacks, kph == 70 ? 10 : 5, 1) << kph;
  }
  // Starting at the end of a rail makes the very next step clack, so pitch and volume can be read
  // at once.
  a.pointOnRail = a.railLength;
  runSteps(engine, 1, [&] { a.UpdateSFX(120, 0, false, true, 0); });
  EXPECT_TRUE(clack->isPlaying());
  EXPECT_FLOAT_EQ(clack->pitch(), 1.5f);
  EXPECT_FLOAT_EQ(clack->volume(), 1.0f);
}

TEST_F(Effects, RollingNoiseFadesInWithSpeed) {
  TrainAudio a(fullSet());
  // The sign of the speed does not matter, and the volume is there after one step, with no
  // smoothing over time.
  for (auto [kph, volume] : {std::pair{0.0f, 0.0f}, {20.0f, 0.5f}, {-20.0f, 0.5f}, {120.0f, 1.0f}}) {
    runSteps(engine, 1, [&] { a.UpdateSFX(kph, 0, false, true, 0); });
    EXPECT_FLOAT_EQ(a._sfx.wheelsBackgroundSFX->volume(), volume) << kph;
  }
}

TEST_F(Effects, BrakeSquealFollowsBrakeAndSpeed) {
  struct Case {
    float kph, brake;
    bool playingBefore, playingAfter;
  } cases[] = {
      {10, 0.6f, false, true},  {10, 0.5f, false, false}, {10, 0.5f, true, true},  {0, 1, true, false},
      {10, 0.4f, true, false},  {0.5f, 0.6f, false, true}, {0.5f, 0.6f, true, false}, {0.3f, 1, false, false},
  };
  // At 10 km/h a brake of 0.6 starts the squeal and 0.4 stops it, while exactly 0.5 keeps whatever
  // state it had. At a standstill even a full brake stops it.
  for (const Case& c : cases) {
    TrainAudio a(fullSet());
    AudioSource* squeal = a._sfx.brakesSFX.get();
    if (c.playingBefore) squeal->play();
    runSteps(engine, 1, [&] { a.UpdateSFX(c.kph, c.brake, false, true, 0); });
    EXPECT_EQ(squeal->isPlaying(), c.playingAfter) << c.kph << " km/h, brake " << c.brake;
  }
}

TEST_F(Effects, HornBellClankAndDelayedRelease) {
  TrainAudio a(fullSet());
  a.Honk();
  EXPECT_TRUE(a._sfx.hornSFX->isPlaying());
  EXPECT_FALSE(a.BellOn());
  a.ToogleBell();
  EXPECT_TRUE(a.BellOn());
  a.ToogleBell();
  EXPECT_FALSE(a.BellOn());
  a.PlayConnectionSFX();
  EXPECT_TRUE(a._sfx.wagonConnectionSFX->isPlaying());

  // The delay of 0.4 s is 20 frames of 0.02 s: after 15 frames (0.3 s) the release is still
  // silent, after 25 (0.5 s) it plays. The clip lasts 1 s, so it has not ended by then.
  a.airReleaseDelay = 0.4f;
  // The probe only serves as a component to run the routine on; with no `step` set, its physics
  // step does nothing.
  auto* owner = engine.createObject("wagon")->addComponent<StepProbe>();
  owner->startRoutine(a.PlayAirRelaseSFXDelay());
  for (int i = 0; i < 15; ++i) engine.frame(0.02f);
  EXPECT_FALSE(a._sfx.airReleaseSFX->isPlaying());
  for (int i = 0; i < 10; ++i) engine.frame(0.02f);
  EXPECT_TRUE(a._sfx.airReleaseSFX->isPlaying());

  // A set without sounds is silent and never fails.
  TrainAudio silent{SFX{}};
  // High speed, full brake and a running engine ask for several sounds at once, and all of them
  // are missing here.
  runSteps(engine, 5, [&] { silent.UpdateSFX(200, 1, true, true, 1); });
  silent.Honk();
  silent.ToogleBell();
  silent.PlayConnectionSFX();
  EXPECT_FALSE(silent.BellOn());
}

TEST_F(Effects, SmokeScalesWithTheThrottleWhileTheEngineRuns) {
  VFX vfx;
  auto* smoke = engine.createObject("smoke")->addComponent<fx::ParticleEmitter>();
  // The emitter is stopped first, so that any emission seen below was started by UpdateVFX.
  smoke->stop();
  vfx.smokeParticles.reset(smoke);
  TrainParticles p(vfx);
  p.UpdateVFX(0, 0.5f, 0, true, true, true, 0);
  EXPECT_TRUE(smoke->isEmitting());
  p.UpdateVFX(0, 0.5f, 0, true, true, true, 0);
  EXPECT_FLOAT_EQ(smoke->rateOverTime(), 31);
  p.UpdateVFX(0, 1, 0, true, false, true, 0);  // disabled: keeps emitting at its last rate
  EXPECT_TRUE(smoke->isEmitting());
  EXPECT_FLOAT_EQ(smoke->rateOverTime(), 31);
  p.UpdateVFX(0, 1, 0, false, true, true, 0);
  EXPECT_FALSE(smoke->isEmitting());
}

TEST_F(Effects, SparksShowAboveOneKphWhenBrakedTurnedToTheTravelDirection) {
  VFX vfx;
  auto* sparks = engine.createObject("sparks")->addComponent<fx::ParticleEmitter>();
  sparks->stop();
  vfx.brakingSparksParticles.emplace_back(sparks);
  TrainParticles p(vfx);
  // Exactly 1 km/h is not enough although the brake is; the limit itself is excluded.
  p.UpdateVFX(1.0f, 0, 0.6f, true, true, true, -1);
  EXPECT_FALSE(sparks->isEmitting());
  p.UpdateVFX(1.1f, 0, 0.6f, true, true, true, -1);
  EXPECT_TRUE(sparks->isEmitting());
  EXPECT_NEAR(sparks->transform().localEulerAngles().y, 180, 1e-3f);
  // Direction 0 gives nothing to turn to, so the half turn from the backward run is kept.
  p.UpdateVFX(-5, 0, 0.6f, true, true, true, 0);  // at rest: left as it was
  EXPECT_NEAR(sparks->transform().localEulerAngles().y, 180, 1e-3f);
  p.UpdateVFX(5, 0, 0.6f, true, true, true, 1);
  // The angle between the two rotations is compared, because the same heading can read as 0 or as
  // 360 in Euler angles.
  EXPECT_NEAR(math::angle(sparks->transform().localRotation(), math::kIdentity), 0, 1e-3f);
  // A brake of exactly 0.5 is too weak for sparks, even at a speed that allows them.
  p.UpdateVFX(5, 0, 0.5f, true, true, true, 1);
  EXPECT_FALSE(sparks->isEmitting());
}

}  // namespace
