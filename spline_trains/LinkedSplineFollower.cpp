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
  const int splineCount = static_cast<int>(m._normalizedOrientedPoints.size());
  if (!m.PointsOf(m._currentSplineIndex)) return;

  // The master's place as a fractional point index; this follower hangs `offset` behind it in the
  // list's order, whichever way the train runs.
  const float s = std::clamp(m._segmentProgress, 0.0f, 1.0f);
  float f = forward ? static_cast<float>(m._currentPointIndex) + s : static_cast<float>(m._currentPointIndex) - s;
  _currentSplineIndex = m._currentSplineIndex;

  // Walk `offset` metres back (forward for a negative offset) over the sampled points, spline by
  // spline, with each spline's own spacing, so the chain keeps its spacing across spline changes.
  // An unusable spline is passed over; the guard ends the walk on a list that wraps onto itself.
  float remaining = offset;
  for (int guard = 0; guard <= 2 * splineCount + 1; ++guard) {
    const SplineFollower::Points* pts = m.PointsOf(_currentSplineIndex);
    if (pts) {
      const float sp = m.SpacingOf(_currentSplineIndex);
      const float last = static_cast<float>(pts->size() - 1);
      f = std::clamp(f, 0.0f, last);
      const float available = remaining >= 0.0f ? f * sp : (last - f) * sp;
      if (std::fabs(remaining) <= available) {
        f -= remaining / sp;
        remaining = 0;
        break;
      }
      remaining = remaining >= 0.0f ? remaining - available : remaining + available;
    }
    if (remaining >= 0.0f) {
      ChangeSpline(-1);
      if (HasOverflown()) {
        CalculateOverflownPosition(offset);
        return;
      }
      if (const auto* prev = m.PointsOf(_currentSplineIndex)) f = static_cast<float>(prev->size() - 1);
    } else {
      const int before = _currentSplineIndex;
      ChangeSpline(1);
      if (_currentSplineIndex == before) break;  // the end of an open list: hold there
      f = 0.0f;
    }
  }
  const SplineFollower::Points* pts = m.PointsOf(_currentSplineIndex);
  if (!pts) return;
  const int n = static_cast<int>(pts->size());
  f = std::clamp(f, 0.0f, static_cast<float>(n - 1));
  const int k = std::clamp(static_cast<int>(std::floor(f)), 0, n - 2);
  const float t = std::clamp(f - static_cast<float>(k), 0.0f, 1.0f);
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
  transform().setPositionAndRotation(platform::math::lerp(_startPosition, _endPosition, u),
                                     platform::math::slerp(_startRotation, _endRotation, u));
}

}  // namespace Varnock::Splines
