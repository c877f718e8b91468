// Visual wheels, bogie swivel, suspension damping and wagon data.
#include <gtest/gtest.h>

#include "StepHarness.h"
#include "game/WagonDetails.h"
#include "train/TrainPhysics.h"
#include "train/TrainSuspension.h"
#include "train/TrainWheel_v3.h"
#include "train/TrainWheelsTruck.h"

using namespace platform;
using namespace Varnock::RailroadSystem;

namespace {

// Googletest builds a new fixture, and so a new engine, for each TEST_F, so scene objects from one
// test never reach the next. The suspension test is a plain TEST because Damp is a pure
// calculation that needs no scene.
struct Parts : ::testing::Test {
  Engine engine;
};

TEST_F(Parts, VisualWheelTurnsWithSpeedOverRadius) {
  // Worked case: 10 / 0.5 is 20 rad/s, or 1145.916 degrees per second, which over a 0.02 s frame
  // gives about 22.92 degrees. With radius 0 there is nothing to divide by, and the expected step
  // is the speed figure itself, 3, not scaled by frame time.
  struct Case {
    float speed, radius, degreesPerFrame;
  } cases[] = {{10, 0.5f, 1145.916f * 0.02f}, {-10, 0.5f, -1145.916f * 0.02f}, {0, 0.5f, 0}, {3, 0, 3}};
  for (const Case& c : cases) {
    SceneObject* o = engine.createObject("wheel");
    auto* w = o->addComponent<TrainWheel_v3>();
    w->visualWheels = true;
    w->radius = c.radius;
    TrainPhysics::UpdateWheels({w}, 0, c.speed);
    engine.frame(0.02f);
    EXPECT_NEAR(w->_angularSpeed, c.degreesPerFrame, 1e-3f) << c.speed << " / " << c.radius;
    // It turns about its own x axis.
    const Vec3 fwd = o->transform().forward();
    // A zero x component shows that the forward vector stayed in the plane across the axle, so the
    // signed angle below measures the whole turn.
    EXPECT_NEAR(fwd.x, 0, 1e-5f);
    EXPECT_NEAR(math::signedAngle(math::kForward, fwd, math::kRight), c.degreesPerFrame, 1e-2f);
    engine.destroyImmediate(o);
  }
}

TEST_F(Parts, UpdateWheelsSetsEveryWheel) {
  SceneObject* o = engine.createObject("car");
  auto* a = engine.createObject("a", o)->addComponent<TrainWheel_v3>();
  auto* b = engine.createObject("b", o)->addComponent<TrainWheel_v3>();
  // The arguments are brake, speed and then deceleration rate. Three distinct values make a
  // swapped pair show up.
  TrainPhysics::UpdateWheels({a, b}, 0.7f, -3, 9);
  for (auto* w : {a, b}) {
    EXPECT_EQ(w->Speed(), -3);
    EXPECT_EQ(w->Brake(), 0.7f);
    EXPECT_EQ(w->BrakingDecelerationRate(), 9);
  }
  TrainPhysics::UpdateWheels({a, b}, 1, 0);
  EXPECT_EQ(a->BrakingDecelerationRate(), 9);  // the three-argument form leaves the rate
  EXPECT_EQ(b->Speed(), 0);
}

TEST_F(Parts, BogieSwivelsTowardsTheSteeringHeadingTheShortWay) {
  SceneObject* car = engine.createObject("car");
  SceneObject* steer = engine.createObject("steer", car);
  SceneObject* bogie = engine.createObject("bogie", car);
  auto* truck = bogie->addComponent<TrainWheelsTruck>();
  truck->_targetSteeringJoint.reset(&steer->transform());
  truck->smoothTime = 0.2f;
  // From 350 to 10 degrees is +20 across the seam but -340 the other way, so the sign of the first
  // step tells which way the bogie went.
  bogie->transform().setLocalEulerAngles({0, 350, 0});
  steer->transform().setLocalEulerAngles({0, 10, 0});
  engine.frame(0.02f);
  const float first = math::deltaAngle(350, bogie->transform().localEulerAngles().y);
  EXPECT_GT(first, 0);   // moved up across the seam, not down through 180
  EXPECT_LT(first, 20);  // and smoothly, not at once
  // 200 frames of 0.02 s make 4 s, twenty times smoothTime, which leaves the easing ample time to
  // settle within 0.01 degrees.
  for (int i = 0; i < 200; ++i) engine.frame(0.02f);
  EXPECT_NEAR(math::deltaAngle(10, bogie->transform().localEulerAngles().y), 0, 0.01f);
  EXPECT_NEAR(bogie->transform().localEulerAngles().x, 0, 1e-3f);

  // Without a steering joint the bogie keeps its rotation, pitch included.
  truck->_targetSteeringJoint.reset();
  // The pitch of 5 matters: a steered bogie ends with pitch 0, so a surviving 5 shows that nothing
  // is written without a joint.
  bogie->transform().setLocalEulerAngles({5, 30, 0});
  engine.frame(0.02f);
  EXPECT_NEAR(bogie->transform().localEulerAngles().x, 5, 1e-3f);
  EXPECT_NEAR(bogie->transform().localEulerAngles().y, 30, 1e-3f);
}

TEST(Suspension, DampsPitchYawAndRollInTheBodysOwnAxes) {
  const Vec3 defaults{0.8f, 1.0f, 0.0f};
  // A body heading along world +x: its pitch axis is world −z... its own x, whatever the heading.
  for (float heading : {0.0f, 90.0f, 225.0f}) {
    const Quat r = math::euler(0, heading, 0);
    const Vec3 pitch = r * Vec3(1, 0, 0), yaw = r * Vec3(0, 1, 0), roll = r * Vec3(0, 0, 1);
    // The factors multiply the rate about each body axis: pitch 2 × 0.8 = 1.6, yaw 3 × 1 = 3, roll
    // 4 × 0 = 0. Damping in world axes would pass at heading 0 but fail at 90, where pitch and
    // roll change places.
    const Vec3 out = TrainSuspension::Damp(pitch * 2.0f + yaw * 3.0f + roll * 4.0f, r, defaults);
    EXPECT_NEAR(glm::dot(out, pitch), 1.6f, 1e-5f) << heading;
    EXPECT_NEAR(glm::dot(out, yaw), 3.0f, 1e-5f) << heading;
    EXPECT_NEAR(glm::dot(out, roll), 0.0f, 1e-5f) << heading;
    // Factors of 1 must return the input unchanged, which checks that the turn into body axes and
    // back cancels out.
    const Vec3 same = TrainSuspension::Damp(Vec3(1, 2, 3), r, Vec3(1.0f));
    EXPECT_NEAR(glm::length(same - Vec3(1, 2, 3)), 0, 1e-5f);
  }
}

TEST_F(Parts, WagonWeightFollowsItsCargo) {
  SceneObject* o = engine.createObject("wagon");
  SceneObject* load = engine.createObject("load", o);
  auto* d = o->addComponent<WagonDetails>();
  d->cargoObject.reset(load);
  // Assigning cargoObject alone does not load the wagon; the weight stays at 20 until
  // EnableCargo(true).
  EXPECT_EQ(d->Weight(), 20);
  d->EnableCargo(true);
  EXPECT_EQ(d->Weight(), 100);
  EXPECT_TRUE(load->activeSelf());
  d->EnableCargo(false);
  EXPECT_EQ(d->Weight(), 20);
  EXPECT_FALSE(load->activeSelf());
}

}  // namespace
