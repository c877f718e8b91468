// The spline-following locomotive and wagons: the speed law on a route, route ends, re-routing by
// switches, coupling and decoupling.
#include <gtest/gtest.h>

#include <cmath>

#include "SplineFixture.h"
#include "platform/physics/Components.h"
#include "spline_trains/SplineBasedLocomotive.h"
#include "spline_trains/SplineBasedTrainCarCoupler.h"
#include "spline_trains/SplineBasedWagon.h"
#include "track/RailroadSwitch_v3.h"
#include "track/RouteManager.h"

using namespace platform;
using namespace Varnock::RailroadSystem;
using namespace Varnock::Splines;
using namespace splinetest;

namespace {

// Googletest builds a new fixture for each test, so each starts with its own engine and
// locomotive. The helpers lay a route, add wagons and couplers, and step time; the engine's
// objects own the components, and the pointers kept here are only borrowed.
struct SplineTrain : ::testing::Test {
  Engine engine;
  // Members are initialised in the order they are declared, so engine has to stay above this line.
  SplineBasedLocomotive* loco = engine.createObject("Loco")->addComponent<SplineBasedLocomotive>();
  int ends = 0;

  SplineTrain() { loco->_onReachedEndOfRoute.addListener([this] { ++ends; }); }

  // InitializeFollower comes after the list is filled, so the follower starts on the new splines.
  // An empty list is allowed and leaves the locomotive without a track.
  void route(std::vector<Spline*> list) {
    loco->splines.clear();
    for (Spline* s : list) loco->splines.emplace_back(s);
    loco->InitializeFollower();
  }
  // Couples by hand, without a coupler: the locomotive's list and the wagon's two links back are
  // set together, as both sides must agree. Wagons are appended, so the order of calls is their
  // order in the train. With coupled false only the length is set.
  SplineBasedWagon* wagon(float length, bool coupled = true) {
    auto* w = engine.createObject("Wagon")->addComponent<SplineBasedWagon>();
    w->followingOffset = length;
    if (coupled) {
      loco->linkedFollowers.emplace_back(w);
      w->_locomotive.reset(loco);
      w->Master(loco);
    }
    return w;
  }
  SplineBasedTrainCarCoupler* coupler(SceneObject& vehicle) {
    auto* o = engine.createObject("Coupler", &vehicle);
    auto* c = o->addComponent<SplineBasedTrainCarCoupler>();
    // The coupling test uses its couplers before any frame has run, so onEnable is called
    // directly.
    c->onEnable();
    return c;
  }
  void drive(float throttle) {
    loco->_enginesOn = true;
    loco->_acceleration = throttle;
  }
  void run(float seconds, float dt = 0.02f) {
    // The small slack absorbs rounding in the summed t, which could otherwise add a frame.
    // run(0.02f) gives exactly one: 0 is below 0.0199, 0.02 is not.
    for (float t = 0; t < seconds - 1e-4f; t += dt) engine.frame(dt);
  }
  Vec3 pos() const { return loco->transform().position(); }
};

TEST_F(SplineTrain, SpeedLawDrivesTheFollowerAndAnswersMetresPerSecond) {
  route({straight(engine, 200)});
  loco->_maxSpeed = 36;  // km/h
  drive(1);
  run(10);
  // 5 km/h per second up to 36 km/h = 10 m/s after 7.2 s.
  EXPECT_NEAR(loco->_currentSpeed, 36, 0.1f);
  EXPECT_NEAR(loco->Speed_MPS(), 10, 0.05f);
  EXPECT_NEAR(loco->Speed_KPH(), 36, 0.2f);
  EXPECT_NEAR(loco->Speed_MPH(), 22.37f, 0.1f);
  EXPECT_EQ(loco->LocalDirection(), 1);
  // The mean of 5 m/s over 7.2 s gives 36 m, and 2.8 s at 10 m/s gives 28 m: 64 m in all, well
  // short of the 200 m spline's end.
  EXPECT_NEAR(pos().z, 0.5f * 10 * 7.2f + 10 * 2.8f, 1.0f);
  // Backwards: the sign carries through.
  drive(-1);
  // At the same 5 km/h per second, going from 36 to -36 km/h would take 14.4 s, so 20 s leaves
  // time to settle.
  run(20);
  EXPECT_NEAR(loco->Speed_MPS(), -10, 0.05f);
  EXPECT_EQ(loco->LocalDirection(), -1);
  // The engine off with automatic brakes stops it.
  loco->_enginesOn = false;
  // The throttle is still at -1, so the stop comes from the engine being off and not from a
  // neutral throttle.
  run(10);
  EXPECT_EQ(loco->Speed_MPS(), 0);
  EXPECT_FLOAT_EQ(loco->_brake, 1);
}

TEST_F(SplineTrain, RouteEndsReverseOrStopTheTrain) {
  struct Case { SplineFollowerBehaviour behaviour; };
  for (Case c : {Case{SplineFollowerBehaviour::BackAndForward}, Case{SplineFollowerBehaviour::StopAtTheEnd},
                 Case{SplineFollowerBehaviour::Loop}}) {
    // One locomotive serves all three cases, so the counter, position, route and speeds are set
    // again each time. The first case leaves it running backwards and the second leaves its engine
    // off, which drive(1) undoes.
    ends = 0;
    loco->transform().setPosition(Vec3(0));
    loco->followerBehaviour = c.behaviour;
    route({straight(engine, 15), straight(engine, 15, Vec3(0, 0, 15))});
    loco->_currentSpeed = loco->_targetSpeed = 0;
    drive(1);
    // The cap of 2000 frames is 40 s of driving. A train that never reports the end then fails the
    // assertion below instead of hanging the test.
    int frames = 0;
    while (ends == 0 && frames < 2000) engine.frame(0.02f), ++frames;
    ASSERT_EQ(ends, 1) << int(c.behaviour);
    switch (c.behaviour) {
      case SplineFollowerBehaviour::BackAndForward:
        // The end event turns the throttle as well as the speed. With the throttle left at 1 the
        // speed law would drive the train into the end again.
        EXPECT_FLOAT_EQ(loco->_acceleration, -1);
        EXPECT_LT(loco->_currentSpeed, 0);
        run(1);
        EXPECT_LT(loco->_currentSpeed, 0);  // the law keeps driving it back
        EXPECT_LT(pos().z, 30);
        // Running away from the end for a second must not report it again.
        EXPECT_EQ(ends, 1);
        break;
      case SplineFollowerBehaviour::StopAtTheEnd:
        EXPECT_FALSE(loco->_enginesOn);
        EXPECT_EQ(loco->_currentSpeed, 0);
        EXPECT_NEAR(pos().z, 30, 1e-3f);
        run(2);
        EXPECT_NEAR(pos().z, 30, 1e-3f);
        break;
      case SplineFollowerBehaviour::Loop:
        // The two splines do not close into a ring, so only the index and the kept forward speed
        // are judged, not a smooth passage.
        EXPECT_EQ(loco->CurrentSplineIndex(), 0);
        EXPECT_GT(loco->_currentSpeed, 0);
        break;
    }
  }
  // No splines: the speed is forced to 0.
  route({});
  // The loop case left a forward speed and the throttle is open, so a reading of 0 can only come
  // from the empty route.
  drive(1);
  run(1);
  EXPECT_EQ(loco->_currentSpeed, 0);
}

TEST_F(SplineTrain, SwitchReroutesOnTheSameSplineAtTheSameProgress) {
  // Route 0: a, shared, b (straight on); route 1: c, shared, d (a branch turning right).
  Spline* a = straight(engine, 20, Vec3(0, 0, -20));
  Spline* shared = straight(engine, 20);
  Spline* b = straight(engine, 20, Vec3(0, 0, 20));
  // c lies on the same ground as a but is a spline of its own, so the routes have just the middle
  // spline in common, at index 1 in both.
  Spline* c = straight(engine, 20, Vec3(0, 0, -20));
  Spline* d = quarter(engine, 30, Vec3(0, 0, 20));
  auto* manager = engine.createObject("Routes")->addComponent<RouteManager>();
  manager->CreateRoute();
  manager->CreateRoute();
  (*manager->Routes())[0].Splines({Route::SplineRef(a), Route::SplineRef(shared), Route::SplineRef(b)});
  (*manager->Routes())[1].Splines({Route::SplineRef(c), Route::SplineRef(shared), Route::SplineRef(d)});
  manager->NormalizeRoutes();
  // Route 1 comes without its sampling: it is made on the spot.
  (*manager->Routes())[1].NormalizedRoute({});
  auto* sw = engine.createObject("Switch")->addComponent<RailroadSwitch_v3>();
  sw->_affectedRoutes = {0, 1};
  sw->Activated = false;  // the right index, route 1

  loco->ChangeRoute(&(*manager->Routes())[0]);
  loco->InitializeFollower();
  loco->customStartPosition = 0;
  drive(1);
  while (loco->CurrentSplineIndex() < 1 || pos().z < 8) engine.frame(0.02f);
  const float progress = loco->SplineProgress();
  const Vec3 before = pos();
  // The route is chosen by the flag as it stands before the call: false picks the right index, 1.
  // The flag is then flipped, so Activated reads true although the train is now on route 1.
  sw->SplineBasedSwitchRails(loco, 0, 1);
  EXPECT_TRUE(sw->Activated);
  EXPECT_EQ(loco->CurrentSplineIndex(), 1);
  // No frame runs between the two readings, so the progress must be carried over unchanged.
  EXPECT_FLOAT_EQ(loco->SplineProgress(), progress);
  ASSERT_EQ(loco->splines.size(), 3u);
  EXPECT_EQ(loco->splines[2].get(), d);
  float worst = 0;
  Vec3 last = before;
  for (int i = 0; i < 200; ++i) {
    engine.frame(0.02f);
    ASSERT_TRUE(finite(pos()));
    // Measures how far a step exceeds what the speed explains. Since last starts at the position
    // before the re-route, the first step after it is judged too; on a curve the straight step is
    // shorter than the arc, which cannot raise the figure.
    worst = std::max(worst, glm::length(pos() - last) - std::fabs(loco->Speed_MPS()) * 0.02f);
    last = pos();
  }
  EXPECT_LT(worst, 0.02f);  // no jump at the re-route or the next spline
  EXPECT_EQ(loco->CurrentSplineIndex(), 2);
  // b keeps to x 0 along its whole length, so a sideways shift proves the train is on d.
  EXPECT_GT(pos().x, 0.5f);  // on the branch
}

TEST_F(SplineTrain, CouplingJoinsOnlyThroughATrain) {
  route({straight(engine, 100)});
  auto* first = wagon(10);
  auto* looseA = wagon(10, false);
  auto* looseB = wagon(10, false);
  auto* locoCoupler = coupler(loco->sceneObject());
  auto* firstCoupler = coupler(first->sceneObject());
  auto* aCoupler = coupler(looseA->sceneObject());
  auto* bCoupler = coupler(looseB->sceneObject());
  EXPECT_TRUE(locoCoupler->IsLocomotive());
  EXPECT_TRUE(aCoupler->IsWagon());
  // A wagon touching a loose wagon stays loose.
  bCoupler->ConnectOnCollision(&aCoupler->sceneObject(), true);
  EXPECT_FALSE(looseB->IsConected());
  EXPECT_EQ(loco->linkedFollowers.size(), 1u);
  // Touching a coupled wagon joins that wagon's train, at the end of the chain, once.
  aCoupler->ConnectOnCollision(&firstCoupler->sceneObject(), true);
  // A second contact, this time with the flag false, must not add the wagon again: the list stays
  // at first and looseA.
  aCoupler->ConnectOnCollision(&firstCoupler->sceneObject(), false);
  EXPECT_EQ(looseA->Locomotive(), loco);
  // The master is the locomotive, not the wagon that was touched.
  EXPECT_EQ(looseA->Master(), loco);
  ASSERT_EQ(loco->linkedFollowers.size(), 2u);
  // The loose one now couples through it; the locomotive's own coupler joins directly.
  bCoupler->ConnectOnCollision(&aCoupler->sceneObject(), true);
  EXPECT_EQ(looseB->Locomotive(), loco);
  EXPECT_EQ(loco->ConnectedWagons().size(), 3u);
  // A coupler of a locomotive never acts itself.
  locoCoupler->ConnectOnCollision(&aCoupler->sceneObject(), true);
  EXPECT_EQ(loco->linkedFollowers.size(), 3u);
}

TEST_F(SplineTrain, DecoupledWagonsStayPutAndRecoupleAfterTheTimeout) {
  route({straight(engine, 200)});
  loco->customStartPosition = 30;
  // route() has already placed the follower, so it is initialised again to take up the 30 m start,
  // which leaves room to back up.
  loco->InitializeFollower();
  auto* w1 = wagon(10);
  auto* w2 = wagon(10);
  w2->_recouplingTimeout = -2;  // its absolute value
  drive(-1);
  run(2);
  ASSERT_LT(loco->LocalDirection(), 0);
  loco->DecoupleWagon(0);  // ignored while moving backwards
  EXPECT_EQ(loco->linkedFollowers.size(), 2u);
  drive(1);
  run(4);
  // Index 1 is the last wagon, so w1 stays coupled.
  loco->DecoupleWagon(1);
  ASSERT_EQ(loco->linkedFollowers.size(), 1u);
  EXPECT_FALSE(w2->IsConected());
  EXPECT_EQ(w2->_coupling, WagonCoupling::Disabled);
  const Vec3 left = w2->transform().position();
  auto* c2 = coupler(w2->sceneObject());
  auto* c1 = coupler(w1->sceneObject());
  run(1.5f);
  // Compared exactly: a decoupled wagon must not creep at all while the locomotive drives on.
  EXPECT_EQ(w2->transform().position(), left);
  c2->ConnectOnCollision(&c1->sceneObject(), true);
  EXPECT_FALSE(w2->IsConected());  // still inside the timeout
  // 1.5 s and 0.6 s make 2.1 s, just past the 2 s timeout. The wagon returns to Enabled by itself,
  // and only then does the same contact couple it.
  run(0.6f);
  EXPECT_EQ(w2->_coupling, WagonCoupling::Enabled);
  c2->ConnectOnCollision(&c1->sceneObject(), true);
  EXPECT_TRUE(w2->IsConected());
  // Decoupling the first takes every wagon behind it too.
  loco->DecoupleFirstWagon();
  EXPECT_TRUE(loco->linkedFollowers.empty());
  EXPECT_FALSE(w1->IsConected());
}

TEST_F(SplineTrain, CouplerSpansSetTheChainAndAMissingRearCouplerIsReported) {
  auto couplerBody = [&](SceneObject& parent, float z) {
    auto* o = engine.createObject("Joint", &parent);
    o->transform().setLocalPosition(Vec3(0, 0, z));
    return o->addComponent<physics::Rigidbody>();
  };
  route({straight(engine, 100)});
  // A length of 0 ensures that the 12.5 below, 6 + 6.5, can only come from the joints.
  auto* w = wagon(0);
  w->_frontJoint.reset(couplerBody(w->sceneObject(), 6));
  w->_backJoint.reset(couplerBody(w->sceneObject(), -6.5f));
  w->RecalculateOffset();
  EXPECT_FLOAT_EQ(w->followingOffset, 12.5f);
  loco->_backJoint.reset(couplerBody(loco->sceneObject(), -7));
  loco->RecalculateOffset();
  EXPECT_FLOAT_EQ(loco->followersOffset, 7);
  loco->customStartPosition = 50;
  loco->CalculateWagonsPositions();
  run(0.02f);
  // The wagon's centre trails by the locomotive's 7 m plus half the wagon's span, 12.5 / 2 = 6.25
  // m.
  EXPECT_NEAR(pos().z - w->transform().position().z, 7 + 6.25f, 0.1f);
  loco->_backJoint.reset();
  // Capture has to begin before the call, as only output written after this point is seen.
  testing::internal::CaptureStderr();
  loco->CalculateWagonsPositions();
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Locomotive rear coupler cannot be null"), std::string::npos);
}

}  // namespace
