/*
 * Collects the distinct splines of the routes, works out how far the longest spline train reaches
 * back, and finds for each trigger the nearest sampled point on those splines and how far into its
 * spline that point lies. From these it reports two kinds of fault: routes whose preceding splines
 * differ while wagons may still stand there, and routes that lack the trigger's spline altogether.
 */
#include "spline_trains/SwitchTriggerRoutesCheck.h"

#include <algorithm>
#include <cstdlib>

#include "spline_trains/SplineBasedLocomotive.h"
#include "spline_trains/LinkedSplineFollower.h"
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
  // Routes may share splines, so duplicates are left out; at equal distance the spline found first
  // wins below.
  std::vector<Spline*> routeSplines;
  for (const Route& r : routes)
    for (const auto& s : r.Splines())
      if (s && std::find(routeSplines.begin(), routeSplines.end(), s.get()) == routeSplines.end())
        routeSplines.push_back(s.get());

  // How far the scene's longest spline train reaches behind its locomotive's centre.
  float tail = 0;
  for (SplineBasedLocomotive* l : engine.findObjectsOfType<SplineBasedLocomotive>(true)) {
    // An offset of 8 with followers of 12 and 10 gives 8 + 12 + 10 = 30, the rear end of the last
    // wagon, not its centre.
    float t = l->followersOffset;
    for (const auto& f : l->linkedFollowers)
      if (f) t += f->followingOffset;
    tail = std::max(tail, t);
  }

  for (SwitchTrigger* trigger : engine.findObjectsOfType<SwitchTrigger>(true)) {
    const platform::Vec3 at = trigger->transform().position();
    Spline* standsOn = nullptr;
    // best starts at reach and the comparison is strict, so a point exactly reach away does not
    // count. into is added up along the points to the nearest one, so it is as fine as the
    // sampling.
    float best = reach, into = 0;
    for (Spline* s : routeSplines) {
      if (s->OrientedPoints().empty()) s->GetTotalDistance(true);
      const auto& pts = s->OrientedPoints();
      float along = 0;
      for (size_t i = 0; i < pts.size(); ++i) {
        if (i > 0) along += glm::length(pts[i].Position() - pts[i - 1].Position());
        const float d = glm::length(pts[i].Position() - at);
        if (d < best) best = d, standsOn = s, into = along;
      }
    }
    if (!standsOn) continue;
    // A train re-routed with wagons still on the spline before the trigger's puts them on the
    // new route's spline before it: where the routes differ there, the wagons jump.
    if (into < tail)
      for (const auto& sw : trigger->RailroadSwitches()) {
        if (!sw) continue;
        Spline* before = nullptr;
        bool differ = false;
        for (int index : sw->_affectedRoutes) {
          // The sign of an entry is dropped: -3 and 3 both name routes[3].
          const long i = std::labs(static_cast<long>(index));
          if (i >= static_cast<long>(routes.size())) continue;
          const auto& list = routes[static_cast<size_t>(i)].Splines();
          const auto k = std::find_if(list.begin(), list.end(), [&](const auto& s) { return s.get() == standsOn; });
          if (k == list.end()) continue;  // the fault below
          // The first spline of a list is taken to follow its last, as on a closed route.
          Spline* b = (k == list.begin() ? list.back() : *(k - 1)).get();
          // Comparing neighbours is enough: if no two successive splines differ, they are all
          // equal.
          if (before && b != before) differ = true;
          before = b;
        }
        if (differ)
          faults.push_back("Switch trigger " + trigger->sceneObject().name() + ": stands " +
                           std::to_string(static_cast<int>(into)) + " m into the spline " + standsOn->sceneObject().name() +
                           ", where a train " + std::to_string(static_cast<int>(tail)) +
                           " m long behind its locomotive still has wagons on splines the routes of switch " +
                           sw->sceneObject().name() + " do not share");
      }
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
