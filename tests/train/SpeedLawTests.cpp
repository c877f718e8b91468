// The speed law, unit conversions, chances and wagon placement.
#include <gtest/gtest.h>

#include <cmath>

#include "StepHarness.h"
#include "train/IRailwayVehicle.h"
#include "train/Probability.h"
#include "train/Speed.h"
#include "train/TrainPhysics.h"

using namespace platform;
using namespace Varnock::RailroadSystem;

namespace {

// Just enough of a rigid body for the speed law: a pose and a velocity.
struct BodyStub {
  SceneObject* object;
  Vec3 v{0.0f};
  float angularDrag = 0;
  Transform& transform() { return object->transform(); }
  Vec3 velocity() const { return v; }
  // The velocity is only stored and nothing moves the object, so a test reads back exactly what
  // the speed law wrote.
  void setVelocity(const Vec3& nv) { v = nv; }
  void setAngularDrag(float d) { angularDrag = d; }
};

// The tests need an engine because the speed law works with the length of the running physics
// step, which runSteps provides.
struct SpeedLaw : ::testing::Test {
  Engine engine;
};

TEST(SpeedConversions, FactorsAreTheSinglePrecisionOnes) {
  struct Case {
    float (*fn)(float);
    float in, out;
  } cases[] = {
      {Speed::Convert_MPS_To_KPH, 10, 36},       {Speed::Convert_KPH_To_MPS, 36, 10},
      {Speed::Convert_MPS_To_MPH, 1, 2.23694f},  {Speed::Convert_MPH_To_MPS, 2.23694f, 1},
      {Speed::Convert_KPH_to_MPH, 100, 62.1371f}, {Speed::Convert_MPH_to_KPH, 100, 160.934f},
      {Speed::Convert_KPH_To_MPS, 70, 19.444445f}, {Speed::Convert_MPS_To_KPH, -5, -18},
  };
  // The tolerance grows with the result: 1e-4 up to a magnitude of 1, and about 0.016 for 160.934.
  for (const Case& c : cases) EXPECT_NEAR(c.fn(c.in), c.out, 1e-4f * std::max(1.0f, std::fabs(c.out))) << c.in;
}

TEST(ProbabilityTest, RandomEventBoundsUnderASeededGenerator) {
  // The fixed seed makes the draws the same in each run, so the bounds cannot fail now and then by
  // chance.
  Random::seed(1234);
  struct Case {
    int p;
    int minHits, maxHits;  // out of 10000 draws
  } cases[] = {{0, 0, 0}, {-5, 0, 0}, {100, 10000, 10000}, {150, 10000, 10000},
               {1, 40, 200}, {99, 9800, 9960}, {30, 2800, 3200}};
  // The bounds lie around the expected count: 1 percent of 10000 draws is 100, accepted from 40 to
  // 200. Values at or below 0 must give no hit, and values at or above 100 a hit on every draw.
  for (const Case& c : cases) {
    int hits = 0;
    for (int i = 0; i < 10000; ++i) hits += Probability::RandomEvent(c.p) ? 1 : 0;
    EXPECT_GE(hits, c.minHits) << c.p;
    EXPECT_LE(hits, c.maxHits) << c.p;
  }
}

// One step of the physics-based law from a known speed, over throttle, brake, engine and grounding.
TEST_F(SpeedLaw, OneStepOverTheControlCombinations) {
  struct Case {
    const char* what;
    bool engine, grounded;
    float throttle, brake, accelRate, v0, expected;
  } cases[] = {
      {"full throttle from rest", true, true, 1, 0, 2, 0, 0.04f},
      {"half throttle above its goal falls at the net rate", true, true, 0.5f, 0, 2, 15, 14.98f},
      {"throttle with a light brake accelerates at the difference", true, true, 1, 0.25f, 2, 5, 5.02f},
      {"brake outweighs throttle", true, true, 0.3f, 1, 4, 5, 4.944f},
      {"engine off coasts", false, true, 1, 0, 2, 5, 4.98f},
      {"engine off braked takes the larger rate", false, true, 1, 0.5f, 2, 5, 4.96f},
      {"no throttle coasts", true, true, 0, 0, 2, 5, 4.98f},
      {"no throttle full brake", true, true, 0, 1, 2, 5, 4.92f},
      {"reverse from rest", true, true, -1, 0, 2, 0, -0.04f},
      {"reverse never below the ceiling", true, true, -1, 0, 2, -19.99f, -20},
      {"forward never above the ceiling", true, true, 1, 0, 2, 19.99f, 20},
      {"not grounded leaves the state", true, false, 1, 0, 2, 5, 5},
  };
  // The ceiling is 20, the full braking rate 4 and the coasting rate 1, with steps of 0.02 s.
  // Throttle 1 at rate 2 against brake 0.25 gives 2 - 1 = 1, so 5 becomes 5.02. Throttle 0.3 at
  // rate 4 against a full brake gives 1.2 - 4 = -2.8, so 5 becomes 4.944. Half throttle aims at
  // 10, so 15 falls by 0.5 × 2 × 0.02 = 0.02. With the engine off, brake 0.5 gives 2, which
  // exceeds the coasting rate, so 5 becomes 4.96.
  for (const Case& c : cases) {
    SceneObject* o = engine.createObject("car");
    BodyStub body{o};
    body.v = Vec3(0, 0, 123);  // sentinel: a step that writes no velocity leaves it
    SpeedControlState in, out;
    in.currentSpeed = c.v0;
    in.targetSpeed = c.v0;
    runSteps(engine, 1, [&] {
      TrainPhysics::SpeedControl_PhysicsBased(body, c.engine, c.grounded, 20, c.throttle, c.brake, c.accelRate, 4, 1,
                                              in, out);
    });
    EXPECT_NEAR(out.currentSpeed, c.expected, 1e-5f) << c.what;
    // Off the ground the speed is passed through and no velocity is written, so the body keeps its
    // 123.
    const float expectedVelocity = c.grounded ? c.expected : 123.0f;
    EXPECT_NEAR(body.v.z, expectedVelocity, 1e-5f) << c.what;
    engine.destroyImmediate(o);
  }
}

TEST_F(SpeedLaw, FullThrottleReachesTheCeilingAndStays) {
  SceneObject* o = engine.createObject("car");
  BodyStub body{o};
  SpeedControlState s;
  int step = 0;
  runSteps(engine, 600, [&] {
    // The same state serves as input and output, so each step continues from the last. At 2 × 0.02
    // = 0.04 a step, 20 is reached after 500 steps, and the last 100 show that it holds there.
    TrainPhysics::SpeedControl_PhysicsBased(body, true, true, 20, 1, 0, 2, 4, 1, s, s);
    ++step;
    if (step == 1) {
      EXPECT_FLOAT_EQ(s.targetSpeed, 0.04f);
      EXPECT_FLOAT_EQ(s.currentSpeed, 0.04f);
    }
    if (step == 499) {
      EXPECT_LT(s.currentSpeed, 20.0f);
    }
    if (step >= 500) {
      EXPECT_NEAR(s.currentSpeed, 20.0f, 1e-3f);
    }
  });
  EXPECT_NEAR(s.currentSpeed, 20.0f, 1e-3f);
}

TEST_F(SpeedLaw, VelocityFollowsTheBodysForwardAxisAndZeroIsZero) {
  SceneObject* o = engine.createObject("car");
  // A yaw of 90 degrees turns the forward axis from +z to +x, so the speed must show up in x
  // alone.
  o->transform().setEulerAngles({0, 90, 0});
  BodyStub body{o};
  SpeedControlState s;
  s.currentSpeed = s.targetSpeed = 10;
  // Throttle 0.4 of a ceiling of 20 aims at 8. The speed of 10 is above that, so it falls by 0.8 ×
  // 0.02 = 0.016 to 9.984.
  runSteps(engine, 1, [&] { TrainPhysics::SpeedControl_PhysicsBased(body, true, true, 20, 0.4f, 0, 2, 4, 1, s, s); });
  EXPECT_NEAR(body.v.x, 9.984f, 1e-4f);  // net rate 0.4 × 2
  EXPECT_NEAR(body.v.z, 0, 1e-4f);
  // Braking the last bit to exactly zero writes the zero vector.
  s.currentSpeed = s.targetSpeed = 0.02f;
  runSteps(engine, 1, [&] { TrainPhysics::SpeedControl_PhysicsBased(body, true, true, 20, 0, 1, 2, 4, 1, s, s); });
  EXPECT_EQ(s.currentSpeed, 0.0f);
  EXPECT_EQ(body.v, Vec3(0.0f));
  EXPECT_EQ(s.targetVelocity, Vec3(0.0f));
}

TEST_F(SpeedLaw, SplineBasedRunsTheSameLawWithoutABody) {
  float cur = 0, tgt = 0;
  // From rest at full throttle one step gives 2 × 0.02 = 0.04, the same as the physics-based law.
  runSteps(engine, 1, [&] { TrainPhysics::SpeedControl_SplineBased(true, 20, 1, 0, 2, 4, 1, 0, cur, 0, tgt); });
  EXPECT_FLOAT_EQ(cur, 0.04f);
  EXPECT_FLOAT_EQ(tgt, 0.04f);
}

TEST_F(SpeedLaw, CeilingRisesAtTheAccelerationRateAndFallsAtTheBrakingRate) {
  struct Case {
    float c, m, a, b, expected;
  } cases[] = {{60, 70, 3, 5, 60.06f}, {80, 70, 3, 5, 79.9f}, {69.99f, 70, 3, 5, 70}, {70, 70, 3, 5, 70},
               {70.05f, 70, 3, 5, 70}};
  // Upward a step is 3 × 0.02 = 0.06 and downward 5 × 0.02 = 0.1. From 69.99 or 70.05 a whole step
  // would pass 70, so the result stops there.
  for (const Case& c : cases) {
    float r = 0;
    runSteps(engine, 1, [&] { r = TrainPhysics::CalculateCurrentMaxSpeed(c.c, c.m, c.a, c.b, 99); });
    EXPECT_NEAR(r, c.expected, 1e-4f) << c.c << " -> " << c.m;
  }
}

TEST_F(SpeedLaw, WheelBrakesSlowTheBodyOrReleaseTheDrag) {
  SceneObject* o = engine.createObject("wheel");
  BodyStub body{o};
  body.v = Vec3(0, 0, 5);
  // -1 is neither of the two results expected below, so a value that was not assigned would be
  // noticed.
  float r = -1;
  // Brake 0.5 at rate 2: at most 1 m/s per second, 0.02 m/s in one step.
  runSteps(engine, 1, [&] { r = TrainPhysics::ApplyBrakes_PhysicsBasedWheels(body, 0.5f, 2, 7); });
  EXPECT_EQ(r, 0);
  EXPECT_NEAR(body.v.z, 4.98f, 1e-5f);
  // With the brake released the call returns its last argument, 7, and sets the angular drag to 1.
  // The velocity stays at the 4.98 left by the braking step.
  runSteps(engine, 1, [&] { r = TrainPhysics::ApplyBrakes_PhysicsBasedWheels(body, 0, 2, 7); });
  EXPECT_EQ(r, 7);
  EXPECT_EQ(body.angularDrag, 1);
  EXPECT_NEAR(body.v.z, 4.98f, 1e-5f);
}

// A vehicle that is only a scene object and a coupler span.
class SpanVehicle : public IRailwayVehicle {
 public:
  // The vehicle points at a scene object of the engine without owning it. The placement tests rely
  // on that object and the coupler span; the other members are there to satisfy the interface.
  SpanVehicle(SceneObject* o, float span) : o_(o), span_(span) {}
  physics::Rigidbody* JointAnchor() const override { return nullptr; }
  void JointAnchor(physics::Rigidbody*) override {}
  physics::Rigidbody* FrontJoint() const override { return nullptr; }
  void FrontJoint(physics::Rigidbody*) override {}
  physics::Rigidbody* BackJoint() const override { return nullptr; }
  void BackJoint(physics::Rigidbody*) override {}
  std::vector<TrainWheel_v3*> Wheels() const override { return {}; }
  void Wheels(const std::vector<TrainWheel_v3*>&) override {}
  audio::AudioSource* WheelsSFX() const override { return nullptr; }
  void WheelsSFX(audio::AudioSource*) override {}
  audio::AudioSource* BrakesSFX() const override { return nullptr; }
  void BrakesSFX(audio::AudioSource*) override {}
  audio::AudioSource* WagonConnectionSFX() const override { return nullptr; }
  void WagonConnectionSFX(audio::AudioSource*) override {}
  Varnock::RailroadSystem::Sensors Sensors() const override { return {}; }
  void Sensors(const Varnock::RailroadSystem::Sensors&) override {}
  LightList ExternalLights() const override { return {}; }
  void ExternalLights(const LightList&) override {}
  LightList InternalLights() const override { return {}; }
  void InternalLights(const LightList&) override {}
  SceneObject* GetSceneObject() const override { return o_; }
  Varnock::RailroadSystem::TrainType TrainType() const override { return TrainType::PhysicsBased; }
  int LocalDirection() const override { return 0; }
  float CouplersDistance() const override { return span_; }
  void ToggleLights() override {}
  void ToggleInternalLights() override {}

 private:
  SceneObject* o_;
  float span_;
};

TEST_F(SpeedLaw, WagonsLineUpBehindTheRearCoupler) {
  SceneObject* loco = engine.createObject("loco");
  loco->transform().setPosition({100, 2, 50});
  loco->transform().setEulerAngles({0, 90, 0});  // facing +x
  SceneObject* rear = engine.createObject("rear", loco);
  rear->transform().setLocalPosition({0, 0, -6});
  SceneObject* a = engine.createObject("a");
  SceneObject* b = engine.createObject("b");
  SpanVehicle va(a, 10), vb(b, 12);
  std::vector<IRailwayVehicle*> wagons{&va, &vb};
  // The rear coupler is 6 m behind the locomotive, at x = 94. Wagon a, 10 m long, has its centre
  // half a span further back at 89 and its rear end at 84. Wagon b, 12 m long, follows at 84 - 6 =
  // 78.
  TrainPhysics::CalculateWagonsPositions(&loco->transform(), &wagons, &rear->transform());
  EXPECT_NEAR(a->transform().position().x, 100 - 11, 1e-4f);
  EXPECT_NEAR(b->transform().position().x, 100 - 22, 1e-4f);
  EXPECT_NEAR(b->transform().position().z, 50, 1e-4f);
  EXPECT_NEAR(b->transform().eulerAngles().y, 90, 1e-3f);
  EXPECT_TRUE(a->activeSelf());

  // From a bare pose the first wagon has no half-coupler of its own in front.
  TrainPhysics::CalculateWagonsPositions(Vec3(0.0f), math::kIdentity, &wagons);
  // The pose itself is where the first wagon's front end goes: its centre is at -5 and its rear
  // end at -10, so the second is centred at -10 - 6 = -16.
  EXPECT_NEAR(a->transform().position().z, -5, 1e-4f);
  EXPECT_NEAR(b->transform().position().z, -16, 1e-4f);
}

TEST_F(SpeedLaw, WagonPlacementRefusesMissingInput) {
  SceneObject* loco = engine.createObject("loco");
  SceneObject* a = engine.createObject("a");
  // The wagon stands away from the locomotive's line, so a placement carried out in spite of the
  // missing input would change its x.
  a->transform().setPosition({7, 0, 0});
  SpanVehicle va(a, 10);
  std::vector<IRailwayVehicle*> wagons{&va};
  log::Capture cap;
  TrainPhysics::CalculateWagonsPositions(&loco->transform(), nullptr, &loco->transform());
  EXPECT_TRUE(cap.contains(log::Level::Warning, "Wagons list cannot be null"));
  TrainPhysics::CalculateWagonsPositions(&loco->transform(), &wagons, nullptr);
  EXPECT_TRUE(cap.contains(log::Level::Warning, "Locomotive rear coupler cannot be null"));
  EXPECT_EQ(a->transform().position().x, 7);
}

}  // namespace
