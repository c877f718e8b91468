// The spline curve model: Bezier formulas, evaluation over the chain, sampling, lengths and the
// handle rules applied when control points are edited.
#include <gtest/gtest.h>

#include <cmath>

#include "TrackFixtures.h"
#include "platform/core/Log.h"
#include "world/Bezier.h"
#include "world/Convert.h"

using namespace Varnock::Splines;
using namespace platform;

namespace {

// The anonymous namespace keeps this apart from the helper of the same name in the renderer tests,
// so both can be linked into one program.
void expectNear(const Vec3& a, const Vec3& b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

// The object and its spline are created through the engine in declaration order, so the engine has
// to stay first. The tests use the raw pointers and never delete them.
class SplineTest : public ::testing::Test {
 protected:
  Engine engine{EngineConfig{"", 0.02f, 8, false}};
  SceneObject* object = engine.createObject("Spline");
  Spline* spline = object->addComponent<Spline>();

  // Three straight curves along +z of lengths 3, 6 and 9.
  void threeCurves() {
    // Three curves share their joints, so they take 3 * 3 + 1 = 10 points. Positions come first;
    // rotations, modes and normals are then set again to go with the new points.
    spline->SetControlPointsPositions({Vec3(0, 0, 0), Vec3(0, 0, 1), Vec3(0, 0, 2), Vec3(0, 0, 3), Vec3(0, 0, 5),
                                       Vec3(0, 0, 7), Vec3(0, 0, 9), Vec3(0, 0, 12), Vec3(0, 0, 15),
                                       Vec3(0, 0, 18)});
    spline->ResetRotations();
    // One mode for each of the four joints. Free leaves the handles where they were placed, which
    // matters because the curves on either side of a joint differ in length.
    spline->SetModes(std::vector<BezierHandlesAlignment>(4, BezierHandlesAlignment::Free));
    spline->ResetNormals();
  }
};

TEST(Bezier, CubicAndQuadraticMatchHandComputedPoints) {
  const Vec3 p0(0, 0, 0), p1(1, 2, 0), p2(3, 2, 0), p3(4, 0, 0);
  // u = 0.75, t = 0.25: 0.421875 p0 + 0.421875 p1 + 0.140625 p2 + 0.015625 p3
  expectNear(Bezier::GetPoint(p0, p1, p2, p3, 0.25f), Vec3(0.90625f, 1.125f, 0));
  // At the middle the weights are 1/8, 3/8, 3/8 and 1/8: x = (3 + 9 + 4) / 8 = 2 and y = (6 + 6) /
  // 8 = 1.5.
  expectNear(Bezier::GetPoint(p0, p1, p2, p3, 0.5f), Vec3(2.0f, 1.5f, 0));
  // 3u²(p1-p0) + 6ut(p2-p1) + 3t²(p3-p2) at t = 0.25
  expectNear(Bezier::GetFirstDerivative(p0, p1, p2, p3, 0.25f), Vec3(4.125f, 3.0f, 0));
  // clamped outside [0, 1]
  expectNear(Bezier::GetPoint(p0, p1, p2, p3, -1.0f), p0);
  expectNear(Bezier::GetPoint(p0, p1, p2, p3, 2.0f), p3);
  // A parameter of 7 is treated as 1, where the first two terms vanish and 3(p3 - p2) is left.
  expectNear(Bezier::GetFirstDerivative(p0, p1, p2, p3, 7.0f), 3.0f * (p3 - p2));
  // quadratic: point clamped, derivative not
  expectNear(Bezier::GetPoint(p0, p1, p2, 0.5f), Vec3(1.25f, 1.5f, 0));
  expectNear(Bezier::GetPoint(p0, p1, p2, 3.0f), p2);
  // The unclamped formula 2(1 - t)(p1 - p0) + 2t(p2 - p1) at t = 2 gives -2 * (1, 2, 0) + 4 * (2,
  // 0, 0) = (6, -4, 0).
  expectNear(Bezier::GetFirstDerivative(p0, p1, p2, 2.0f), 2.0f * -1.0f * (p1 - p0) + 4.0f * (p2 - p1));
}

TEST(Bezier, RotationBlendOfEqualRotationsIsThatRotation) {
  const Quat r = math::euler(10, 20, 30);
  // The Bezier weights add up to one at any parameter, so blending four equal rotations has to
  // give that rotation back. Comparing the components also catches a flipped sign, which a
  // comparison by angle would miss.
  const Quat q = Bezier::GetPointRotation(r, r, r, r, 0.37f);
  EXPECT_NEAR(q.x, r.x, 1e-6f);
  EXPECT_NEAR(q.y, r.y, 1e-6f);
  EXPECT_NEAR(q.z, r.z, 1e-6f);
  EXPECT_NEAR(q.w, r.w, 1e-6f);
}

TEST(Convert, Vector4RoundTripKeepsComponentOrder) {
  // The components all differ, so a swapped or shifted one cannot pass unnoticed. The way back is
  // compared exactly, because the conversion only moves values.
  const Vec4 v(0.1f, 0.2f, 0.3f, 0.9f);
  const Quat q = Convert::Vector4ToQuaternion(v);
  EXPECT_FLOAT_EQ(q.x, 0.1f);
  EXPECT_FLOAT_EQ(q.w, 0.9f);
  EXPECT_EQ(Convert::QuaternionToVector4(q), v);
}

TEST_F(SplineTest, DefaultSplineIsFifteenUnitsAlongZ) {
  EXPECT_EQ(spline->ControlPointCount(), 4);
  EXPECT_EQ(spline->CurveCount(), 1);
  expectNear(spline->GetPoint(0.0f), Vec3(0, 0, 0));
  // The handles of the default curve are evenly spaced, so distance grows in proportion to the
  // parameter and 0.5 falls at 7.5.
  expectNear(spline->GetPoint(0.5f), Vec3(0, 0, 7.5f));
  expectNear(spline->GetPoint(1.0f), Vec3(0, 0, 15));
  for (float t : {0.0f, 0.3f, 0.99f, 1.0f}) expectNear(spline->GetDirection(t), Vec3(0, 0, 1));
  EXPECT_NEAR(spline->Length(), 15.0f, 1e-4f);
  EXPECT_EQ(spline->Modes()[0], BezierHandlesAlignment::Aligned);
  expectNear(spline->GetNormal(0.5f), Vec3(0, 1, 0));
}

TEST_F(SplineTest, ParameterMapsOntoTheChainOfCurves) {
  threeCurves();
  // The parameter is divided evenly among the curves, whatever their lengths: 0.5 * 3 = 1.5 means
  // curve 1 at local 0.5, whose first point has index 1 * 3 = 3. The result is z = 6, and not 9,
  // the middle by distance. At exactly 1 the product is 3, one past the last curve, so it has to
  // be held at curve 2.
  struct Case {
    float t;
    int index;
    Vec3 point;
  } cases[] = {
      {0.5f, 3, Vec3(0, 0, 6)},   // curve 1 at local 0.5: midpoint of 3 … 9 (evenly spaced handles)
      {1.0f, 6, Vec3(0, 0, 18)},     // last curve at local 1
      {-0.5f, 0, Vec3(0, 0, 0)},     // below 0 behaves as 0
      {0.999999f, 6, Vec3(0, 0, 18)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(spline->GetCurveStartingPointIndex(c.t), c.index) << c.t;
    expectNear(spline->GetPoint(c.t), c.point, 1e-3f);
  }
}

TEST_F(SplineTest, EvaluationAppliesTheObjectFrame) {
  object->transform().setPosition(Vec3(10, 0, 0));
  object->transform().setRotation(math::euler(0, 90, 0));  // local +z becomes world +x
  object->transform().setLocalScale(Vec3(2.0f));
  // Local z = 7.5 is scaled to 15, turned onto +x and moved by 10, which gives 25. The direction
  // below stays a unit vector in spite of the scale, while velocity and length double.
  expectNear(spline->GetPoint(0.5f), Vec3(25, 0, 0));
  expectNear(spline->GetDirection(0.5f), Vec3(1, 0, 0));
  // velocity: derivative 15 along z, rotated and scaled
  expectNear(spline->GetVelocity(0.2f), Vec3(30, 0, 0), 1e-3f);
  EXPECT_NEAR(spline->Length(), 30.0f, 1e-3f);
  const OrientedPoint op = spline->GetOrientedPoint(0.5f);
  expectNear(op.Forward(), Vec3(1, 0, 0));
  expectNear(op.Up(), Vec3(0, 1, 0));
  expectNear(op.Right(), Vec3(0, 0, -1));
}

TEST_F(SplineTest, OrientedPointRollsWithTheNormalAndTheRotation) {
  // Both joints get the same normal, so the blend at the middle has that direction too. It is
  // stored without unit length, and the frame has to normalise it.
  spline->SetControlPointNormal(0, Vec3(1, 1, 0));
  spline->SetControlPointNormal(3, Vec3(1, 1, 0));
  OrientedPoint op = spline->GetOrientedPoint(0.5f);
  expectNear(op.Up(), math::normalized(Vec3(1, 1, 0)));
  expectNear(op.Forward(), Vec3(0, 0, 1));
  // The normals go back to straight up first, so the roll measured next comes from the rotations
  // alone.
  spline->ResetNormals();
  spline->ResetRotations(math::euler(0, 0, 90));
  op = spline->GetOrientedPoint(0.5f);
  // rotation R applied after the look rotation: up (0, 1, 0) rolled 90° about z
  expectNear(op.Up(), math::euler(0, 0, 90) * Vec3(0, 1, 0));
}

TEST_F(SplineTest, SamplingOfAStraightSplineIsOneUnitApart) {
  const auto pts = spline->CalculateOrientedPoints(1.0f, true, 10.0f);
  // 15 intervals of one unit have 16 end points, both ends of the spline included.
  ASSERT_EQ(pts.size(), 16u);
  for (size_t i = 0; i < pts.size(); ++i) expectNear(pts[i].Position(), Vec3(0, 0, static_cast<float>(i)), 1e-3f);
  EXPECT_EQ(spline->OrientedPoints().size(), 16u);
  EXPECT_NEAR(spline->GetTotalDistance(true), 15.0f, 1e-3f);
  // The override flag decides whether the cache is replaced.
  spline->CalculateOrientedPoints(3.0f, false, 10.0f);
  // A step of 3 would give 6 points, so 16 shows that the call without the flag returned its
  // samples and left the stored ones alone.
  EXPECT_EQ(spline->OrientedPoints().size(), 16u);
}

TEST_F(SplineTest, RemainderIsSharedByTheLastSixIntervals) {
  spline->SetNewCurveLength(15.5f);
  spline->Reset();
  const auto pts = spline->CalculateOrientedPoints(1.0f, false, 10.0f);
  ASSERT_EQ(pts.size(), 17u);  // 0 … 15, then the end at 15.5
  // The condition is written as i + 7 < size because the size is unsigned, and subtracting from a
  // short list would wrap around to a huge number.
  for (size_t i = 0; i + 7 < pts.size(); ++i) EXPECT_NEAR(pts[i + 1].Position().z - pts[i].Position().z, 1.0f, 1e-3f);
  // Whole steps reach 15 and leave 0.5. Instead of one short interval at the end, the last six
  // share 5 + 0.5 = 5.5 units, about 0.917 each, starting from the point at z = 10.
  for (size_t i = pts.size() - 7; i + 1 < pts.size(); ++i)
    EXPECT_NEAR(pts[i + 1].Position().z - pts[i].Position().z, 5.5f / 6.0f, 1e-3f) << i;
  expectNear(pts.back().Position(), Vec3(0, 0, 15.5f), 1e-4f);
}

TEST_F(SplineTest, PointCloseToTheEndIsReplacedByTheEnd) {
  spline->SetNewCurveLength(15.05f);
  spline->Reset();
  const auto pts = spline->CalculateOrientedPoints(1.0f, false, 10.0f);
  // The sample at 15 lies only 0.05 before the end, so it gives way to the end point and the count
  // stays at 16. A separate end point would make 17 and leave a sliver of an interval.
  ASSERT_EQ(pts.size(), 16u);
  expectNear(pts.back().Position(), Vec3(0, 0, 15.05f), 1e-4f);
  // The leftover 0.05 goes into the last interval alone and is not shared out as in the longer
  // remainder above.
  EXPECT_NEAR(pts[14].Position().z, 14.0f, 1e-3f);
}

TEST_F(SplineTest, SamplesOfACurveAreEvenlySpacedAndHorizontal) {
  trackfix::quarterCircle(*spline, 50.0f);
  const auto pts = spline->CalculateOrientedPoints(2.0f, true, 10.0f);
  // A quarter of a circle of radius 50 is about 78.5 units long. The curve is a cubic that follows
  // the circle closely but not exactly, hence the tolerance on the total.
  const float arc = 0.5f * math::kPi * 50.0f;
  EXPECT_NEAR(spline->GetTotalDistance(true), arc, 0.2f);
  // The last six intervals may be stretched or shortened to reach the end, so they are left out.
  // In the others the straight distance between samples 2 units apart differs from 2 by far less
  // than the tolerance at this radius.
  for (size_t i = 1; i + 7 < pts.size(); ++i) {
    EXPECT_NEAR(glm::length(pts[i].Position() - pts[i - 1].Position()), 2.0f, 0.01f) << i;
    expectNear(pts[i].Up(), Vec3(0, 1, 0), 1e-3f);
    EXPECT_NEAR(glm::length(pts[i].Position() - Vec3(50, 0, 0)), 50.0f, 0.05f);
  }
}

TEST_F(SplineTest, FollowTerrainDropsPointsOntoTheGround) {
  // Ground falling 1 in 10 along +z, under everything ignored objects would hide.
  // One marked object under the spline, one elsewhere in the scene (a platform beside the track).
  SceneObject* ignored = engine.createObject("Marker", object);
  ignored->addComponent<SMR_IgnoredObject>();
  SceneObject* elsewhere = engine.createObject("Platform");
  elsewhere->addComponent<SMR_IgnoredObject>();
  bool hiddenDuringProbe = false;
  // The probe is set on the class and not on one spline, so it applies to all of them. It stands
  // in for a ray cast and records whether both marked objects are switched off at that moment, as
  // they would otherwise be hit in place of the ground.
  Spline::SetGroundProbe([&](const Vec3& origin, const Vec3& dir, float distance, Vec3& hit) {
    hiddenDuringProbe = !ignored->activeSelf() && !elsewhere->activeSelf();
    EXPECT_EQ(dir, Vec3(0, -1, 0));
    EXPECT_FLOAT_EQ(distance, 40.0f);
    // The ground height is -0.1 * z, so the sample at z = 5 drops to -0.5, as checked below.
    hit = Vec3(origin.x, -0.1f * origin.z, origin.z);
    return true;
  });
  spline->SetFollowTerrain(true);
  const auto pts = spline->CalculateOrientedPoints(1.0f, false, 10.0f);
  // The lambda refers to locals of this test, so it has to be removed before the test ends. It
  // comes before the first ASSERT, which could return early and leave the probe in place.
  Spline::SetGroundProbe(nullptr);
  EXPECT_TRUE(hiddenDuringProbe);
  // Hiding is temporary: the marked objects have to be active again once sampling is done.
  EXPECT_TRUE(ignored->activeSelf());
  EXPECT_TRUE(elsewhere->activeSelf());
  ASSERT_EQ(pts.size(), 16u);
  expectNear(pts[5].Position(), Vec3(0, -0.5f, 5), 1e-3f);
  expectNear(pts[5].Forward(), math::normalized(Vec3(0, -0.1f, 1)), 1e-3f);
  EXPECT_GT(pts[5].Up().z, 0.0f);  // downhill: up leans the way the track runs
  EXPECT_GT(pts[5].Up().y, 0.99f);
}

TEST_F(SplineTest, FixedStepSamplesStopBeforeTheEnd) {
  // The samples are 15 / 4 = 3.75 apart from the start: 0, 3.75, 7.5 and 11.25. The end point is
  // not among them.
  const auto pts = spline->GetOrientedPoints(4);
  ASSERT_EQ(pts.size(), 4u);
  expectNear(pts[3].Position(), Vec3(0, 0, 11.25f));
}

TEST_F(SplineTest, BadSamplingArgumentsWarnInsteadOfLooping) {
  log::Capture cap;
  // A step of zero would never move along the spline, so it is turned down before sampling starts.
  EXPECT_TRUE(spline->CalculateOrientedPoints(0.0f, true, 10.0f).empty());
  EXPECT_TRUE(spline->CalculateOrientedPoints(1.0f, true, -1.0f).empty());
  spline->SetControlPointsPositions({Vec3(0), Vec3(NAN, 0, 0), Vec3(0), Vec3(0, 0, 1)});
  EXPECT_TRUE(spline->CalculateOrientedPoints(1.0f, true, 10.0f).empty());
  // One warning for each of the three refused calls, so nothing is reported twice and none fails
  // in silence.
  EXPECT_EQ(cap.count(log::Level::Warning), 3);
  EXPECT_TRUE(cap.contains("Spline:"));
}

TEST_F(SplineTest, FewerThanFourPointsEvaluateWithoutCrashing) {
  spline->SetControlPointsPositions({Vec3(0), Vec3(1, 0, 0)});
  // Two points do not make a curve, which takes four. Evaluation answers with zero vectors, and
  // curve count and length with 0, instead of indexing points that are not there.
  expectNear(spline->GetPoint(0.5f), Vec3(0));
  expectNear(spline->GetDirection(0.5f), Vec3(0));
  EXPECT_EQ(spline->CurveCount(), 0);
  EXPECT_EQ(spline->Length(), 0.0f);
}

TEST_F(SplineTest, MovingAJointMovesBothHandles) {
  spline->AddCurve();
  ASSERT_EQ(spline->ControlPointCount(), 7);
  // Both handles are copied before the edit. The joint goes from (0, 0, 15) to (1, 2, 15), so each
  // handle has to shift by the same (1, 2, 0) and keep its offset from the joint.
  const Vec3 h2 = spline->ControlPointsPositions()[2], h4 = spline->ControlPointsPositions()[4];
  spline->SetControlPointPosition(3, Vec3(1, 2, 15));
  expectNear(spline->ControlPointsPositions()[2], h2 + Vec3(1, 2, 0));
  expectNear(spline->ControlPointsPositions()[4], h4 + Vec3(1, 2, 0));
}

TEST_F(SplineTest, HandleRulesOnEdit) {
  // From the moved handle through the joint the direction is (6, 0, 8) / 10. Aligned keeps the
  // opposite handle's own length of 5, giving (3, 0, 4) past the joint; Mirrored takes over the
  // length of 10, giving (6, 0, 8); Free leaves it alone.
  struct Case {
    BezierHandlesAlignment mode;
    Vec3 expectedOpposite;
  };
  // Joint 3 at (0, 0, 15), handle 4 at (0, 0, 20); handle 2 moved to (-6, 0, 7), 10 away.
  const Case cases[] = {
      {BezierHandlesAlignment::Aligned, Vec3(3, 0, 19)},
      {BezierHandlesAlignment::Mirrored, Vec3(6, 0, 23)},
      {BezierHandlesAlignment::Free, Vec3(0, 0, 20)},
  };
  for (const Case& c : cases) {
    // Rebuilt for each case, since the opposite handle's length of 5 would otherwise carry over
    // from the case before.
    spline->Reset();
    spline->AddCurve();
    spline->SetHandlesAlignment(3, c.mode, false);
    spline->SetControlPointPosition(2, Vec3(-6, 0, 7));
    expectNear(spline->ControlPointsPositions()[4], c.expectedOpposite);
    // The handle being edited stays where it was put; the rule adjusts the one across the joint.
    expectNear(spline->ControlPointsPositions()[2], Vec3(-6, 0, 7));
  }
}

TEST_F(SplineTest, AutomaticJointTakesHandlesFromItsNeighbours) {
  spline->AddCurve();
  spline->SetControlPointPosition(6, Vec3(15, 0, 15));  // free the shape: right turn
  spline->SetHandlesAlignment(3, BezierHandlesAlignment::Automatic, true);
  // A reference and not a copy, so the check after the spacing change sees the updated handles.
  const auto& p = spline->ControlPointsPositions();
  // The neighbours lie at -z and +x from the joint, so the tangent is the diagonal (1, 0, 1),
  // normalised. Both sides are 15 long and the handles 0.33 * 15 = 4.95.
  const Vec3 dPrev = math::normalized(p[0] - p[3]), dNext = math::normalized(p[6] - p[3]);
  const Vec3 tangent = math::normalized(dNext - dPrev);
  expectNear(p[2], p[3] - tangent * glm::length(p[0] - p[3]) * 0.33f);
  expectNear(p[4], p[3] + tangent * glm::length(p[6] - p[3]) * 0.33f);
  // changing the spacing re-applies the rule
  spline->SetAutoHandleSpacing(0.5f);
  expectNear(p[4], p[3] + tangent * glm::length(p[6] - p[3]) * 0.5f);
}

TEST_F(SplineTest, AutomaticJointOnALoopLooksAtTheJointsAroundTheSeam) {
  // A square loop: joints at (0,0,0), (0,0,10), (10,0,10), (10,0,0) and back to the start.
  spline->SetControlPointsPositions({Vec3(0, 0, 0), Vec3(0, 0, 3), Vec3(0, 0, 7), Vec3(0, 0, 10), Vec3(3, 0, 10),
                                     Vec3(7, 0, 10), Vec3(10, 0, 10), Vec3(10, 0, 7), Vec3(10, 0, 3), Vec3(10, 0, 0),
                                     Vec3(7, 0, 0), Vec3(3, 0, 0), Vec3(0, 0, 0)});
  // Four curves have five joints, counting the closing one, which lies on top of the first.
  spline->SetModes(std::vector<BezierHandlesAlignment>(5, BezierHandlesAlignment::Automatic));
  spline->ResetRotations();
  spline->ResetNormals();
  spline->SetLoop(true);
  // Joint 0 is the seam, so its two handles are points 1 and 11, at opposite ends of the list.
  // With a side of 10 they are 3.3 long, which puts point 1 near (-2.33, 0, 2.33).
  spline->EnforceHandleAlignment(0);
  const auto& p = spline->ControlPointsPositions();
  // Neighbours are (10, 0, 0) before the seam and (0, 0, 10) after it: the tangent bisects them.
  const Vec3 t = math::normalized(Vec3(0, 0, 1) - Vec3(1, 0, 0));
  expectNear(p[1], t * 10.0f * 0.33f);
  expectNear(p[11], -t * 10.0f * 0.33f);
  EXPECT_EQ(p[12], p[0]);
}

TEST_F(SplineTest, LoopKeepsTheEndsTogether) {
  spline->AddCurve();
  spline->SetControlPointPosition(6, Vec3(10, 0, 0));
  spline->SetLoop(true);
  const auto& p = spline->ControlPointsPositions();
  // Closing the loop makes the first and last points equal, although the last had been moved to
  // (10, 0, 0), and it does the same for their modes. An edit of point 0 then has to reach the
  // last point as well.
  EXPECT_EQ(p.back(), p.front());
  EXPECT_EQ(spline->Modes().back(), spline->Modes().front());
  spline->SetControlPointPosition(0, Vec3(0, 1, 0));
  EXPECT_EQ(p.back(), Vec3(0, 1, 0));
  spline->SetLoop(false);
  EXPECT_FALSE(spline->Loop());
}

TEST_F(SplineTest, RemoveCurveRefusesTheLastCurve) {
  log::Capture cap;
  // auto makes a copy here, so the comparison is with the points as they were before the refused
  // removal.
  const auto before = spline->ControlPointsPositions();
  spline->RemoveCurve();
  EXPECT_TRUE(cap.contains("Spline has only one curve. Cannot remove last curve."));
  EXPECT_EQ(spline->ControlPointsPositions(), before);
  spline->AddCurve();
  spline->RemoveCurve();
  EXPECT_EQ(spline->ControlPointCount(), 4);
  // One curve has two joints, so the mode added with the second curve has to go again along with
  // its three points.
  EXPECT_EQ(spline->Modes().size(), 2u);
}

TEST_F(SplineTest, SettersNormaliseWhatTheyStore) {
  // The sign is dropped first and the result is then raised to at least 1, so -0.5 becomes 1 while
  // -20 becomes 20.
  spline->SetNewCurveLength(-0.5f);
  EXPECT_EQ(spline->NewCurveLength(), 1.0f);
  spline->SetNewCurveLength(-20.0f);
  EXPECT_EQ(spline->NewCurveLength(), 20.0f);
  spline->SetNewCurveAngle(-45.125f);
  // The angle loses its sign and is rounded to two decimals: 45.125 is stored as 45.13.
  EXPECT_FLOAT_EQ(spline->NewCurveAngle(), 45.13f);
  spline->SetTerraformingWidth(-2);
  EXPECT_EQ(spline->TerraformingWidth(), 0);
  // 0.9 comes down to 0.5 here and 0.1 comes up to 0.5 below, so the minimum does not end up above
  // the maximum.
  spline->SetMinTextureBlending(0.9f);
  EXPECT_EQ(spline->MinTextureBlending(), 0.5f);
  spline->SetMaxTextureBlending(0.1f);
  EXPECT_EQ(spline->MaxTextureBlending(), 0.5f);
  EXPECT_EQ(spline->TerraformingProgress(), 0.0f);
}

TEST_F(SplineTest, NormalsThatDoNotMatchTheJointsAreRebuilt) {
  spline->ResetRotations(math::euler(0, 0, 30));
  // One normal for two joints does not fit. The given list is dropped in favour of upright
  // normals, and the rotations set above go back to identity with them.
  spline->SetControlPointsNormals({Vec3(1, 0, 0)});
  expectNear(spline->GetControlPointNormal(0), Vec3(0, 1, 0));
  EXPECT_EQ(spline->ControlPointsNormals().size(), 2u);
  EXPECT_EQ(spline->GetControlPointRotation(0), math::kIdentity);
}

TEST_F(SplineTest, ClosestOrientedPointIndexAndChangeCheck) {
  EXPECT_EQ(spline->GetClosestOrientedPointIndex(0.5f, false), 8);  // 7.5 rounds half to even
  // The flag rounds down instead, so the same 7.5 gives 7.
  EXPECT_EQ(spline->GetClosestOrientedPointIndex(0.5f, true), 7);
  EXPECT_EQ(spline->GetCurveStartingPointIndex(15), 0);
  // The first call takes the current state as its baseline and its result is not used. A call that
  // reports a change also records the new state, so the next one is quiet again.
  spline->CheckChanges();
  EXPECT_FALSE(spline->CheckChanges());
  object->transform().setPosition(Vec3(1, 0, 0));
  EXPECT_TRUE(spline->CheckChanges());
  EXPECT_FALSE(spline->CheckChanges());
}

TEST_F(SplineTest, JointRotationTurnsItsHandles) {
  spline->AddCurve();
  const Quat r = math::euler(0, 0, 45);
  spline->SetControlPointRotation(3, r);
  // Points 2 and 4 are the handles on either side of joint 3 and take its rotation. Point 1
  // belongs to joint 0 and keeps its own.
  EXPECT_NEAR(math::angle(spline->GetControlPointRotation(2), r), 0.0f, 1e-3f);
  EXPECT_NEAR(math::angle(spline->GetControlPointRotation(4), r), 0.0f, 1e-3f);
  EXPECT_EQ(spline->GetControlPointRotation(1), math::kIdentity);
}

TEST_F(SplineTest, SubdivideKeepsTheShape) {
  trackfix::quarterCircle(*spline, 20.0f);
  // Both points are sampled before the cut. Halving gives two curves, so 0.5 now falls on the new
  // joint, and 0.25 is the middle of the first half, which was a quarter of the old curve.
  const Vec3 a = spline->GetPoint(0.25f), b = spline->GetPoint(0.5f);
  spline->SubdivideCurve(0);
  EXPECT_EQ(spline->CurveCount(), 2);
  expectNear(spline->GetPoint(0.5f), b);
  expectNear(spline->GetPoint(0.25f), a, 1e-3f);  // halves keep the parameter
}

}  // namespace
