/*
 * Holds the state of one follower: the master it hangs on, the pair of points it stands between
 * and the poses of that pair. FollowMaster rewrites them when it finds a place on the route, and
 * derived vehicles register the shared field through describeLinked.
 */
#pragma once
// One link of a follower chain: placed a given distance behind its master, counted in sampled
// points on the master's splines.
#include "platform/core/Core.h"
#include "spline_trains/SplineFollower.h"

namespace Varnock::Splines {

class LinkedSplineFollower : public platform::Component {
 public:
  float followingOffset = 0;
  platform::Ref<SplineFollower> _master;
  LinkedFollowerBehaviour _followerBehaviour = LinkedFollowerBehaviour::Wrap;
  platform::Ref<platform::Transform> _transform;
  platform::Vec3 _startPosition{0.0f}, _endPosition{0.0f};
  platform::Quat _startRotation{1, 0, 0, 0}, _endRotation{1, 0, 0, 0};
  // Index into the master's splines; -1 means the follower has no place on them.
  int _currentSplineIndex = 0;
  int _currentPointIndex = 0;
  int _nextPointIndex = 0;
  // Share of the way from the current point to the next, 0 to 1, in the direction of travel.
  float _segmentProgress = 0;

  SplineFollower* Master() const { return _master.get(); }
  void Master(SplineFollower* m) { _master.reset(m); }
  LinkedFollowerBehaviour FollowerBehaviour() const { return _followerBehaviour; }
  void FollowerBehaviour(LinkedFollowerBehaviour b) { _followerBehaviour = b; }
  const std::vector<SplineFollower::Points>* NormalizedOrientedPoints() const;
  bool HasOverflown() const { return _currentSplineIndex < 0; }
  int CurrentSplineIndex() const { return _currentSplineIndex; }

  void FollowMaster(float offset);
  void MoveToStartPosition(float offset) { FollowMaster(offset); }
  void ChangeSpline(int delta);
  void CalculateOverflownPosition(float offset);

  void onCreate() override;

  template <class B> static void describeLinked(B& b) { b.field("followingOffset", &LinkedSplineFollower::followingOffset); }
  static void describe(platform::TypeBuilder<LinkedSplineFollower>& b) { describeLinked(b); }
};

}  // namespace Varnock::Splines
