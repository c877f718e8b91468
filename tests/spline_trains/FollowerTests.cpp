// The spline follower: speed units, sampling, segment indexes, ends, chains and bad input.
#include <gtest/gtest.h>

#include <cmath>

#include "SplineFixture.h"
#include "spline_trains/LinkedSplineFollower.h"
#include "spline_trains/SplineFollower.h"

using namespace platform;
using namespace Varnock::Splines;
using namespace splinetest;

namespace {

// Counts the end hooks.
class CountingFollower : public SplineFollower {
 public:
  // These count calls, not ends reached: a follower held at the end can report the same end again,
  // so some tests compare stops with an earlier value.
  int backAndForward = 0, loops = 0, stops = 0;
  void OnBackAndForward() override { ++backAndForward; }
  void OnLoop() override { ++loops; }
  void OnStopAtTheEnd() override { ++stops; }
};

// Each test gets its own engine and one follower, which the engine owns.
struct Follower : ::testing::Test {
  Engine engine;
  CountingFollower* f = engine.createObject("Follower")->addComponent<CountingFollower>();

  // Called by the tests themselves, unlike gtest's SetUp, and may be repeated within one test. It
  // replaces the splines but leaves the linked followers. Initialising comes last because it
  // samples the splines and works out the cycle time from the speed; a test that changes settings
  // afterwards initialises again.
  void setUp(std::vector<Spline*> list, float speed, SplineFollowerSpeedUnit unit = SplineFollowerSpeedUnit::ms) {
    f->splines.clear();
    for (Spline* s : list) f->splines.emplace_back(s);
    f->speed = speed;
    f->speedUnit = unit;
    f->InitializeFollower();
  }
  // The order of the calls is the order of the chain, and the length is stored as the wagon's
  // followingOffset.
  LinkedSplineFollower* link(float length) {
    auto* l = engine.createObject("Wagon")->addComponent<LinkedSplineFollower>();
    l->followingOffset = length;
    f->linkedFollowers.emplace_back(l);
    return l;
  }
  void run(float seconds, float dt = 0.02f) {
    // The small margin keeps rounding in the summed t from adding a frame: 0.2 s at 0.05 gives
    // four frames, not five.
    for (float t = 0; t < seconds - 1e-4f; t += dt) engine.frame(dt);
  }
  Vec3 pos() const { return f->transform().position(); }
};

TEST_F(Follower, CycleDurationFollowsTheSpeedUnit) {
  Spline* s = straight(engine, 25.0f);
  // The duration is length over speed in metres per second: 10 km/h is 2.78 m/s, and 25 / 2.78 = 9
  // s. The sign of the speed is dropped, and zero speed or an unknown unit gives 0 instead of a
  // division by zero.
  struct Case { SplineFollowerSpeedUnit unit; float speed; float seconds; };
  for (Case c : {Case{SplineFollowerSpeedUnit::ms, 5, 5}, Case{SplineFollowerSpeedUnit::kph, 10, 9},
                 Case{SplineFollowerSpeedUnit::mph, -10, 25 / (10 / 2.237f)},
                 Case{SplineFollowerSpeedUnit::kn, 10, 25 / (10 / 1.944f)}, Case{SplineFollowerSpeedUnit::ms, 0, 0},
                 Case{static_cast<SplineFollowerSpeedUnit>(7), 10, 0}}) {
    setUp({s}, c.speed, c.unit);
    EXPECT_NEAR(f->_cicleDuration, c.seconds, 1e-3f) << int(c.unit) << " " << c.speed;
  }
  // The run takes the cycle: 9 s at 10 km/h ends the spline, 8.9 s does not.
  setUp({s}, 10, SplineFollowerSpeedUnit::kph);
  run(8.9f, 0.05f);
  EXPECT_LT(f->stops, 1);
  EXPECT_NEAR(pos().z, 25 * 8.9f / 9, 0.05f);
  // Continues from 8.9 s to 9.1 s, just past the end of the cycle.
  run(0.2f, 0.05f);
  EXPECT_GE(f->stops, 1);
  EXPECT_NEAR(pos().z, 25, 0.01f);
}

TEST_F(Follower, SamplingSpacesWholeSegmentsAndSkipsEmptySplines) {
  Spline* a = straight(engine, 12.5f);
  Spline* shortOne = straight(engine, 1.0f, Vec3(0, 0, 12.5f));
  // Control points are relative to the spline's own origin: 0.6 m from 12.5 ends at 13.1, where
  // the next two splines start.
  shortOne->SetControlPointsPositions({Vec3(0), Vec3(0, 0, 0.2f), Vec3(0, 0, 0.4f), Vec3(0, 0, 0.6f)});
  Spline* empty = straight(engine, 1.0f, Vec3(0, 0, 13.1f), "Dot");
  empty->SetControlPointsPositions({Vec3(0), Vec3(0), Vec3(0), Vec3(0)});
  Spline* b = straight(engine, 5.0f, Vec3(0, 0, 13.1f));
  setUp({a, shortOne, empty, b}, 5);
  const auto& pts = f->NormalizedOrientedPoints();
  ASSERT_EQ(pts.size(), 4u);
  // 12.5 m makes 12 whole segments and so 13 points. The odd half metre is spread over them, 1.04
  // m each, rather than left as a short last segment.
  ASSERT_EQ(pts[0].size(), 13u);
  for (size_t i = 1; i < pts[0].size(); ++i)
    EXPECT_NEAR(glm::length(pts[0][i].Position() - pts[0][i - 1].Position()), 12.5f / 12, 2e-3f);
  EXPECT_EQ(pts[1].size(), 2u);  // shorter than a unit: one segment
  EXPECT_TRUE(pts[2].empty());   // no length: skipped
  // It runs over all of them without a jump or NaN and ends on the last.
  Vec3 last = pos();
  float worst = 0;
  // The limit of 300 frames only guards against a follower that never arrives; 18.1 m at 5 m/s
  // takes about 181.
  for (int i = 0; i < 300 && f->stops == 0; ++i) {
    engine.frame(0.02f);
    ASSERT_TRUE(finite(pos()));
    worst = std::max(worst, glm::length(pos() - last));
    last = pos();
  }
  // The empty spline keeps its place in the numbering, so the last one is 3.
  EXPECT_EQ(f->CurrentSplineIndex(), 3);
  EXPECT_NEAR(pos().z, 18.1f, 0.01f);
  // One frame covers 0.1 m, and 0.13 is allowed for uneven sampling.
  EXPECT_LT(worst, 5 * 0.02f * 1.3f);
}

TEST_F(Follower, SegmentStartIsTheSampledPointBehindInTheTravelDirection) {
  setUp({straight(engine, 12.5f)}, 0);
  // With 12 segments, progress 0.5 falls on point 6. Going forward the segment starts there; going
  // back it starts at 7, since behind is then the higher index. At the ends the index is held
  // where a segment still follows: 11 forward at 1.0, and 1 backward at 0. Zero speed counts as
  // forward, and -1e-6 sets the direction while hardly moving.
  struct Case { float speed; float progress; int index; };
  for (Case c : {Case{0, 0.5f, 6}, Case{-1e-6f, 0.5f, 7}, Case{0, 1.0f, 11}, Case{-1e-6f, 1.0f, 12},
                 Case{0, 0.0f, 0}, Case{-1e-6f, 0.0f, 1}}) {
    f->speed = c.speed;
    f->_splineProgress = c.progress;
    engine.frame(0.02f);
    EXPECT_EQ(f->CurrentPointIndex(), c.index) << c.speed << " " << c.progress;
    EXPECT_NEAR(pos().z, 12.5f * c.progress, 1e-3f);
  }
}

TEST_F(Follower, ReversingSwapsTheSegmentWithoutAJump) {
  setUp({straight(engine, 20.0f)}, 4);
  // Stops about 4.56 m along, between two sampled points, so the reversal happens inside a
  // segment.
  run(1.13f);
  const Vec3 before = pos();
  f->speed = -4;
  engine.frame(0.02f);
  EXPECT_NEAR(glm::length(pos() - before), 4 * 0.02f, 1e-3f);
  EXPECT_LT(pos().z, before.z);
}

TEST_F(Follower, BackAndForwardTurnsAtEachEndOnce) {
  setUp({straight(engine, 10.0f), straight(engine, 10.0f, Vec3(0, 0, 10))}, 10);
  f->followerBehaviour = SplineFollowerBehaviour::BackAndForward;
  // 20 m at 10 m/s takes 2 s, so the follower has just turned and is still near the far end. It
  // turns by changing the sign of its own speed.
  run(2.04f);
  EXPECT_EQ(f->backAndForward, 1);
  EXPECT_LT(f->speed, 0);
  EXPECT_GT(pos().z, 19.0f);
  run(2.0f);
  EXPECT_EQ(f->backAndForward, 2);
  EXPECT_GT(f->speed, 0);
  EXPECT_LT(pos().z, 1.0f);
}

TEST_F(Follower, LoopCarriesProgressOntoTheFirstSpline) {
  // Three sides of a shuttle: 10 + 10 + 20, the last returning to the start.
  setUp({straight(engine, 10), straight(engine, 10, Vec3(0, 0, 10)), straight(engine, 20, Vec3(0, 0, 20))}, 10);
  f->followerBehaviour = SplineFollowerBehaviour::Loop;
  run(3.9f);
  EXPECT_EQ(f->CurrentSplineIndex(), 2);
  EXPECT_EQ(f->loops, 0);
  run(0.2f);  // 41 m: 1 m onto the first spline
  EXPECT_EQ(f->loops, 1);
  EXPECT_EQ(f->CurrentSplineIndex(), 0);
  // Progress is a fraction of the current spline, so 1 m of 10 is 0.1, not 1 m of the whole 40.
  EXPECT_NEAR(f->SplineProgress(), 0.1f, 0.03f);
  EXPECT_NEAR(pos().z, 1.0f, 0.3f);
}

TEST_F(Follower, StopAtTheEndHoldsAndPausesWaitAtTheEnds) {
  setUp({straight(engine, 5), straight(engine, 5, Vec3(0, 0, 5))}, 5);
  f->cycleEndStops = SplineFollowerStops::EachSpline;
  f->cycleStopTime = -1;  // the absolute value is used
  // The pause settings changed after setUp, so the follower is initialised again.
  f->InitializeFollower();
  // Each spline takes 1 s and each pause 1 s: the first pause runs from about 1 s to 2 s, the
  // second spline ends near 3 s, and the second pause near 4 s, inside the last run.
  run(1.1f);
  EXPECT_EQ(f->CurrentSplineIndex(), 1);
  const Vec3 atChange = pos();
  run(0.9f);
  EXPECT_NEAR(pos().z, atChange.z, 1e-4f);  // paused
  run(1.2f);
  EXPECT_NEAR(pos().z, 10, 1e-3f);
  const int stops = f->stops;
  run(2.0f);
  EXPECT_GT(f->stops, stops);  // pushed past the end again after the pause
  EXPECT_NEAR(pos().z, 10, 1e-3f);
}

TEST_F(Follower, ChainOffsetsAddHalfLengths) {
  setUp({straight(engine, 60)}, 0);
  f->followersOffset = 6;
  link(10);
  link(12);
  // The first centre hangs 6 + 10 / 2 = 11 behind the master. The second adds half of each
  // neighbour: 11 + 10 / 2 + 12 / 2 = 22.
  const float a = f->CalculateLinkedFollowersAcumulatedOffset(0, 0);
  EXPECT_FLOAT_EQ(a, 11);
  EXPECT_FLOAT_EQ(f->CalculateLinkedFollowersAcumulatedOffset(a, 1), 22);
}

TEST_F(Follower, LinkedFollowersHangBehindAcrossSplinesAndCurves) {
  // A straight, a quarter curve and a straight: wagons keep their spacing on all of them.
  Spline* a = straight(engine, 30);
  Spline* c = quarter(engine, 40, Vec3(0, 0, 30));
  Spline* b = engine.createObject("Out")->addComponent<Spline>();
  b->Reset();
  b->SetControlPointsPositions({Vec3(40, 0, 70), Vec3(50, 0, 70), Vec3(60, 0, 70), Vec3(70, 0, 70)});
  setUp({a, c, b}, 0);
  // A percentage of the first spline, 24 m of its 30. The first wagon sits 3 + 8 / 2 = 7 m behind
  // and the second 8 m further, so the whole chain starts on the straight.
  f->customStartPosition = 80;
  f->followersOffset = 3;
  auto* w1 = link(8);
  auto* w2 = link(8);
  f->InitializeFollower();
  f->MoveToStartPosition();
  EXPECT_NEAR(glm::length(w1->transform().position() - pos()), 7, 0.05f);
  f->speed = 8;
  float worst = 0;
  for (int i = 0; i < 700 && f->stops == 0; ++i) {
    engine.frame(0.02f);
    // Rear ends meet front ends: centres 8 m apart, less the chord shortening on the curve.
    const float d = glm::length(w2->transform().position() - w1->transform().position());
    worst = std::max(worst, std::fabs(d - 8));
    ASSERT_TRUE(finite(w2->transform().position()));
  }
  EXPECT_LT(worst, 0.25f);
  EXPECT_EQ(f->CurrentSplineIndex(), 2);
  EXPECT_EQ(w2->CurrentSplineIndex(), 2);
  // Going back the chain stays behind in the list's order (the locomotive pushes).
  f->speed = -8;
  run(1.0f);
  // The last spline runs along +x, so a smaller x is still behind even while the master backs up.
  EXPECT_LT(w1->transform().position().x, pos().x);
}

TEST_F(Follower, OverflowExtendsTheRearAndWrapGoesToTheLastSpline) {
  Spline* a = straight(engine, 10);
  Spline* b = straight(engine, 10, Vec3(0, 0, 10));
  // The wagon's centre hangs 5 m behind the master's, 2-odd m along the first spline.
  struct Case { LinkedFollowerBehaviour behaviour; float expectZ; int spline; };
  for (Case c : {Case{LinkedFollowerBehaviour::Overflow, -5, -1}, Case{LinkedFollowerBehaviour::Wrap, 15, 1}}) {
    // setUp does not drop linked followers, so the wagon from the case before would stay in the
    // chain.
    f->linkedFollowers.clear();
    setUp({a, b}, 0);
    f->customStartPosition = 20;  // 2 m along the first spline
    f->followersOffset = 0;
    f->linkedFollowersBehaviour = c.behaviour;
    auto* w = link(10);
    f->InitializeFollower();
    f->MoveToStartPosition();
    // The master is at 2 and the centre hangs 10 / 2 = 5 behind, at -3. Overflow continues the
    // line there, with spline index -1; Wrap counts back from the far end instead, 20 - 3 = 17.
    EXPECT_NEAR(w->transform().position().z, c.expectZ + pos().z, 0.15f) << int(c.behaviour);
    EXPECT_NEAR(w->transform().position().x, 0, 1e-4f);
    EXPECT_EQ(w->CurrentSplineIndex(), c.spline);
    EXPECT_EQ(w->HasOverflown(), c.spline < 0);
  }
}

TEST_F(Follower, BadSettingsNeverLeaveThePoints) {
  Spline* s = straight(engine, 10);
  // The start is a percentage held to 0 … 100, so 150 gives the end and -20 the beginning. A NaN
  // or infinite speed must leave the follower at its 5 m start.
  struct Case { float start; float speed; float z; };
  for (Case c : {Case{150, 0, 10}, Case{-20, 0, 0}, Case{50, NAN, 5}, Case{50, INFINITY, 5}}) {
    // Set before setUp, so the start is in place when the follower initialises.
    f->customStartPosition = c.start;
    setUp({s}, c.speed);
    f->MoveToStartPosition();
    engine.frame(0.02f);
    ASSERT_TRUE(finite(pos())) << c.start;
    EXPECT_NEAR(pos().z, c.z, 1e-3f) << c.start;
  }
  // No splines: nothing moves; a linked follower without a master does nothing.
  f->transform().setPosition(Vec3(1, 2, 3));
  setUp({}, 5);
  engine.frame(0.02f);
  EXPECT_EQ(pos(), Vec3(1, 2, 3));
  auto* loose = engine.createObject("Loose")->addComponent<LinkedSplineFollower>();
  loose->FollowMaster(3);
  EXPECT_EQ(loose->transform().position(), Vec3(0));
}

}  // namespace
