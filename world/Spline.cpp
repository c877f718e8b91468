/*
 * Samples, edits and splits a path of joined cubic Bezier curves, kept as parallel lists in the
 * object's own space: positions and rotations per control point, modes and normals per joint.
 * Evaluation by t picks one curve, works on its four points and turns the place or direction to
 * world space. CalculateOrientedPoints() walks the curves to lay evenly spaced frames, if asked on
 * the ground, and can cache them. Edits must keep the lists in step and then realign the handles
 * of the joints they touch. Splitting and appending copy the scene object and rebuild the meshes
 * on both sides.
 */
#include "world/Spline.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "world/Bezier.h"
#include "world/SplineMeshRenderer.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/render/Texture.h"

namespace Varnock::Splines {

using namespace platform;

PLATFORM_REGISTER(SMR_IgnoredObject);
PLATFORM_REGISTER(Spline);

namespace {

// One probe serves every spline in the program. While it is empty, the ground pass uses a raycast
// in the current physics system.
Spline::GroundProbe& groundProbe() {
  static Spline::GroundProbe probe;
  return probe;
}

bool finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Rounds to two decimals with halves away from zero.
float roundTwoDecimals(float v) { return static_cast<float>(std::round(static_cast<double>(v) * 100.0) / 100.0); }

}  // namespace

void Spline::SetGroundProbe(GroundProbe probe) { groundProbe() = std::move(probe); }

Spline::Spline() : _embankmentSlope(FloatCurve::easeInOut(0, 0, 1, 1)) { Reset(); }

// ---- setters with rules ------------------------------------------------------------------------

void Spline::SetNewCurveLength(float v) { _newCurveLength = std::max(std::fabs(v), 1.0f); }
void Spline::SetNewCurveAngle(float v) { _newCurveAngle = roundTwoDecimals(std::fabs(v)); }
// The two ranges meet at 0.5, so these setters can't put the minimum above the maximum: a minimum
// of 0.8 is stored as 0.5.
void Spline::SetMinTextureBlending(float v) { _minTextureBlending = std::clamp(v, 0.0f, 0.5f); }
void Spline::SetMaxTextureBlending(float v) { _maxTextureBlending = std::clamp(v, 0.5f, 1.0f); }

void Spline::SetLoop(bool v) {
  // EnforceLoop() moves points, so without this return setting false on an open spline would
  // straighten its last curve again.
  if (v == _loop) return;
  _loop = v;
  EnforceLoop();
}

void Spline::SetAutoHandleSpacing(float v) {
  if (v == _autoHandleSpacing) return;
  _autoHandleSpacing = v;
  UpdateAllHandlesAligment();
}

float Spline::TerraformingProgress() const {
  return _terraformingStepsCount > 0 ? _terraformingCurrentStep / _terraformingStepsCount : 0.0f;
}

bool Spline::HasValidCurves() const {
  if (_controlPointsPositions.size() < 4) return false;
  for (const Vec3& p : _controlPointsPositions)
    if (!finite(p)) return false;
  return true;
}

std::string Spline::ArraysError() const {
  const size_t n = _controlPointsPositions.size();
  // Each further curve shares its first point with the one before, so valid counts are 4, 7, 10
  // and so on. Seven positions need seven rotations and three modes. Normals are left out because
  // ValidateNormals() rebuilds them when their number is wrong.
  if (n < 4 || (n - 1) % 3 != 0)
    return "the spline has " + std::to_string(n) + " control point positions; it needs 3 per curve plus 1 (at least 4)";
  const size_t joints = (n - 1) / 3 + 1;
  if (_controlPointsRotations.size() != n)
    return "the spline has " + std::to_string(_controlPointsRotations.size()) + " control point rotations for " +
           std::to_string(n) + " positions";
  if (_modes.size() != joints)
    return "the spline has " + std::to_string(_modes.size()) + " modes for " + std::to_string(joints) + " joints";
  return "";
}

bool Spline::arraysUsable(const char* operation) const {
  const std::string e = ArraysError();
  if (e.empty()) return true;
  log::error(name() + ": " + operation + ": " + e + ".");
  return false;
}

bool Spline::validIndex(int index, const char* what) const {
  if (index >= 0 && index < ControlPointCount()) return true;
  log::error(name() + ": " + what + " index " + std::to_string(index) + " is out of range (" +
             std::to_string(ControlPointCount()) + " control points).");
  return false;
}

// ---- evaluation --------------------------------------------------------------------------------

void Spline::mapParameter(float t, int count, int& index, float& s) const {
  // The end is handled apart because scaling t = 1 would name a curve past the last one.
  if (t >= 1.0f) {
    index = count - 4;
    s = 1.0f;
    return;
  }
  if (!(t > 0.0f)) t = 0.0f;  // also turns NaN into the start
  const float f = t * static_cast<float>(CurveCount());
  // The whole part picks the curve, the fraction the place on it. With two curves t = 0.75 gives f
  // = 1.5: curve 1, starting point 3, s = 0.5. Curves get equal shares of t whatever their length,
  // so equal steps in t are not equal distances.
  const int k = static_cast<int>(f);
  s = f - static_cast<float>(k);
  index = 3 * k;
}

int Spline::GetCurveStartingPointIndex(float t) const {
  int i;
  float s;
  mapParameter(t, ControlPointCount(), i, s);
  return std::max(i, 0);
}

int Spline::GetCurveStartingPointIndex(int orientedPointIndex) const {
  const int n = static_cast<int>(_orientedPoints.size());
  // Of 11 cached points, number 5 gives t = 0.5, which on two curves means starting point 3.
  const float t = n > 1 ? static_cast<float>(orientedPointIndex) / static_cast<float>(n - 1) : 0.0f;
  return GetCurveStartingPointIndex(t);
}

Vec3 Spline::GetPoint(float t) const {
  if (!frameReady()) return transform().position();
  int i;
  float s;
  mapParameter(t, ControlPointCount(), i, s);
  const auto& p = _controlPointsPositions;
  return transform().transformPoint(Bezier::GetPoint(p[i], p[i + 1], p[i + 2], p[i + 3], s));
}

Vec3 Spline::GetVelocity(float t) const {
  if (!frameReady()) return Vec3(0.0f);
  int i;
  float s;
  mapParameter(t, ControlPointCount(), i, s);
  const auto& p = _controlPointsPositions;
  return GetVelocity(p[i], p[i + 1], p[i + 2], p[i + 3], s);
}

Vec3 Spline::GetDirection(float t) const { return math::normalized(GetVelocity(t)); }

Quat Spline::GetRotation(float t) const {
  // Counts the rotations themselves, since the lists may differ in length here; an index that
  // would run past the end gives the identity. Unlike GetPoint(), the result is not turned by the
  // object's transform.
  const int count = static_cast<int>(_controlPointsRotations.size());
  if (count < 4) return math::kIdentity;
  int i;
  float s;
  mapParameter(t, count, i, s);
  if (i + 3 >= count) return math::kIdentity;
  const auto& r = _controlPointsRotations;
  return Bezier::GetPointRotation(r[i], r[i + 1], r[i + 2], r[i + 3], s);
}

Vec3 Spline::GetNormal(float t) const {
  if (!frameReady()) return transform().up();
  int i;
  float s;
  mapParameter(t, ControlPointCount(), i, s);
  // i is a multiple of 3, so j and j + 1 are the joints at the curve's ends: starting point 3
  // gives joints 1 and 2.
  const int j = (i + 1) / 3;
  if (j + 1 >= static_cast<int>(_controlPointsNormals.size())) return transform().up();
  const Vec3& n1 = _controlPointsNormals[j];
  const Vec3& n2 = _controlPointsNormals[j + 1];
  return transform().transformDirection(math::normalized(n1 + s * (n2 - n1)));
}

OrientedPoint Spline::GetOrientedPoint(float t) const {
  const Vec3 p = GetPoint(t);
  const Quat r = GetRotation(t);
  const Vec3 d = GetDirection(t);
  const Vec3 n = GetNormal(t);
  // The stored rotation is applied on top of the frame that looks along the curve. Up is read back
  // from the result and so includes that turn, while forward stays the curve's own direction.
  const Quat q = r * math::lookRotation(d, n);
  return OrientedPoint(p, q, d, q * math::kUp);
}

Vec3 Spline::GetPoint(const Vec3& p0, const Vec3& p1, const Vec3& p2, const Vec3& p3, float t) {
  return Bezier::GetPoint(p0, p1, p2, p3, t);
}

Vec3 Spline::GetVelocity(const Vec3& p0, const Vec3& p1, const Vec3& p2, const Vec3& p3, float t) const {
  // A derivative is a difference, not a place: taking the origin away again leaves rotation and
  // scale applied but no translation.
  const Transform& f = transform();
  return f.transformPoint(Bezier::GetFirstDerivative(p0, p1, p2, p3, t)) - f.position();
}

Vec3 Spline::GetDirection(const Vec3& p0, const Vec3& p1, const Vec3& p2, const Vec3& p3, float t) const {
  return math::normalized(GetVelocity(p0, p1, p2, p3, t));
}

Vec3 Spline::GetNormal(const Vec3& n1, const Vec3& n2, float t) const {
  // The sampling loop in CalculateOrientedPoints() steps once past t = 1; without the clamp the
  // blend would run on beyond n2.
  const float s = std::clamp(t, 0.0f, 1.0f);
  return transform().transformDirection(math::normalized(n1 + s * (n2 - n1)));
}

// Here the position stays in the object's own space, like the points passed in, while direction
// and normal are world values. The overload taking only t returns a world position.
OrientedPoint Spline::GetOrientedPoint(const Vec3& p0, const Vec3& p1, const Vec3& p2, const Vec3& p3,
                                       const Quat& r0, const Quat& r1, const Quat& r2, const Quat& r3,
                                       const Vec3& n1, const Vec3& n2, float t) const {
  const Vec3 p = Bezier::GetPoint(p0, p1, p2, p3, t);
  const Quat r = Bezier::GetPointRotation(r0, r1, r2, r3, t);
  const Vec3 d = GetDirection(p0, p1, p2, p3, t);
  const Vec3 n = GetNormal(n1, n2, t);
  const Quat q = r * math::lookRotation(d, n);
  return OrientedPoint(p, q, d, q * math::kUp);
}

std::vector<OrientedPoint> Spline::GetOrientedPoints(int steps) const {
  std::vector<OrientedPoint> out;
  if (steps <= 0) return out;
  for (int i = 0;; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(steps);
    if (!(t < 1.0f)) break;
    out.push_back(GetOrientedPoint(t));
  }
  return out;
}

// Works in three passes: walk the curves in short steps and place a point whenever the spacing is
// covered, fit the last points to the end, then turn positions to world space, on the ground if
// asked. Spacing is measured in the object's own space, so its scale changes the distances
// returned. Rejected input gives an empty list and leaves the cache alone.
std::vector<OrientedPoint> Spline::CalculateOrientedPoints(float spacing, bool overrideSplineOrientedPoints,
                                                           float resolution) {
  std::vector<OrientedPoint> pts;
  // A non-positive spacing would never advance; bad curves would give NaN frames.
  if (!(spacing > 0.0f) || !(resolution > 0.0f) || !std::isfinite(spacing) || !std::isfinite(resolution)) {
    log::warning(name() + ": oriented points need a positive spacing and resolution.");
    return pts;
  }
  if (!HasValidCurves()) {
    log::warning(name() + ": the spline needs at least one curve of finite control points to be sampled.");
    return pts;
  }
  if (!arraysUsable("cannot sample oriented points")) return pts;
  // Has to follow the length check: the modes are then known to be one per joint, so normals sized
  // to them cover n1 and n2 below.
  ValidateNormals();
  const Transform& frame = transform();
  const auto& p = _controlPointsPositions;
  const auto& r = _controlPointsRotations;
  const int count = ControlPointCount();

  OrientedPoint first = GetOrientedPoint(0.0f);
  first._position = frame.inverseTransformPoint(first._position);
  pts.push_back(first);
  Vec3 prev = first._position;
  // Distance covered since the last placed point. It is kept from curve to curve, so the spacing
  // runs on across joints.
  float carried = 0.0f;

  for (int i = 0; i < count - 3; i += 3) {
    const Vec3 &p0 = p[i], &p1 = p[i + 1], &p2 = p[i + 2], &p3 = p[i + 3];
    const Vec3& n1 = _controlPointsNormals[i / 3];
    const Vec3& n2 = _controlPointsNormals[i / 3 + 1];
    // Chord plus half the control polygon is a rough length that only sets the step size. A
    // straight curve of length 10 counts as 15, so resolution 10 walks it in steps of 1/150.
    const float net = glm::length(p1 - p0) + glm::length(p2 - p1) + glm::length(p3 - p2);
    const float estimated = glm::length(p3 - p0) + 0.5f * net;
    const float step = 1.0f / (estimated * resolution);
    float t = 0.0f;
    do {
      const float next = t + step;
      if (next == t) break;  // a curve so long that the step no longer moves t
      t = next;
      // Most samples only measure distance; the whole frame is worked out for those that place a point.
      const Vec3 at = Bezier::GetPoint(p0, p1, p2, p3, t);
      carried += glm::length(prev - at);
      if (carried >= spacing) {
        const OrientedPoint o = GetOrientedPoint(p0, p1, p2, p3, r[i], r[i + 1], r[i + 2], r[i + 3], n1, n2, t);
        // The sample overshoots, so points are set back from it toward the previous place. With
        // spacing 1 and 2.3 carried they land 1.3 and then 0.3 before the sample, and 0.3 is
        // carried on. They share the sample's rotation.
        while (carried >= spacing) {
          carried -= spacing;
          OrientedPoint added = o;
          added._position = o._position + math::normalized(prev - o._position) * carried;
          pts.push_back(added);
          prev = added._position;
        }
      }
      prev = at;
    } while (t <= 1.0f);
  }

  // The end point: replace a point that is already close, else spread the gap over six intervals.
  const float d = glm::length(pts.back()._position - p.back());
  OrientedPoint end = GetOrientedPoint(1.0f);
  end._position = frame.inverseTransformPoint(end._position);
  if (d <= 0.1f * spacing) {
    pts.back() = end;
  } else {
    pts.push_back(end);
    const int n = static_cast<int>(pts.size());
    // m drops by one for each k that doesn't exist or is the first point, which must not move, so
    // m + 1 is the number of intervals left to adjust. With spacing 1 and a gap of 0.4, six
    // intervals become 5.4 / 6 = 0.9 each. The loop runs forward because each point is measured
    // from the one just moved.
    int m = 5;
    for (int k = n - 6; k <= n - 2; ++k) {
      if (k <= 0) {
        --m;
        continue;
      }
      const float s = (d + static_cast<float>(m) * spacing) / static_cast<float>(m + 1);
      const Vec3& before = pts[k - 1]._position;
      pts[k]._position = before + math::normalized(pts[k]._position - before) * s;
    }
  }

  // Ground pass: our own colliders and ignored objects must not catch the probe.
  GroundProbe probe = groundProbe();
  physics::PhysicsSystem* physicsSystem = physics::PhysicsSystem::current();
  if (!probe && physicsSystem)
    probe = [physicsSystem](const Vec3& origin, const Vec3& direction, float distance, Vec3& hit) {
      physics::RaycastHit h;
      if (!physicsSystem->raycast(origin, direction, distance, h)) return false;
      hit = h.point;
      return true;
    };
  const bool probing = _followTerrain && static_cast<bool>(probe);
  std::vector<std::pair<SceneObject*, bool>> hidden;
  std::vector<std::pair<physics::ColliderBase*, bool>> switchedOff;
  if (probing) {
    // Every marked object in the scene, wherever it stands: a bridge or platform beside the
    // track is as much in the probe's way as one under the spline's own object.
    std::vector<SMR_IgnoredObject*> ignoredObjects;
    if (Engine* engine = Engine::currentOrNull()) ignoredObjects = engine->findObjectsOfType<SMR_IgnoredObject>(true);
    else ignoredObjects = sceneObject().getComponentsInChildren<SMR_IgnoredObject>(true);
    // All states are noted before any object is switched off: an object with two markers is listed
    // twice, and its second entry must not record the state set through the first.
    for (auto* ignored : ignoredObjects) {
      SceneObject& o = ignored->sceneObject();
      hidden.emplace_back(&o, o.activeSelf());
    }
    for (auto& [o, was] : hidden) o->setActive(false);
    for (auto* c : sceneObject().getComponentsInChildren<physics::ColliderBase>(true)) {
      switchedOff.emplace_back(c, c->enabled());
      c->setEnabled(false);
    }
    // The switched-off colliders must reach the physics system before the first ray; the same call
    // after restoring brings them back.
    if (physicsSystem) physicsSystem->sync();
  }
  // Forward on the ground is measured from the point before, which the first point lacks. A place
  // one unit behind it stands in, and is set again from the hit so that the drop to the ground
  // doesn't tilt the first frame.
  Vec3 before = frame.position() - frame.forward();
  for (size_t k = 0; k < pts.size(); ++k) {
    OrientedPoint& op = pts[k];
    Vec3 w = frame.transformPoint(op._position);
    Vec3 hit;
    // The ray starts _terrainCheckDistance above the point and runs twice as far, so it reaches
    // equally far below. A hit replaces the frame, with world up instead of the spline's normal; a
    // miss keeps the frame from the curve.
    if (probing && probe(w + math::kUp * _terrainCheckDistance, -math::kUp, 2.0f * _terrainCheckDistance, hit)) {
      w = hit;
      if (k == 0) before = w - frame.forward();
      op._forward = math::normalized(w - before);
      op._rotation = math::lookRotation(op._forward, math::kUp);
      op._up = op._rotation * math::kUp;
    }
    op._position = w;
    before = w;
  }
  for (auto it = hidden.rbegin(); it != hidden.rend(); ++it) it->first->setActive(it->second);
  for (auto& [c, was] : switchedOff) c->setEnabled(was);
  if (probing && physicsSystem) physicsSystem->sync();

  // The cache holds world positions, so it does not follow a later move of the object.
  if (overrideSplineOrientedPoints) _orientedPoints = pts;
  return pts;
}

// Ten straight chords over equal steps of t cut the bends, so this is a quick estimate that gets
// coarser as more curves share the ten.
float Spline::chordLength() const {
  float total = 0.0f;
  float t = 0.0f;
  for (int k = 0; k < 10; ++k) {
    const float next = t + 0.1f;
    total += glm::length(GetPoint(t) - GetPoint(next));
    t = next;
  }
  return total;
}

float Spline::GetTotalDistance(bool realDistance) {
  if (!realDistance) return chordLength();
  // An existing cache is summed as it is, whatever spacing it was made with. If sampling fails the
  // list stays empty and the length is 0.
  if (_orientedPoints.empty()) CalculateOrientedPoints(1.0f, true, 10.0f);
  float total = 0.0f;
  for (size_t k = 1; k < _orientedPoints.size(); ++k)
    total += glm::length(_orientedPoints[k]._position - _orientedPoints[k - 1]._position);
  return total;
}

int Spline::GetClosestOrientedPointIndex(float t, bool alwaysRoundToLowerIndex) {
  if (_orientedPoints.empty()) CalculateOrientedPoints(1.0f, true, 10.0f);
  if (_orientedPoints.empty()) return 0;
  // With 11 points t = 0.26 gives 2.6: index 2 rounded down, 3 rounded to the nearest. The 0
  // returned above for an empty list is not an index that can be read.
  const float f = std::clamp(t, 0.0f, 1.0f) * static_cast<float>(_orientedPoints.size() - 1);
  return alwaysRoundToLowerIndex ? static_cast<int>(f) : static_cast<int>(std::nearbyint(f));
}

// Remembers the pose it has just compared, so each change is reported once; a second caller right
// after the first is told that nothing moved.
bool Spline::CheckChanges() {
  const Vec3 pos = transform().position();
  const Quat rot = transform().rotation();
  const bool changed = pos != _lastTransformPosition || rot != _lastTransformRotation;
  _lastTransformPosition = pos;
  _lastTransformRotation = rot;
  return changed;
}

void Spline::onEnable() {
  _lastTransformPosition = transform().position();
  _lastTransformRotation = transform().rotation();
  ValidateNormals();
}

// ---- control points ----------------------------------------------------------------------------

Vec3 Spline::GetControlPointPosition(int index) {
  if (_controlPointsPositions.empty()) Reset();
  if (!validIndex(index, "control point")) return Vec3(0.0f);
  return _controlPointsPositions[index];
}

// Takes a position in the object's own space. A moved handle makes the opposite one follow by the
// joint's mode; a moved joint first carries both its handles along by the same shift.
void Spline::SetControlPointPosition(int index, const Vec3& point) {
  if (!validIndex(index, "control point")) return;
  auto& p = _controlPointsPositions;
  const int count = ControlPointCount();
  if (index % 3 != 0) {
    p[index] = point;
    EnforceHandleAlignment(index);
    return;
  }
  const Vec3 delta = point - p[index];
  // The first and last points of a loop are one place stored twice, so moving either writes both.
  // With 7 points, moving point 0 also shifts handles 1 and 5 and sets point 6.
  if (_loop) {
    if (index == 0) {
      p[1] += delta;
      p[count - 2] += delta;
      p[count - 1] = point;
    } else if (index == count - 1) {
      p[0] = point;
      p[1] += delta;
      p[index - 1] += delta;
    } else {
      p[index - 1] += delta;
      p[index + 1] += delta;
    }
  } else {
    if (index > 0) p[index - 1] += delta;
    if (index + 1 < count) p[index + 1] += delta;
  }
  p[index] = point;
  EnforceHandleAlignment(index);
  // An automatic joint aims its handles by the positions of its neighbours, so those next to a
  // moved joint are worked out again.
  if (index - 3 >= 0 && GetHandlesAlignment(index - 3) == BezierHandlesAlignment::Automatic)
    EnforceHandleAlignment(index - 3);
  if (index + 3 < count && GetHandlesAlignment(index + 3) == BezierHandlesAlignment::Automatic)
    EnforceHandleAlignment(index + 3);
}

Quat Spline::GetControlPointRotation(int index) const {
  if (index < 0 || index >= static_cast<int>(_controlPointsRotations.size())) return math::kIdentity;
  return _controlPointsRotations[index];
}

void Spline::SetControlPointRotation(int index, const Quat& rotation) {
  auto& r = _controlPointsRotations;
  const int count = static_cast<int>(r.size());
  if (index < 0 || index >= count) {
    validIndex(-1, "rotation");
    return;
  }
  if (index % 3 != 0) {
    r[index] = rotation;
    return;
  }
  const Quat delta = rotation * glm::inverse(r[index]);
  auto turn = [&](int k) {
    if (k >= 0 && k < count) r[k] = r[k] * delta;
  };
  if (_loop && (index == 0 || index == count - 1)) {
    turn(1);
    turn(count - 2);
    r[0] = rotation;
    r[count - 1] = rotation;
  } else {
    turn(index - 1);
    turn(index + 1);
  }
  r[index] = rotation;
}

BezierHandlesAlignment Spline::GetHandlesAlignment(int index) const {
  // A joint owns the handles on both sides of it: indices 2, 3 and 4 give joint 1, while 0 and 1
  // give joint 0.
  const int j = (index + 1) / 3;
  if (index < 0 || j >= static_cast<int>(_modes.size())) return BezierHandlesAlignment::Free;
  return _modes[j];
}

void Spline::SetHandlesAlignment(int index, BezierHandlesAlignment alignment, bool enforceMode) {
  const int j = (index + 1) / 3;
  const int joints = static_cast<int>(_modes.size());
  if (index < 0 || j >= joints) {
    validIndex(-1, "joint");
    return;
  }
  _modes[j] = alignment;
  if (_loop) {
    if (j == 0) _modes[joints - 1] = alignment;
    else if (j == joints - 1) _modes[0] = alignment;
  }
  if (enforceMode) EnforceHandleAlignment(index);
}

Vec3 Spline::GetControlPointNormal(int index) {
  ValidateNormals();
  const int j = (index + 1) / 3;
  if (index < 0 || j >= static_cast<int>(_controlPointsNormals.size())) return math::kUp;
  return _controlPointsNormals[j];
}

void Spline::SetControlPointNormal(int index, const Vec3& normal) {
  ValidateNormals();
  const int j = (index + 1) / 3;
  const int joints = static_cast<int>(_controlPointsNormals.size());
  if (index < 0 || j >= joints) {
    validIndex(-1, "joint");
    return;
  }
  const Vec3 n = math::normalized(normal);
  _controlPointsNormals[j] = n;
  if (_loop) {
    if (j == 0) _controlPointsNormals[joints - 1] = n;
    else if (j == joints - 1) _controlPointsNormals[0] = n;
  }
}

// In the aligned and mirrored modes the handle passed in stays and the opposite one moves, so an
// edit isn't undone by its own alignment. A joint's index counts as the handle before it.
void Spline::EnforceHandleAlignment(int index) {
  auto& p = _controlPointsPositions;
  const int count = ControlPointCount();
  const int joint = (index + 1) / 3;
  if (count < 4 || index < 0 || index >= count || joint >= static_cast<int>(_modes.size())) return;
  const BezierHandlesAlignment mode = _modes[joint];
  const int m = joint * 3;
  const float a = _autoHandleSpacing;

  switch (mode) {
    case BezierHandlesAlignment::Free:
      return;
    case BezierHandlesAlignment::Aligned:
    case BezierHandlesAlignment::Mirrored: {
      if (!_loop && (m == 0 || m == count - 1)) return;
      int fixed, enforced;
      if (index <= m) {
        // Beyond an end the loop continues on the other side, skipping the repeated joint: with 7
        // points, joint point 0 has its earlier handle at 5 and point 6 its later one at 1.
        fixed = m - 1 < 0 ? count - 2 : m - 1;
        enforced = m + 1 >= count ? 1 : m + 1;
      } else {
        fixed = m + 1 >= count ? 1 : m + 1;
        enforced = m - 1 < 0 ? count - 2 : m - 1;
      }
      const Vec3 middle = p[m];
      // Runs from the fixed handle through the joint. With that handle 2 away and the other 5,
      // Mirrored puts the other at 2 and Aligned keeps it at 5.
      Vec3 tangent = middle - p[fixed];
      if (mode == BezierHandlesAlignment::Aligned)
        tangent = math::normalized(tangent) * glm::length(middle - p[enforced]);
      p[enforced] = middle + tangent;
      return;
    }
    case BezierHandlesAlignment::Automatic: {
      // Joints at both ends of a loop are one point: its neighbours are joint count-4 and joint 3
      // (count-1 repeats joint 0, so the joint before it is count-4).
      auto autoAt = [&](int prevJoint, int prevHandle, int nextJoint, int nextHandle) {
        const Vec3 mid = p[m];
        const Vec3 dPrev = math::normalized(p[prevJoint] - mid);
        const float lPrev = glm::length(p[prevJoint] - mid);
        const Vec3 dNext = math::normalized(p[nextJoint] - mid);
        const float lNext = glm::length(p[nextJoint] - mid);
        // Unit directions give both neighbours the same weight in the tangent; distance only sets
        // the handle lengths. With a spacing of 0.5 and neighbours 10 and 20 away, the handles are
        // 5 and 10 long.
        const Vec3 tangent = math::normalized(dNext - dPrev);
        p[prevHandle] = mid - tangent * lPrev * a;
        p[nextHandle] = mid + tangent * lNext * a;
      };
      if (m > 0 && m < count - 1) {
        autoAt(m - 3, m - 1, m + 3, m + 1);
      } else if (_loop) {
        autoAt(count - 4, count - 2, 3, 1);
        p[count - 1] = p[0];
      } else if (m == 0) {
        // An open end has one neighbour, so its handle aims at the curve's other handle and takes
        // its length from the chord.
        p[1] = p[0] + math::normalized(p[2] - p[0]) * glm::length(p[3] - p[0]) * a;
      } else {
        p[m - 1] = p[m] - math::normalized(p[m] - p[m - 2]) * glm::length(p[m] - p[m - 3]) * a;
      }
      return;
    }
  }
}

void Spline::UpdateAllHandlesAligment() {
  for (int i = 0; i < ControlPointCount(); i += 3) EnforceHandleAlignment(i);
}

// Leaves one straight curve along the object's Z axis: a _newCurveLength of 15 puts points at 0,
// 5, 10 and 15. The oriented points are not touched; AppendSpline() clears them itself.
void Spline::Reset() {
  _loop = false;
  _handlesVisibility = HandlesVisibility::ShowOnlyActiveHandles;
  _controlPointsPositions.clear();
  for (int k = 0; k < 4; ++k)
    _controlPointsPositions.emplace_back(0.0f, 0.0f, static_cast<float>(k) * _newCurveLength / 3.0f);
  _controlPointsRotations.assign(4, math::kIdentity);
  _modes.assign(2, BezierHandlesAlignment::Aligned);
  _controlPointsNormals.assign(2, math::kUp);
}

void Spline::ResetNormals() {
  _controlPointsNormals.assign(_modes.size(), math::kUp);
  ResetRotations();
}

void Spline::ResetNormals(const Vec3& normal) { _controlPointsNormals.assign(_modes.size(), math::normalized(normal)); }

void Spline::ValidateNormals() {
  // This form of ResetNormals() sets the rotations back too, so a wrong number of normals also
  // costs the stored rotations.
  if (_controlPointsNormals.empty() || _controlPointsNormals.size() != _modes.size()) ResetNormals();
}

void Spline::ResetRotations() { ResetRotations(math::kIdentity); }

void Spline::ResetRotations(const Quat& rotation) {
  _controlPointsRotations.assign(_controlPointsPositions.size(), rotation);
}

void Spline::AddCurve() {
  if (_controlPointsPositions.empty()) Reset();
  if (!arraysUsable("cannot add a curve")) return;
  ValidateNormals();
  _loop = false;
  const int formerLast = ControlPointCount() - 1;
  const Vec3 last = _controlPointsPositions.back();
  // Direction and rotation are read before points are added, since afterwards t = 1 would mean the
  // new end. The direction is turned back from world space because points are stored in the
  // object's own.
  const Vec3 dir = math::normalized(transform().inverseTransformDirection(GetDirection(1.0f)));
  const Quat rot = GetRotation(1.0f);
  const float step = _newCurveLength / 3.0f;
  for (int j = 1; j <= 3; ++j) {
    _controlPointsPositions.push_back(last + dir * (step * static_cast<float>(j)));
    _controlPointsRotations.push_back(rot);
  }
  _modes.push_back(_modes.back());
  _controlPointsNormals.push_back(_controlPointsNormals.back());
  // The former end is now an inner joint with a handle on each side, so its mode has to be applied
  // to the new curve's first handle.
  EnforceHandleAlignment(formerLast);
}

void Spline::RemoveCurve() {
  if (CurveCount() < 2) {
    log::message("Spline has only one curve. Cannot remove last curve.");
    return;
  }
  if (!arraysUsable("cannot remove a curve")) return;
  _loop = false;
  // Removes the last curve's two handles and its end joint. Its first joint stays as the end of
  // the curve before.
  _controlPointsPositions.resize(_controlPointsPositions.size() - 3);
  if (_controlPointsRotations.size() >= 3) _controlPointsRotations.resize(_controlPointsRotations.size() - 3);
  _modes.pop_back();
  if (!_controlPointsNormals.empty()) _controlPointsNormals.pop_back();
}

void Spline::EnforceLoop() {
  if (!frameReady() || !arraysUsable("cannot close or open the loop")) return;
  auto& p = _controlPointsPositions;
  const int count = ControlPointCount();
  if (_loop) {
    _modes.back() = _modes.front();
    // Measured before the last point moves, so the closing handle keeps its length. It is then
    // laid against the start direction, which lets the path run through the seam without a kink.
    const float handleDistance = glm::length(p[count - 2] - p[count - 1]);
    const Vec3 startDir = math::normalized(transform().inverseTransformDirection(GetDirection(0.0f)));
    p[count - 1] = p[0];
    p[count - 2] = p[count - 1] - startDir * handleDistance;
  } else {
    // Both ends still lie on the same spot, so opening the loop lays the last curve out straight
    // from its first joint.
    ResetLastCurve();
  }
}

void Spline::ResetLastCurve() {
  _loop = false;
  auto& p = _controlPointsPositions;
  const int count = ControlPointCount();
  if (count < 4) return;
  const int s = count - 4;
  const Vec3 start = p[s];
  // Taken before the points it depends on are overwritten below.
  const Vec3 dir = math::normalized(Bezier::GetFirstDerivative(p[s], p[s + 1], p[s + 2], p[s + 3], 0.0f));
  const float step = _newCurveLength / 3.0f;
  const Quat rot = GetControlPointRotation(s);
  for (int j = 1; j <= 3; ++j) {
    p[s + j] = start + dir * (step * static_cast<float>(j));
    if (s + j < static_cast<int>(_controlPointsRotations.size())) _controlPointsRotations[s + j] = rot;
  }
}

void Spline::SubdivideCurve(int curveIndex) {
  if (curveIndex < 0 || curveIndex >= CurveCount() || !arraysUsable("cannot subdivide")) return;
  ValidateNormals();
  auto& p = _controlPointsPositions;
  auto& r = _controlPointsRotations;
  const int i = curveIndex * 3;
  // Halving the control polygon repeatedly cuts the curve at its middle without changing its
  // shape. Points 0, 4, 8, 12 on a line give 2, 6, 10, then 4 and 8, then 6: in order 0, 2, 4, 6,
  // 8, 10, 12.
  const Vec3 q0 = (p[i] + p[i + 1]) * 0.5f, q1 = (p[i + 1] + p[i + 2]) * 0.5f, q2 = (p[i + 2] + p[i + 3]) * 0.5f;
  const Vec3 r0 = (q0 + q1) * 0.5f, r1 = (q1 + q2) * 0.5f, mid = (r0 + r1) * 0.5f;
  const Quat rotMid = Bezier::GetPointRotation(r[i], r[i + 1], r[i + 2], r[i + 3], 0.5f);
  p[i + 1] = q0;
  p[i + 2] = q2;
  // Going in between q0 and q2, these give the order q0, r0, mid, r1, q2. The rotations grow at
  // the same place to stay matched.
  p.insert(p.begin() + i + 2, {r0, mid, r1});
  r.insert(r.begin() + i + 2, {rotMid, rotMid, rotMid});
  const int j = curveIndex;
  // The new joint's handles already lie on one line through it, so Aligned holds without moving
  // anything.
  _modes.insert(_modes.begin() + j + 1, BezierHandlesAlignment::Aligned);
  const Vec3 n = math::normalized(_controlPointsNormals[j] + _controlPointsNormals[j + 1]);
  // Opposite normals cancel out and leave no direction, so up is used.
  _controlPointsNormals.insert(_controlPointsNormals.begin() + j + 1, n == Vec3(0.0f) ? math::kUp : n);
  log::message("Curve Subdivide Successfully!");
}

// ---- links with the mesh renderer ----------------------------------------------------------------

void Spline::UpdateMeshRenderer(bool forceUpdate) {
  auto* smr = getComponent<SplineMeshRenderer>();
  if (smr && (forceUpdate || smr->MeshGenerationMethodValue() == MeshGenerationMethod::Realtime)) smr->ExtrudeMesh();
}

void Spline::ValidateMeshRendererCaps(SplineMeshRenderer* previous, SplineMeshRenderer* next) {
  if (!previous || !next) return;
  // No cap may stand where two splines meet, so both flags are cleared before either renderer
  // spawns its caps again.
  next->SetStartCap(false);
  previous->SetEndCap(false);
  next->SpawnCaps();
  previous->SpawnCaps();
}

SceneObject* Spline::SplitSpline(int selectedIndex) {
  if (!arraysUsable("cannot split")) return nullptr;
  ValidateNormals();
  _loop = false;
  Engine* engine = Engine::currentOrNull();
  if (!engine || selectedIndex < 0 || selectedIndex % 3 != 0 || selectedIndex >= ControlPointCount() - 1) {
    log::warning(name() + ": cannot split the spline at control point " + std::to_string(selectedIndex) + ".");
    return nullptr;
  }
  // A split at the very start would leave this spline no curve, so the first curve is halved and
  // the split moves to the new joint at point 3.
  if (selectedIndex == 0) {
    SubdivideCurve(0);
    selectedIndex = 3;
  }
  const int count = ControlPointCount();
  // World positions carry the path over to the copy, whose own frame sits at the split and looks
  // at the next point.
  std::vector<Vec3> world;
  for (int k = selectedIndex; k < count; ++k) world.push_back(transform().transformPoint(_controlPointsPositions[k]));

  SceneObject* copy = engine->instantiate(sceneObject(), sceneObject().parent());
  Spline* other = copy ? copy->getComponent<Spline>() : nullptr;
  if (!other) return nullptr;
  copy->transform().setPosition(world[0]);
  copy->transform().lookAt(world[1]);
  other->_controlPointsPositions.clear();
  for (const Vec3& w : world) other->_controlPointsPositions.push_back(copy->transform().inverseTransformPoint(w));
  // The split joint goes to both parts. Ten points split at 3 leave 4 here and give 7 to the copy;
  // of four joints, 0 and 1 stay and 1 to 3 are copied. The lists here are cut only after that.
  other->_controlPointsRotations.assign(_controlPointsRotations.begin() + selectedIndex, _controlPointsRotations.end());
  const int joint = selectedIndex / 3;
  other->_modes.assign(_modes.begin() + joint, _modes.end());
  other->_controlPointsNormals.assign(_controlPointsNormals.begin() + joint, _controlPointsNormals.end());
  other->_loop = false;
  other->_orientedPoints.clear();

  _controlPointsPositions.resize(selectedIndex + 1);
  _controlPointsRotations.resize(selectedIndex + 1);
  _modes.resize(joint + 1);
  _controlPointsNormals.resize(joint + 1);

  UpdateMeshRenderer(true);
  other->UpdateMeshRenderer(true);
  ValidateMeshRendererCaps(getComponent<SplineMeshRenderer>(), copy->getComponent<SplineMeshRenderer>());
  log::message("Spline Splitted Successfully!");
  return copy;
}

SceneObject* Spline::AppendSpline() {
  Engine* engine = Engine::currentOrNull();
  if (!engine || !frameReady()) return nullptr;
  SceneObject* copy = engine->instantiate(sceneObject(), sceneObject().parent());
  Spline* other = copy ? copy->getComponent<Spline>() : nullptr;
  if (!other) return nullptr;
  copy->transform().setPosition(GetPoint(1.0f));
  copy->transform().setRotation(math::lookRotation(GetDirection(1.0f), math::kUp));
  // The copy starts with this spline's whole path, so it is cut back to one straight curve leading
  // on from the end.
  other->Reset();
  other->ResetNormals(GetNormal(1.0f));
  other->ResetRotations(GetRotation(1.0f));
  other->_orientedPoints.clear();
  auto* mine = getComponent<SplineMeshRenderer>();
  if (auto* theirs = copy->getComponent<SplineMeshRenderer>()) {
    if (mine) theirs->SetMeshGenerationMethod(mine->MeshGenerationMethodValue());
    theirs->ExtrudeMesh();
    ValidateMeshRendererCaps(mine, theirs);
  }
  return copy;
}

// ---- content -----------------------------------------------------------------------------------

// The oriented-point cache is not content: it is sampled again from the curve when needed.
void Spline::describe(TypeBuilder<Spline>& b) {
  // ArraysError() serves as the check on this data and returns an empty text when the lists agree.
  // A wrong number of normals passes it and is repaired in onEnable().
  b.field("_newCurveLength", &Spline::_newCurveLength)
      .field("_newCurveAngle", &Spline::_newCurveAngle)
      .optionalField("_theme", &Spline::_theme)
      .field("_controlPointsPositions", &Spline::_controlPointsPositions)
      .field("_controlPointsRotations", &Spline::_controlPointsRotations)
      .field("_modes", &Spline::_modes)
      .field("_controlPointsNormals", &Spline::_controlPointsNormals)
      .field("_loop", &Spline::_loop)
      .field("_staticSpline", &Spline::_staticSpline)
      .field("_followTerrain", &Spline::_followTerrain)
      .field("_terrainCheckDistance", &Spline::_terrainCheckDistance)
      .field("_terraformingWidth", &Spline::_terraformingWidth)
      .field("_embankmentWidth", &Spline::_embankmentWidth)
      .field("_embankmentSlope", &Spline::_embankmentSlope)
      .optionalField("_terraformingTexture", &Spline::_terraformingTexture)
      .field("_minTextureBlending", &Spline::_minTextureBlending)
      .field("_maxTextureBlending", &Spline::_maxTextureBlending)
      .field("_autoHandleSpacing", &Spline::_autoHandleSpacing)
      .field("_handlesVisibility", &Spline::_handlesVisibility)
      .field("_flattenAxis", &Spline::_flattenAxis)
      .field("_parallelSplineDirection", &Spline::_parallelSplineDirection)
      .check(&Spline::ArraysError);
}

}  // namespace Varnock::Splines
