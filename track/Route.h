#pragma once
// A named, ordered list of track splines that spline-following trains run along, with the
// evenly spaced points the route manager samples from it.
#include <string>
#include <vector>

#include "platform/core/Core.h"
#include "world/OrientedPoint.h"
#include "world/Spline.h"

namespace Varnock::RailroadSystem {

struct Route {
  using SplineRef = platform::Ref<Varnock::Splines::Spline>;

  std::string _name;
  std::vector<SplineRef> _splines;  // in travel order; an empty list stands for "none yet"
  // One array of oriented points per spline; rebuilt at run time, never stored with the scene.
  std::vector<std::vector<Varnock::Splines::OrientedPoint>> _normalizedRoute;

  Route() = default;
  explicit Route(std::string name) : _name(std::move(name)) {}

  const std::string& Name() const { return _name; }
  void Name(std::string v) { _name = std::move(v); }
  std::vector<SplineRef>& Splines() { return _splines; }
  const std::vector<SplineRef>& Splines() const { return _splines; }
  void Splines(std::vector<SplineRef> v) { _splines = std::move(v); }
  std::vector<std::vector<Varnock::Splines::OrientedPoint>>& NormalizedRoute() { return _normalizedRoute; }
  const std::vector<std::vector<Varnock::Splines::OrientedPoint>>& NormalizedRoute() const { return _normalizedRoute; }
  void NormalizedRoute(std::vector<std::vector<Varnock::Splines::OrientedPoint>> v) { _normalizedRoute = std::move(v); }
  bool IsValid() const { return !_splines.empty(); }
  int Length() const { return static_cast<int>(_splines.size()); }

  template <class B> static void describe(B& b) { b.field("_name", &Route::_name).field("_splines", &Route::_splines); }
};

}  // namespace Varnock::RailroadSystem
