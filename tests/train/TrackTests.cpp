// Whole trains from the content templates on the rail-guidance test track, with the real physics.
#include <gtest/gtest.h>

#include <cmath>

#include "TrackScene.h"
#include "game/RBStopper.h"
#include "train/Speed.h"
#include "train/TrainCarCoupler.h"

using namespace platform;
using namespace Varnock::RailroadSystem;

namespace {

// Keeps the log's echo off for the length of one test and turns it on again afterwards, so the
// setting does not leak into other tests.
struct Track : ::testing::Test {
  TrackScene scene;
  Track() { log::setEcho(false); }
  ~Track() override { log::setEcho(true); }
  static physics::Rigidbody* body(Component* c) { return c->getComponent<physics::Rigidbody>(); }
};

TEST_F(Track, ALocomotiveAloneReachesItsCeilingCoastsAndBrakesToRest) {
  TrainController_v3* t = scene.placeTrain(100, 0);
  ASSERT_NE(t, nullptr);
  ILocomotive& loco = *t;
  loco.ToggleEngine();
  loco.Acceleration(1);
  scene.run(20);
  // trainSlope is four times the height between the bogies, so a quarter of it is what the power
  // curve takes. The curve then scales the 70 km/h that hold on the level.
  const float ceiling = 70 * t->HPT.evaluate(t->trainSlope / 4);
  EXPECT_NEAR(loco.Speed_KPH(), ceiling, 1.5f);
  const float measured = glm::length(body(t)->velocity());
  EXPECT_NEAR(loco.Speed_MPS(), measured, 0.05f);
  EXPECT_NEAR(loco.Speed_KPH(), Speed::Convert_MPS_To_KPH(loco.Speed_MPS()), 1e-3f);
  EXPECT_NEAR(loco.Speed_MPH(), Speed::Convert_MPS_To_MPH(loco.Speed_MPS()), 1e-3f);

  // Automatic brakes must go off first: with them on, zero throttle means full brake and the
  // locomotive would not coast.
  loco.AutomaticBrakes(false);
  loco.Acceleration(0);
  loco.Brake(0);
  const float before = loco.Speed_KPH();
  scene.run(5);
  EXPECT_NEAR(loco.Speed_KPH(), before - 5 * 3, 2.0f);  // coasting at 3 km/h per second
  EXPECT_TRUE(t->engineSFX->isPlaying());
  EXPECT_FALSE(t->brakesSFX->isPlaying());
  loco.Brake(1);
  scene.run(1);
  // Braking at speed: the squeal plays and the sparks show.
  EXPECT_TRUE(t->brakesSFX->isPlaying());
  EXPECT_TRUE(t->brakingSparksParticles[0]->isEmitting());
  // Speed over deceleration is the time still needed: 50 km/h at 5 km/h per second would give 10
  // s, plus the 4 s.
  scene.run(loco.Speed_KPH() / t->brakingDecelerationRate + 4);  // braked to rest, with time to spare
  EXPECT_LT(loco.Speed_KPH(), 0.1f);
  EXPECT_FALSE(t->brakesSFX->isPlaying());
  EXPECT_FALSE(t->brakingSparksParticles[0]->isEmitting());
  loco.ToggleEngine();
  scene.run(0.1f);
  EXPECT_FALSE(t->engineSFX->isPlaying());
  EXPECT_FALSE(t->smokeParticles->isEmitting());
  const Vec3 stood = t->transform().position();
  scene.run(10);
  EXPECT_LT(glm::length(t->transform().position() - stood), 0.01f);
  EXPECT_FALSE(scene.anyOffRail());
  EXPECT_LT(scene.worstLateral(), 0.05f);
}

TEST_F(Track, OnTheUpGradeCeilingAndAccelerationFallAsThePowerCurveSays) {
  // Far enough past the start of the grade for both bogies to stand on the slope, otherwise the
  // height between them would come out too small.
  TrainController_v3* t = scene.placeTrain(scene.track->gradeStart() + 150, 0);
  ASSERT_NE(t, nullptr);
  t->ToggleEngine();
  t->Acceleration(1);
  scene.run(0.1f);
  const float d = t->trainSlope / 4;
  EXPECT_NEAR(d, 12 * 0.03f, 0.02f);  // bogies 12 m apart on 3 %
  const float h = t->HPT.evaluate(d);
  EXPECT_LT(h, 0.7f);
  EXPECT_NEAR(t->accelerationRate, t->trainTotalPower / t->trainTotalWeight / 10 * h, 1e-3f);
  EXPECT_NEAR(t->maxSpeed, 70 * h, 1e-2f);
  scene.run(15);
  EXPECT_NEAR(t->Speed_KPH(), t->maxSpeed, 1.5f);
  // With h below 0.7 the ceiling is under 70 × 0.7 = 49 km/h.
  EXPECT_LT(t->Speed_KPH(), 50);
  EXPECT_FALSE(scene.anyOffRail());
}

TEST_F(Track, StoppingDeadIsImmediateAndLogged) {
  TrainController_v3* t = scene.placeTrain(100, 0);
  t->ToggleEngine();
  t->Acceleration(1);
  scene.run(10);
  ASSERT_GT(t->Speed_KPH(), 30);
  log::Capture cap;
  t->SetVolacityToZero();
  EXPECT_TRUE(cap.contains(log::Level::Message, "SETTING VELOCITY TO 0 | RBs : 3"));
  EXPECT_EQ(body(t)->velocity(), Vec3(0.0f));
  scene.run(1);
  EXPECT_LT(t->Speed_KPH(), 0.5f);
  EXPECT_EQ(t->Acceleration(), 0);
  EXPECT_EQ(t->Brake(), 1);
}

TEST_F(Track, ALooseWagonCouplesOnContactAndTheTrainStops) {
  TrainController_v3* t = scene.placeTrain(400, 0);
  // Touching centres are 16 apart, so the further 2 leave a gap and the wagon must still be loose
  // after the first second.
  SceneObject* wagon = scene.place("box_wagon.json", 400 - 16 - 2);
  auto* w = wagon->getComponent<Wagon_v3>();
  scene.run(1);
  ASSERT_FALSE(w->IsConected());
  t->ToggleEngine();
  t->Acceleration(-0.5f);  // back onto it (less throttle than this and the automatic brake outweighs it)
  // Stops at the first step that couples, at most 10 s on, so that the spacing and the controls
  // are read just as the coupling left them.
  for (int i = 0; i < 500 && !w->IsConected(); ++i) scene.run(0.02f);
  ASSERT_TRUE(w->IsConected());
  // Joined where the couplers first touched; the hinge keeps that spacing.
  const float spacing = glm::distance(wagon->transform().position(), t->transform().position());
  EXPECT_EQ(w->Locomotive(), t);
  EXPECT_EQ(w->CarJoint()->getConnectedBody(), t->backJoint.get());
  EXPECT_FALSE(w->ReverseAcceleration());
  EXPECT_EQ(t->Acceleration(), 0);
  EXPECT_EQ(t->Brake(), 1);
  EXPECT_FLOAT_EQ(t->trainTotalWeight, 80 + 20);
  scene.run(2);
  EXPECT_LT(t->Speed_KPH(), 0.5f);

  // Pulling away, the wagon comes along.
  t->Acceleration(0.5f);
  scene.run(20);
  EXPECT_GT(t->Speed_KPH(), 10);
  EXPECT_NEAR(glm::length(body(w)->velocity()), t->Speed_MPS(), 0.3f);
  // Compared with the spacing at contact, not with 16, because the hinge holds whatever distance
  // the couplers met at.
  EXPECT_NEAR(glm::distance(wagon->transform().position(), t->transform().position()), spacing, 0.3f);
  EXPECT_FALSE(scene.anyOffRail());
}

TEST_F(Track, AWagonCoupledBackwardsStillMovesWithTheTrain) {
  TrainController_v3* t = scene.placeTrain(400, 0);
  // Turned round and already touching, so it couples by its back coupler without the locomotive
  // having to move.
  SceneObject* wagon = scene.place("tank_wagon.json", 400 - 16, true);
  auto* w = wagon->getComponent<Wagon_v3>();
  scene.run(0.5f);
  ASSERT_TRUE(w->IsConected());
  EXPECT_TRUE(w->ReverseAcceleration());
  t->ToggleEngine();
  t->Acceleration(0.5f);
  scene.run(20);
  ASSERT_GT(t->Speed_KPH(), 10);
  // Equal speeds alone would also pass if the wagon pushed against the train; the positive dot
  // product rules that out.
  EXPECT_GT(glm::dot(body(w)->velocity(), body(t)->velocity()), 0);
  EXPECT_NEAR(glm::length(body(w)->velocity()), t->Speed_MPS(), 0.3f);
  EXPECT_FALSE(scene.anyOffRail());
}

TEST_F(Track, ADecoupledWagonIsFrozenAndRecouplesOnlyAfterItsTimeout) {
  TrainController_v3* t = scene.placeTrain(400, 1);
  scene.run(0.5f);
  ASSERT_EQ(t->wagons.size(), 1u);
  // Taken before decoupling, which drops the wagon from the list.
  Wagon_v3* w = t->wagons[0].get();
  t->DecoupleFirstWagon();
  EXPECT_FALSE(w->IsConected());
  EXPECT_EQ(body(w)->constraints, RBStopper::FreezeAll);
  // The two runs, 0.9 s and then 1.2 s in total, bracket the timeout while the couplers stay in
  // contact.
  scene.run(0.9f);  // still touching the locomotive's coupler
  EXPECT_FALSE(w->IsConected());
  scene.run(0.3f);
  EXPECT_TRUE(w->IsConected());
  EXPECT_EQ(body(w)->constraints, 0);
}

TEST_F(Track, ALocomotiveWithTenWagonsRunsALapAndBrakesWithoutDerailing) {
  // The tenth wagon's centre is at 100 − 16 − 9 × 14 = −42, so the train relies on the track
  // answering for arc lengths below zero.
  TrainController_v3* t = scene.placeTrain(100, 10);
  // Loose wagons do not couple to each other, so the train joins up from the locomotive backwards;
  // this second lets the chain reach the last wagon.
  scene.run(1);
  ASSERT_EQ(t->wagons.size(), 10u);
  ILocomotive& loco = *t;
  const TrackScene::Lap lap = scene.driveLapAndBrake(loco);
  // Shows that the lap ended by distance and not by running out of its 15 minutes.
  EXPECT_GE(lap.distance, scene.track->length());
  EXPECT_GT(lap.topKph, 40);
  EXPECT_LT(loco.Speed_KPH(), 0.1f);
  EXPECT_FALSE(scene.anyOffRail());
  EXPECT_LT(scene.worstLateral(), 0.05f);
  for (auto& w : t->wagons) EXPECT_TRUE(w->IsConected());
}

}  // namespace
