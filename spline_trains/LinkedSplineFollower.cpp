/*
 * Places a follower behind its master by stepping back along the master's sampled points.
 * FollowMaster starts from the master's fractional point index, walks the offset, then blends
 * between the two neighbouring points; when the walk fails, it falls back to a straight line
 * behind the master. The points stay in the master and are only read here.
 */
#include "spline_trains/LinkedSplineFollower.h"

#include <algorithm>
#include <cmath>

namespace Varnock::Splines {

PLATFORM_REGISTER(LinkedSplineFollower);

void LinkedSplineFollower::onCreate() { _transform.reset(&transform()); }

const std::vector<SplineFollower::Points>* LinkedSplineFollower::NormalizedOrientedPoints() const {
  return _master ? &_master->_normalizedOrientedPoints : nullptr;
}

void LinkedSplineFollower::ChangeSpline(int delta) {
  const int n = _master ? static_cast<int>(_master->_normalizedOrientedPoints.size()) : 0;
  // With three splines, one step past index 2 stays at 2 under Overflow and wraps to 0 otherwise;
  // one step below 0 gives -1 or 2. A larger step carries no remainder.
  _currentSplineIndex += delta;
  if (_followerBehaviour == LinkedFollowerBehaviour::Overflow) {
    if (_currentSplineIndex < 0) _currentSplineIndex = -1;
    else if (_currentSplineIndex > n - 1) _currentSplineIndex = n - 1;
  } else {
    if (_currentSplineIndex < 0) _currentSplineIndex = n - 1;
    else if (_currentSplineIndex > n - 1) _currentSplineIndex = 0;
  }
}

void LinkedSplineFollower::CalculateOverflownPosition(float offset) {
  if (!_master) return;
  const platform::Transform& m = _master->transform();
  transform().setPositionAndRotation(m.position() - m.forward() * offset, m.rotation());
}

void LinkedSplineFollower::FollowMaster(float offset) {
  if (!_master || _master->_normalizedOrientedPoints.empty() || !std::isfinite(offset)) return;
  const SplineFollower& m = *_master;
  const bool forward = m._goingForward;
  if (!m.PointsOf(m._currentSplineIndex)) return;

  // The master's place as a fractional point index; this follower hangs `offset` behind it in the
  // list's order, whichever way the train runs.
  const float s = std::clamp(m._segmentProgress, 0.0f, 1.0f);
  float f = forward ? static_cast<float>(m._currentPointIndex) + s : static_cast<float>(m._currentPointIndex) - s;
  _currentSplineIndex = m._currentSplineIndex;

  int spline = _currentSplineIndex;
  if (!m.Walk(spline, f, offset, _followerBehaviour)) {
    // -1 is the mark that HasOverflown tests.
    _currentSplineIndex = -1;
    CalculateOverflownPosition(offset);
    return;
  }
  _currentSplineIndex = spline;
  const SplineFollower::Points* pts = m.PointsOf(_currentSplineIndex);
  if (!pts) return;
  const int n = static_cast<int>(pts->size());
  f = std::clamp(f, 0.0f, static_cast<float>(n - 1));
  // The cap at n - 2 keeps k + 1 in the list: with 10 points, f = 9 gives k = 8 and t = 1.
  const int k = std::clamp(static_cast<int>(std::floor(f)), 0, n - 2);
  const float t = std::clamp(f - static_cast<float>(k), 0.0f, 1.0f);
  // Running backwards, the pair is swapped and the progress mirrored: f = 4.25 is 4 to 5 at 0.25,
  // or 5 to 4 at 0.75, the same spot.
  if (forward) {
    _currentPointIndex = k;
    _nextPointIndex = k + 1;
    _segmentProgress = t;
  } else {
    _currentPointIndex = k + 1;
    _nextPointIndex = k;
    _segmentProgress = 1.0f - t;
  }
  const OrientedPoint& a = (*pts)[static_cast<size_t>(_currentPointIndex)];
  const OrientedPoint& b = (*pts)[static_cast<size_t>(_nextPointIndex)];
  _startPosition = a.Position();
  _startRotation = a.Rotation();
  _endPosition = b.Position();
  _endRotation = b.Rotation();
  const float u = std::clamp(_segmentProgress, 0.0f, 1.0f);
  platform::Vec3 position = platform::math::lerp(_startPosition, _endPosition, u);
  platform::Quat rotation = platform::math::slerp(_startRotation, _endRotation, u);
  // Uses half of this vehicle's own span, not the offset argument, which is the distance from the
  // master.
  m.ChordPose(_currentSplineIndex, f, 0.5f * followingOffset, position, rotation, _followerBehaviour);
  transform().setPositionAndRotation(position, rotation);
}

}  // namespace Varnock::Splines
