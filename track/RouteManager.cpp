/*
 * Claims the static instance on creation, samples its routes when enabled, and assigns them to
 * locomotives by index. onCreate has to run before onEnable, since that is where a second manager
 * marks itself as one that must not sample. Splines added or changed afterwards reach the sampled
 * points only through another NormalizeRoutes call.
 */
#include "track/RouteManager.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "train/ILocomotive.h"

namespace Varnock::RailroadSystem {

platform::Ref<RouteManager> RouteManager::_instance;

void RouteManager::describe(platform::TypeBuilder<RouteManager>& b) {
  b.field("_positionAlongRails", &RouteManager::_positionAlongRails).field("_routes", &RouteManager::_routes);
  b.op("NormalizeRoutes", &RouteManager::NormalizeRoutes)
      .op("CreateRoute", &RouteManager::CreateRoute)
      .op("DeleteRoute", &RouteManager::DeleteRoute);
}
PLATFORM_REGISTER(RouteManager);

void RouteManager::onCreate() {
  if (_instance && _instance.get() != this) {
    // The object may outlive this call until the end of the frame, so the flag keeps onEnable from
    // sampling in the meantime.
    removing_ = true;
    // The engine defers this to the end of the frame while playing and does it at once otherwise.
    platform::Engine::current().destroy(&sceneObject());
    return;
  }
  _instance.reset(this);
}

void RouteManager::onEnable() {
  if (!removing_) NormalizeRoutes();
}

void RouteManager::NormalizeRoutes() {
  if (!_routes) return;
  for (Route& route : *_routes) {
    if (!route.IsValid()) continue;
    // One empty array per spline is laid out first, so a spline skipped below keeps its slot and
    // the indexes still match _splines.
    route._normalizedRoute.assign(route._splines.size(), {});
    for (size_t j = 0; j < route._splines.size(); ++j) {
      Varnock::Splines::Spline* spline = route._splines[j].get();
      if (!spline) continue;
      const float d = spline->GetTotalDistance(true);
      // The negated comparison also catches NaN, which a plain d <= 0 would let through.
      if (!(d > 0.0f) || !std::isfinite(d)) {
        platform::log::warning(route._name + ": spline " + std::to_string(j) + " has no length to sample.");
        continue;
      }
      // A whole number of equal segments end to end; a spline shorter than one unit is one segment.
      const float segments = std::max(1.0f, std::floor(d));
      // A length of 12.7 gives 12 segments of about 1.06 each, and a length of 0.4 gives one
      // segment of 0.4.
      route._normalizedRoute[j] = spline->CalculateOrientedPoints(d / segments, false, 10.0f);
    }
  }
}

void RouteManager::CreateRoute() {
  if (!_routes) _routes.emplace();
  _routes->emplace_back("Route " + std::to_string(_routes->size() + 1));
}

void RouteManager::DeleteRoute(int routeIndex) {
  if (!_routes || routeIndex < 0 || routeIndex >= RouteCount()) return;
  // Later routes move down by one, so an index kept elsewhere then names the route that followed.
  _routes->erase(_routes->begin() + routeIndex);
}

bool RouteManager::ApplyRoute(ILocomotive* locomotive, int routeIndex, bool applyCustomPositionAlongRails) {
  // The sign is dropped, so -2 selects the same route as 2.
  const long i = std::labs(static_cast<long>(routeIndex));
  if (!_routes || i >= RouteCount()) return false;
  if (!locomotive) return false;
  locomotive->AssignRoute(&(*_routes)[static_cast<size_t>(i)], applyCustomPositionAlongRails ? _positionAlongRails : 0.5f);
  return true;
}

}  // namespace Varnock::RailroadSystem
