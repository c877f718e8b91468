#pragma once
// Moves its object along an ordered list of splines at a set speed, without physics, over an evenly
// spaced sampling of each spline; stops, loops or turns back at the ends and drags a chain of
// linked followers behind it.
#include <set>
#include <vector>

#include "platform/core/Core.h"
#include "spline_trains/SplineFollowerTypes.h"
#include "world/OrientedPoint.h"
#include "world/Spline.h"

namespace Varnock::Splines {

class LinkedSplineFollower;

class SplineFollower : public platform::Component {
 public:
  using Points = std::vector<OrientedPoint>;

  std::vector<platform::Ref<Spline>> splines;
  float speed = 0;
  SplineFollowerSpeedUnit speedUnit = SplineFollowerSpeedUnit::ms;
  SplineFollowerBehaviour followerBehaviour = SplineFollowerBehaviour::StopAtTheEnd;
  float customStartPosition = 0;
  bool applySplineRotation = true;
  SplineFollowerStops cycleEndStops = SplineFollowerStops::Disabled;
  float cycleStopTime = 0;
  float followersOffset = 0;
  LinkedFollowerBehaviour linkedFollowersBehaviour = LinkedFollowerBehaviour::Wrap;
  std::vector<platform::Ref<LinkedSplineFollower>> linkedFollowers;
  bool visualizePathOnEditor = false;
  float _currentStopTime = 0;
  float _cicleDuration = 0;
  float _splineProgress = 0;
  bool _goingForward = true;
  float _currentSplineLength = 0;
  int _currentSplineIndex = 0;
  int _lastSplineIndex = 0;
  float _oldSpeedValue = 0;
  bool _oldGoingForward = true;
  platform::Ref<platform::Transform> _transform;
  platform::Vec3 _currentPosition{0.0f};
  platform::Quat _currentRotation{1, 0, 0, 0};
  std::vector<Points> _normalizedOrientedPoints;
  platform::Vec3 _startPosition{0.0f}, _endPosition{0.0f};
  platform::Quat _startRotation{1, 0, 0, 0}, _endRotation{1, 0, 0, 0};
  int _lastFramePointIndex = -1;
  int _currentPointIndex = -1;
  int _nextPointIndex = 0;
  float _segmentProgress = 0;
  float _segmentPercent = 0;

  // ---- properties ----
  bool SpeedChanged() const { return _oldSpeedValue != speed; }
  bool DirectionChanged() const { return _oldGoingForward != _goingForward; }
  bool CurrentPointChanged() const { return _lastFramePointIndex != _currentPointIndex; }
  bool FirstFrame() const { return _currentPointIndex == -1; }
  int CurrentSplineIndex() const { return _currentSplineIndex; }
  int CurrentPointIndex() const { return _currentPointIndex; }
  float SegmentProgress() const { return _segmentProgress; }
  float SplineProgress() const { return _splineProgress; }
  std::vector<Points>& NormalizedOrientedPoints();
  bool GoingForward() {
    _goingForward = speed >= 0;
    return _goingForward;
  }
  // The sampled points of spline i, or null when it has fewer than two (nothing to move along).
  const Points* PointsOf(int i) const;
  // The mean distance between neighbouring points of spline i's sampling (1 without one).
  float SpacingOf(int i) const;
  // Walks `metres` back along the list (forwards for a negative value) from fractional point
  // index f of spline `spline`, spline by spline with each one's spacing; false when it runs off
  // the start of the list with Overflow (off an open end forwards it holds at the end).
  bool Walk(int& spline, float& f, float metres, LinkedFollowerBehaviour behaviour) const;
  platform::Vec3 PointAt(int spline, float f) const;
  // A vehicle `half` long each side of fractional point f stands with both ends on the track and
  // its body along the chord between them, as a car on its bogies does, so that neighbours'
  // couplers meet on curves too. Leaves the pose alone where it cannot (no length, an open end).
  void ChordPose(int spline, float f, float half, platform::Vec3& position, platform::Quat& rotation,
                 LinkedFollowerBehaviour behaviour) const;
  // Call after replacing the sampling: the chain measures its offsets with the spacings.
  void SamplingChanged();

  // ---- operations ----
  void MoveToStartPosition();
  void MoveLinkedFollowersToStartPosition();
  void NormalizeOrientedPoints();
  float GetConvertedSpeedUnit() const;
  bool ValidateOrientedPoints(int i);
  void CalculateCicleDuration();
  void FollowSpline();
  float CalculateProgressOnSplineTransition(int from, int to);
  float CalculateLinkedFollowersAcumulatedOffset(float acc, int i) const;
  void UpdateLinkedFollowers();
  void CalculateSegmentPositionsAndDirection(bool reverse);
  // The pause or the follow step of one frame.
  void FrameStep();

  virtual void OnBackAndForward() {}
  virtual void OnLoop() {}
  virtual void OnStopAtTheEnd() {}
  virtual void RestartFollower() {}

  // The start-up at creation; also for followers whose settings are filled in after it.
  void InitializeFollower();

  void onCreate() override;
  void onFrame() override { FrameStep(); }

  template <class B> static void describeFollower(B& b) {
    b.field("splines", &SplineFollower::splines)
        .field("speed", &SplineFollower::speed)
        .field("speedUnit", &SplineFollower::speedUnit)
        .field("followerBehaviour", &SplineFollower::followerBehaviour)
        .field("customStartPosition", &SplineFollower::customStartPosition)
        .field("applySplineRotation", &SplineFollower::applySplineRotation)
        .field("cycleEndStops", &SplineFollower::cycleEndStops)
        .field("cycleStopTime", &SplineFollower::cycleStopTime)
        .field("followersOffset", &SplineFollower::followersOffset)
        .field("linkedFollowersBehaviour", &SplineFollower::linkedFollowersBehaviour)
        .field("linkedFollowers", &SplineFollower::linkedFollowers)
        .field("visualizePathOnEditor", &SplineFollower::visualizePathOnEditor);
  }
  static void describe(platform::TypeBuilder<SplineFollower>& b) { describeFollower(b); }

 protected:
  int SegmentStartIndex(int pointCount) const;
  // The first spline from i on (in the travel direction) with points to follow, or -1.
  int NextUsableSpline(int i, int dir);

 private:
  std::set<int> warnedEmpty_;
  std::vector<float> spacing_;
  int segmentSpline_ = -1;
  const OrientedPoint* segmentData_ = nullptr;
};

}  // namespace Varnock::Splines
