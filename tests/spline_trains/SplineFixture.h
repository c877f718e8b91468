#pragma once
// Straight and curved splines laid end to end, for the follower and the spline-train tests.
#include <cmath>
#include <vector>

#include "platform/core/Core.h"
#include "world/Spline.h"

namespace splinetest {

using platform::Vec3;
using Varnock::Splines::Spline;

// A straight spline of `length` along +z starting at `start`.
inline Spline* straight(platform::Engine& engine, float length, Vec3 start = Vec3(0.0f), const char* name = "Spline") {
  auto* o = engine.createObject(name);
  o->transform().setPosition(start);
  auto* s = o->addComponent<Spline>();
  s->SetNewCurveLength(length);
  s->Reset();
  return s;
}

// A quarter circle of radius r from `start`, leaving along +z and turning right (towards +x).
inline Spline* quarter(platform::Engine& engine, float r, Vec3 start = Vec3(0.0f)) {
  auto* o = engine.createObject("Curve");
  auto* s = o->addComponent<Spline>();
  s->Reset();
  const float k = 0.5523f * r;
  s->SetControlPointsPositions({start, start + Vec3(0, 0, k), start + Vec3(r - k, 0, r), start + Vec3(r, 0, r)});
  return s;
}

// A chain of cubic pieces through `points` (3n + 1 of them), at the origin.
inline Spline* chain(platform::Engine& engine, const std::vector<Vec3>& points, const char* name = "Chain") {
  auto* s = engine.createObject(name)->addComponent<Spline>();
  s->Reset();
  while (s->ControlPointCount() < static_cast<int>(points.size())) s->AddCurve();
  s->SetControlPointsPositions(points);
  return s;
}

// Half a circle of radius r from `from` (heading `dir` = +z or -z), turning right, to from + 2r
// across (x grows heading +z, falls heading -z).
inline Spline* halfCircle(platform::Engine& engine, Vec3 from, float r, float dir, const char* name = "Half") {
  const float k = 0.5523f * r;
  const Vec3 across(dir * 2 * r, 0, 0), m = from + Vec3(dir * r, 0, dir * r);
  return chain(engine,
               {from, from + Vec3(0, 0, dir * k), m - Vec3(dir * k, 0, 0), m, m + Vec3(dir * k, 0, 0),
                from + across + Vec3(0, 0, dir * k), from + across},
               name);
}

inline bool finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace splinetest
