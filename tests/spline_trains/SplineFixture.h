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

inline bool finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace splinetest
