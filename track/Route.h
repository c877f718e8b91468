#pragma once
// A named, ordered list of track splines that spline-following trains run along.
// Placeholder: holds what the locomotive's route placement reads; routes themselves come with the switches.
#include <string>
#include <vector>

#include "platform/core/Core.h"
#include "world/Spline.h"

namespace Varnock::RailroadSystem {

struct Route {
  std::string _name;
  std::vector<platform::Ref<Varnock::Splines::Spline>> _splines;

  const std::string& Name() const { return _name; }
  std::vector<platform::Ref<Varnock::Splines::Spline>>& Splines() { return _splines; }
  const std::vector<platform::Ref<Varnock::Splines::Spline>>& Splines() const { return _splines; }
};

}  // namespace Varnock::RailroadSystem
