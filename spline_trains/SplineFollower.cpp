/*
 * Each frame that is not paused turns speed into a fraction of the current spline, moves on to
 * another usable spline when that fraction leaves 0 to 1, and blends a pose from the two sampled
 * points around the place. The sampling and its spacings belong together and are refreshed
 * together. Validation may resample a spline, so it comes before point lookups, while the const
 * lookups and Walk read what is there. The linked followers are placed last, at offsets added up
 * along the chain.
 */
#include "spline_trains/SplineFollower.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "spline_trains/LinkedSplineFollower.h"

namespace Varnock::Splines {

using platform::Quat;
using platform::Vec3;

PLATFORM_REGISTER(SplineFollower);

namespace {
// A whole number of equal segments end to end; a spline shorter than one unit is one segment.
float spacingFor(float d) { return d / std::max(1.0f, std::trunc(d)); }
bool usableLength(float d) { return d > 0.0f && std::isfinite(d); }
}  // namespace

std::vector<SplineFollower::Points>& SplineFollower::NormalizedOrientedPoints() {
  if (_normalizedOrientedPoints.empty()) NormalizeOrientedPoints();
  return _normalizedOrientedPoints;
}

// The two-point minimum lets callers divide by size() - 1 and read a neighbour without another
// check. The pointer lasts until the sampling is replaced, which ValidateOrientedPoints can do.
const SplineFollower::Points* SplineFollower::PointsOf(int i) const {
  if (i < 0 || i >= static_cast<int>(_normalizedOrientedPoints.size())) return nullptr;
  const Points& p = _normalizedOrientedPoints[static_cast<size_t>(i)];
  return p.size() >= 2 ? &p : nullptr;
}

float SplineFollower::SpacingOf(int i) const {
  if (i < 0 || i >= static_cast<int>(spacing_.size())) return 1.0f;
  return spacing_[static_cast<size_t>(i)];
}

// The spacing is measured from the points themselves, so it also fits a sampling set from outside.
// Four points with gaps of 1.0, 1.2 and 1.1 give 3.3 / 3 = 1.1. Splines with fewer than two points
// or no length keep 1, so that Walk can divide by it.
void SplineFollower::SamplingChanged() {
  spacing_.assign(_normalizedOrientedPoints.size(), 1.0f);
  for (size_t i = 0; i < _normalizedOrientedPoints.size(); ++i) {
    const Points& p = _normalizedOrientedPoints[i];
    if (p.size() < 2) continue;
    float total = 0;
    for (size_t k = 1; k < p.size(); ++k) total += glm::length(p[k].Position() - p[k - 1].Position());
    const float mean = total / static_cast<float>(p.size() - 1);
    if (mean > 0.0f && std::isfinite(mean)) spacing_[i] = mean;
  }
}

// f counts points, so metres are converted with the spacing of the spline being crossed. With a
// spacing of 1.25 and f = 4 there are 5 m behind: walking 3 m back gives f = 4 - 3 / 1.25 = 1.6,
// while walking 7 m leaves 2 m to take from the end of the spline before. The outputs may have
// changed even when the result is false.
bool SplineFollower::Walk(int& spline, float& f, float metres, LinkedFollowerBehaviour behaviour) const {
  const int count = static_cast<int>(_normalizedOrientedPoints.size());
  if (count == 0 || !std::isfinite(metres) || !std::isfinite(f)) return false;
  auto step = [&](int delta) {
    spline += delta;
    if (behaviour == LinkedFollowerBehaviour::Overflow) {
      if (spline < 0) spline = -1;
      else if (spline > count - 1) spline = count - 1;
    } else {
      if (spline < 0) spline = count - 1;
      else if (spline > count - 1) spline = 0;
    }
  };
  float remaining = metres;
  // Each spline is passed at most twice, so a list that wraps onto itself ends the walk.
  for (int guard = 0; guard <= 2 * count + 1; ++guard) {
    if (const Points* pts = PointsOf(spline)) {
      const float sp = SpacingOf(spline);
      const float last = static_cast<float>(pts->size() - 1);
      f = std::clamp(f, 0.0f, last);
      const float available = remaining >= 0.0f ? f * sp : (last - f) * sp;
      if (std::fabs(remaining) <= available) {
        f -= remaining / sp;
        return true;
      }
      remaining = remaining >= 0.0f ? remaining - available : remaining + available;
    }
    if (remaining >= 0.0f) {
      step(-1);
      if (spline < 0) return false;
      if (const Points* prev = PointsOf(spline)) f = static_cast<float>(prev->size() - 1);
    } else {
      const int before = spline;
      step(1);
      if (spline == before) return true;  // the end of an open list: hold there
      f = 0.0f;
    }
  }
  return PointsOf(spline) != nullptr;
}

Vec3 SplineFollower::PointAt(int spline, float f) const {
  const Points* pts = PointsOf(spline);
  if (!pts) return Vec3(0.0f);
  const int n = static_cast<int>(pts->size());
  f = std::clamp(f, 0.0f, static_cast<float>(n - 1));
  // f may equal n - 1; k then stops at n - 2 and the blend runs to 1, which gives the last point
  // without reading past it.
  const int k = std::clamp(static_cast<int>(std::floor(f)), 0, n - 2);
  return platform::math::lerp((*pts)[static_cast<size_t>(k)].Position(), (*pts)[static_cast<size_t>(k + 1)].Position(),
                              f - static_cast<float>(k));
}

void SplineFollower::ChordPose(int spline, float f, float half, Vec3& position, Quat& rotation,
                               LinkedFollowerBehaviour behaviour) const {
  if (!(half > 0.0f) || !std::isfinite(half)) return;
  int s1 = spline, s2 = spline;
  float f1 = f, f2 = f;
  if (!Walk(s1, f1, -half, behaviour) || !Walk(s2, f2, half, behaviour)) return;
  const Vec3 front = PointAt(s1, f1), rear = PointAt(s2, f2);
  const Vec3 chord = front - rear;
  // On straight track the chord measures 2 * half, on a curve a little less. With half = 5 a chord
  // under 7.5 m is refused and the blended pose stays.
  if (glm::length(chord) < 1.5f * half) return;  // held at an open end
  if (glm::dot(chord, rotation * platform::math::kForward) <= 0.0f) return;
  rotation = platform::math::lookRotation(glm::normalize(chord), rotation * platform::math::kUp);
  position = 0.5f * (front + rear);
}

float SplineFollower::GetConvertedSpeedUnit() const {
  if (!std::isfinite(speed)) return 0.0f;
  switch (speedUnit) {
    case SplineFollowerSpeedUnit::ms: return speed;
    case SplineFollowerSpeedUnit::kph: return speed / 3.6f;
    case SplineFollowerSpeedUnit::mph: return speed / 2.237f;
    case SplineFollowerSpeedUnit::kn: return speed / 1.944f;
  }
  return 0.0f;
}

// A skipped spline keeps its slot as an empty list, so the indices of splines and
// _normalizedOrientedPoints stay equal. A length of 10.7 is cut into 10 segments of 1.07, with no
// short rest at the end.
void SplineFollower::NormalizeOrientedPoints() {
  if (splines.empty()) return;
  _normalizedOrientedPoints.assign(splines.size(), {});
  for (size_t i = 0; i < splines.size(); ++i) {
    Spline* s = splines[i].get();
    if (!s) continue;
    const float d = s->GetTotalDistance(true);
    if (!usableLength(d)) {
      if (warnedEmpty_.insert(static_cast<int>(i)).second)
        platform::log::warning(name() + ": spline " + s->name() + " has no length to follow; it is skipped.");
      continue;
    }
    _normalizedOrientedPoints[i] = s->CalculateOrientedPoints(spacingFor(d), false, 10.0f);
  }
  SamplingChanged();
}

// Answers whether spline i can be followed, and resamples it first if it has no points of its own
// or has changed. It can therefore replace the list behind a pointer taken from PointsOf; fetch
// such pointers again after calling it.
bool SplineFollower::ValidateOrientedPoints(int i) {
  if (i < 0 || splines.empty() || i >= static_cast<int>(splines.size())) return false;
  Spline* s = splines[static_cast<size_t>(i)].get();
  if (!s) return false;
  // A sampling that does not match the list (a route handed over without one) is made on the spot.
  if (_normalizedOrientedPoints.size() != splines.size()) NormalizeOrientedPoints();
  if (!s->OrientedPoints().empty() && (s->StaticSpline() || !s->CheckChanges()))
    return PointsOf(i) != nullptr;
  const float d = s->GetTotalDistance(false);
  if (!usableLength(d)) {
    _normalizedOrientedPoints[static_cast<size_t>(i)].clear();
    SamplingChanged();
    if (warnedEmpty_.insert(i).second)
      platform::log::warning(name() + ": spline " + s->name() + " has no length to follow; it is skipped.");
    return false;
  }
  _normalizedOrientedPoints[static_cast<size_t>(i)] = s->CalculateOrientedPoints(spacingFor(d), true, 10.0f);
  SamplingChanged();
  return PointsOf(i) != nullptr;
}

// Seconds needed for the whole current spline: 120 m at 36 kph is 120 / 10 = 12. Zero marks
// standing still or no length, and FollowSpline then leaves the progress alone. It has to be
// called again when speed or _currentSplineIndex changes.
void SplineFollower::CalculateCicleDuration() {
  if (!ValidateOrientedPoints(_currentSplineIndex)) return;
  _currentSplineLength = splines[static_cast<size_t>(_currentSplineIndex)]->GetTotalDistance(true);
  const float v = std::fabs(GetConvertedSpeedUnit());
  _cicleDuration = (v == 0.0f || !usableLength(_currentSplineLength)) ? 0.0f : _currentSplineLength / v;
}

void SplineFollower::onCreate() {
  _transform.reset(&transform());
  InitializeFollower();
}

// The remembered speed is set to the present one so that the first step sees no change. Followers
// are linked before the return for an empty list, so they have their master even when the splines
// are filled in later.
void SplineFollower::InitializeFollower() {
  _oldSpeedValue = speed;
  _oldGoingForward = _goingForward;
  for (auto& f : linkedFollowers)
    if (f) {
      f->Master(this);
      f->FollowerBehaviour(linkedFollowersBehaviour);
    }
  if (splines.empty()) return;
  _lastFramePointIndex = _currentPointIndex = -1;
  _currentSplineIndex = 0;
  _currentSplineLength = splines[0] ? splines[0]->Length() : 0.0f;
  _splineProgress = std::clamp(customStartPosition, 0.0f, 100.0f) * 0.01f;
  cycleStopTime = std::fabs(cycleStopTime);
  NormalizeOrientedPoints();
  CalculateCicleDuration();
}

// The old values are stored after the step, so a speed set between frames or during a pause is
// still noticed by the next FollowSpline. A pause of 1 s at 0.4 s a frame skips three frames (0.6,
// 0.2, -0.2 left) and the fourth moves.
void SplineFollower::FrameStep() {
  if (cycleEndStops != SplineFollowerStops::Disabled && _currentStopTime > 0.0f) {
    _currentStopTime -= platform::Time::deltaTime();
    return;
  }
  FollowSpline();
  _oldSpeedValue = speed;
  _oldGoingForward = _goingForward;
}

// i itself is tested first, so a caller looking for a neighbour passes index + dir. The search
// ends at the list's edges without wrapping; looping is left to FollowSpline.
int SplineFollower::NextUsableSpline(int i, int dir) {
  const int n = static_cast<int>(splines.size());
  for (; i >= 0 && i < n; i += dir)
    if (ValidateOrientedPoints(i)) return i;
  return -1;
}

// Carries the overshoot over in metres. From 100 m to 50 m, a progress of 1.02 is 2 m too far and
// becomes 2 * 0.02 = 0.04; going back, -0.02 becomes 1 - 0.04 = 0.96. _splineProgress must still
// belong to the old spline when this is called.
float SplineFollower::CalculateProgressOnSplineTransition(int from, int to) {
  if (!ValidateOrientedPoints(from) || !ValidateOrientedPoints(to)) return _splineProgress;
  const float a = splines[static_cast<size_t>(from)]->GetTotalDistance(true);
  const float b = splines[static_cast<size_t>(to)]->GetTotalDistance(true);
  if (!usableLength(a) || !usableLength(b)) return _splineProgress;
  const float r = a / b;
  return _goingForward ? r * (_splineProgress - 1.0f) : 1.0f - r * std::fabs(_splineProgress);
}

// Picks the point the segment starts from in the travel direction. With 11 points and a progress
// of 0.37, k is 3: forwards the segment runs from 3 to 4, backwards from 4 to 3. The clamps leave
// a whole segment at both ends, so progress 1 forwards starts at 9, not 10.
int SplineFollower::SegmentStartIndex(int n) const {
  const int k = static_cast<int>(std::trunc(std::clamp(_splineProgress, 0.0f, 1.0f) * static_cast<float>(n - 1)));
  if (_goingForward) return std::clamp(k, 0, n - 2);
  return std::max(1, k < n - 1 ? k + 1 : n - 1);
}

// Expects _lastFramePointIndex and _currentPointIndex to be set for this frame, because their
// difference helps decide whether the stored ends can be kept. A spline that is not static has its
// ends read again even at the same index, as its points may have moved.
void SplineFollower::CalculateSegmentPositionsAndDirection(bool reverse) {
  const Points* pts = PointsOf(_currentSplineIndex);
  Spline* s = _currentSplineIndex >= 0 && _currentSplineIndex < static_cast<int>(splines.size())
                  ? splines[static_cast<size_t>(_currentSplineIndex)].get()
                  : nullptr;
  // The same index on another spline or sampling is another point.
  if (!CurrentPointChanged() && s && s->StaticSpline() && pts && segmentSpline_ == _currentSplineIndex &&
      segmentData_ == pts->data())
    return;
  const int last = pts ? static_cast<int>(pts->size()) - 1 : 0;
  _nextPointIndex = _currentPointIndex + (reverse ? -1 : 1);
  if (_nextPointIndex < 0 || _nextPointIndex > last) _nextPointIndex = _currentPointIndex;
  if (!ValidateOrientedPoints(_currentSplineIndex)) return;
  pts = PointsOf(_currentSplineIndex);
  segmentSpline_ = _currentSplineIndex;
  segmentData_ = pts->data();
  const int a = std::clamp(_currentPointIndex, 0, last), b = std::clamp(_nextPointIndex, 0, last);
  _startPosition = (*pts)[static_cast<size_t>(a)].Position();
  _startRotation = (*pts)[static_cast<size_t>(a)].Rotation();
  _endPosition = (*pts)[static_cast<size_t>(b)].Position();
  _endRotation = (*pts)[static_cast<size_t>(b)].Rotation();
}

void SplineFollower::FollowSpline() {
  if (splines.empty()) return;
  if (!std::isfinite(speed)) speed = 0.0f;
  if (!std::isfinite(_splineProgress)) _splineProgress = 0.0f;
  _goingForward = speed >= 0.0f;
  const int dir = _goingForward ? 1 : -1;
  if (SpeedChanged()) {
    CalculateCicleDuration();
    if (DirectionChanged()) {
      std::swap(_startPosition, _endPosition);
      std::swap(_startRotation, _endRotation);
    }
  }
  // A spline with nothing to follow (zero length, missing) is passed over.
  if (!ValidateOrientedPoints(_currentSplineIndex)) {
    const int usable = NextUsableSpline(std::clamp(_currentSplineIndex, 0, static_cast<int>(splines.size()) - 1), dir);
    if (usable < 0) return;
    _currentSplineIndex = usable;
    _splineProgress = _goingForward ? 0.0f : 1.0f;
    CalculateCicleDuration();
  }
  const float dt = platform::Time::deltaTime();
  if (_cicleDuration > 0.0f) _splineProgress += (_goingForward ? dt : -dt) / _cicleDuration;

  const int n = static_cast<int>(splines.size());
  if (followerBehaviour == SplineFollowerBehaviour::Loop &&
      ((_goingForward && _splineProgress > n) || (!_goingForward && _splineProgress < -n)))
    _splineProgress = std::fmod(_splineProgress, static_cast<float>(n));

  // At most one spline change happens in a step; progress still outside 0 to 1 afterwards is cut
  // off by the clamp further down.
  if ((_goingForward && _splineProgress > 1.0f) || (!_goingForward && _splineProgress < 0.0f)) {
    _lastSplineIndex = _currentSplineIndex;
    const int next = NextUsableSpline(_currentSplineIndex + dir, dir);
    if (next >= 0) {
      _splineProgress = CalculateProgressOnSplineTransition(_currentSplineIndex, next);
      _currentSplineIndex = next;
      CalculateCicleDuration();
      if (cycleEndStops == SplineFollowerStops::EachSpline) _currentStopTime = cycleStopTime;
    } else {
      switch (followerBehaviour) {
        case SplineFollowerBehaviour::BackAndForward:
          _splineProgress = _goingForward ? 1.0f : 0.0f;
          _goingForward = !_goingForward;
          // Turning needs the negated speed too, otherwise the next step would derive the old
          // direction from it. The hook runs last and sees the new direction.
          speed = -speed;
          OnBackAndForward();
          break;
        case SplineFollowerBehaviour::Loop: {
          const int to = NextUsableSpline(_goingForward ? 0 : n - 1, dir);
          if (to >= 0) {
            _splineProgress = CalculateProgressOnSplineTransition(_currentSplineIndex, to);
            _currentSplineIndex = to;
          }
          CalculateCicleDuration();
          OnLoop();
          break;
        }
        case SplineFollowerBehaviour::StopAtTheEnd:
          _splineProgress = _goingForward ? 1.0f : 0.0f;
          OnStopAtTheEnd();
          break;
      }
      if (cycleEndStops != SplineFollowerStops::Disabled) _currentStopTime = cycleStopTime;
    }
  }
  // A hook may have emptied or changed the list.
  const Points* pts = PointsOf(_currentSplineIndex);
  if (!pts) return;
  if (!std::isfinite(_splineProgress)) _splineProgress = 0.0f;
  _splineProgress = std::clamp(_splineProgress, 0.0f, 1.0f);

  const int count = static_cast<int>(pts->size());
  _lastFramePointIndex = _currentPointIndex;
  _currentPointIndex = SegmentStartIndex(count);
  CalculateSegmentPositionsAndDirection(!_goingForward);

  _segmentPercent = 1.0f / static_cast<float>(count - 1);
  // With 11 points _segmentPercent is 0.1. Forwards at 0.37 from point 3 gives (0.37 - 0.3) / 0.1
  // = 0.7; backwards the segment starts at point 4 and ends at 3, so the share is 1 - 0.7 = 0.3.
  if (_goingForward)
    _segmentProgress = (_splineProgress - _segmentPercent * _currentPointIndex) / _segmentPercent;
  else
    _segmentProgress = 1.0f - (_splineProgress - _segmentPercent * _nextPointIndex) / _segmentPercent;

  const float t = std::clamp(_segmentProgress, 0.0f, 1.0f);
  _currentPosition = platform::math::lerp(_startPosition, _endPosition, t);
  _currentRotation = platform::math::slerp(_startRotation, _endRotation, t);
  {
    // A fractional point index that does not depend on the direction: 3 + 0.7 and 4 - 0.3 are both
    // 3.7.
    const float f = _goingForward ? _currentPointIndex + t : _currentPointIndex - t;
    ChordPose(_currentSplineIndex, f, followersOffset, _currentPosition, _currentRotation,
              followerBehaviour == SplineFollowerBehaviour::Loop ? LinkedFollowerBehaviour::Wrap
                                                                 : LinkedFollowerBehaviour::Overflow);
  }
  if (applySplineRotation) transform().setPositionAndRotation(_currentPosition, _currentRotation);
  else transform().setPosition(_currentPosition);
  UpdateLinkedFollowers();
}

// Distance from this follower's centre back to the centre of follower i, with followersOffset as
// half its own length. With 8 here and followers of 12 and 10 it gives 8 + 6 = 14, then 14 + 5 + 6
// = 25. Call it in order from i = 0, passing the previous result; an empty entry counts as zero
// length.
float SplineFollower::CalculateLinkedFollowersAcumulatedOffset(float acc, int i) const {
  auto half = [&](int k) {
    const auto& f = linkedFollowers[static_cast<size_t>(k)];
    return f ? 0.5f * f->followingOffset : 0.0f;
  };
  if (i == 0) return followersOffset + half(0);
  return acc + half(i) + half(i - 1);
}

void SplineFollower::UpdateLinkedFollowers() {
  float acc = 0;
  // Copy: a follower may leave the chain while it moves.
  const auto chain = linkedFollowers;
  for (size_t i = 0; i < chain.size(); ++i) {
    acc = CalculateLinkedFollowersAcumulatedOffset(acc, static_cast<int>(i));
    if (chain[i]) chain[i]->FollowMaster(acc);
  }
}

// Puts the follower on a whole point of the first spline that can be followed: 25 percent of 11
// points is 2.5, cut to 2. The chain is placed after it.
void SplineFollower::MoveToStartPosition() {
  if (splines.empty()) return;
  NormalizeOrientedPoints();
  const int first = NextUsableSpline(0, 1);
  if (first < 0) return;
  const Points& pts = *PointsOf(first);
  const int n = static_cast<int>(pts.size());
  _currentSplineIndex = first;
  _splineProgress = std::clamp(customStartPosition, 0.0f, 100.0f) * 0.01f;
  _currentPointIndex = std::clamp(static_cast<int>(std::trunc(_splineProgress * (n - 1))), 0, n - 1);
  _nextPointIndex = std::min(_currentPointIndex + 1, n - 1);
  _segmentProgress = 0;
  const OrientedPoint& p = pts[static_cast<size_t>(_currentPointIndex)];
  _startPosition = _currentPosition = p.Position();
  _startRotation = _currentRotation = p.Rotation();
  _endPosition = pts[static_cast<size_t>(_nextPointIndex)].Position();
  _endRotation = pts[static_cast<size_t>(_nextPointIndex)].Rotation();
  if (applySplineRotation) transform().setPositionAndRotation(p.Position(), p.Rotation());
  else transform().setPosition(p.Position());
  MoveLinkedFollowersToStartPosition();
}

void SplineFollower::MoveLinkedFollowersToStartPosition() {
  float acc = 0;
  for (size_t i = 0; i < linkedFollowers.size(); ++i) {
    auto& f = linkedFollowers[i];
    acc = CalculateLinkedFollowersAcumulatedOffset(acc, static_cast<int>(i));
    if (!f) continue;
    f->Master(this);
    f->FollowerBehaviour(linkedFollowersBehaviour);
    f->MoveToStartPosition(acc);
  }
}

}  // namespace Varnock::Splines
