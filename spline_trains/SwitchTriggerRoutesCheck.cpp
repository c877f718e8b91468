#include "spline_trains/SwitchTriggerRoutesCheck.h"

#include <algorithm>
#include <cstdlib>

#include "track/RailroadSwitch_v3.h"
#include "track/RouteManager.h"
#include "track/SwitchTrigger.h"

namespace Varnock::RailroadSystem {

using Varnock::Splines::Spline;

std::vector<std::string> CheckSwitchTriggerRoutes(platform::Engine& engine, float reach) {
  std::vector<std::string> faults;
  RouteManager* manager = RouteManager::Instance();
  if (!manager || !manager->Routes()) return faults;
  const auto& routes = *manager->Routes();
  std::vector<Spline*> routeSplines;
  for (const Route& r : routes)
    for (const auto& s : r.Splines())
      if (s && std::find(routeSplines.begin(), routeSplines.end(), s.get()) == routeSplines.end())
        routeSplines.push_back(s.get());

  for (SwitchTrigger* trigger : engine.findObjectsOfType<SwitchTrigger>(true)) {
    const platform::Vec3 at = trigger->transform().position();
    Spline* standsOn = nullptr;
    float best = reach;
    for (Spline* s : routeSplines) {
      if (s->OrientedPoints().empty()) s->GetTotalDistance(true);
      for (const auto& p : s->OrientedPoints()) {
        const float d = glm::length(p.Position() - at);
        if (d < best) best = d, standsOn = s;
      }
    }
    if (!standsOn) continue;
    for (const auto& sw : trigger->RailroadSwitches()) {
      if (!sw) continue;
      for (int index : sw->_affectedRoutes) {
        const long i = std::labs(static_cast<long>(index));
        if (i >= static_cast<long>(routes.size())) continue;  // pruned by the switch itself
        const Route& r = routes[static_cast<size_t>(i)];
        const auto& list = r.Splines();
        if (std::none_of(list.begin(), list.end(), [&](const auto& s) { return s.get() == standsOn; }))
          faults.push_back("Switch trigger " + trigger->sceneObject().name() + ": route " + r.Name() + " of switch " +
                           sw->sceneObject().name() + " does not hold the spline " + standsOn->sceneObject().name() +
                           " the trigger stands on");
      }
    }
  }
  return faults;
}

}  // namespace Varnock::RailroadSystem
