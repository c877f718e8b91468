/*
 * Throws a track switch either by flipping rail collider objects or by handing a spline-following
 * locomotive another route through the route manager. Both SwitchRails and SplineBasedSwitchRails
 * do their work first, then flip Activated, then fire _onSwitch, so the activate or deactivate
 * listeners run before the switch listeners. SwitchRailsByIndex stands apart: it sets the
 * colliders and fires _onSwitch but leaves Activated as it was.
 */
#include "track/RailroadSwitch_v3.h"

#include <algorithm>

#include "track/RouteManager.h"
#include "train/ILocomotive.h"
#include "train/IRailwayVehicle.h"

namespace Varnock::RailroadSystem {

void RailroadSwitch_v3::describe(platform::TypeBuilder<RailroadSwitch_v3>& b) {
  b.field("canSwitch", &RailroadSwitch_v3::canSwitch)
      .field("Activated", &RailroadSwitch_v3::Activated)
      .field("_railsColliders", &RailroadSwitch_v3::_railsColliders)
      .field("_railsSplines", &RailroadSwitch_v3::_railsSplines)
      .field("_affectedRoutes", &RailroadSwitch_v3::_affectedRoutes)
      .field("_onActivate", &RailroadSwitch_v3::_onActivate)
      .field("_onDeactivate", &RailroadSwitch_v3::_onDeactivate)
      .field("_onSwitch", &RailroadSwitch_v3::_onSwitch);
  b.op("SwitchRails", &RailroadSwitch_v3::SwitchRails)
      .op("SwitchRailsIfCan", &RailroadSwitch_v3::SwitchRailsIfCan)
      .op("SwitchRailsTo", &RailroadSwitch_v3::SwitchRailsTo)
      .op("UpdateActivationStatus", &RailroadSwitch_v3::UpdateActivationStatus);
}
PLATFORM_REGISTER(RailroadSwitch_v3);

void RailroadSwitch_v3::onCreate() {
  // Listeners show the starting position; the collider objects are already laid out for it.
  if (Activated) _onActivate.fire();
  else _onDeactivate.fire();
}

void RailroadSwitch_v3::SwitchRails() {
  // Each object flips from its own state, so the branches swap only if they start opposite: first
  // on and second off becomes first off and second on.
  for (auto& o : _railsColliders)
    if (o) o->setActive(!o->activeInHierarchy());
  UpdateActivationStatus();
  _onSwitch.fire();
}

void RailroadSwitch_v3::SwitchRailsIfCan() {
  if (canSwitch) SwitchRails();
}

void RailroadSwitch_v3::SwitchRailsTo(bool active) {
  // Asking for the position already held changes nothing and fires no events.
  if (Activated != active) SwitchRails();
}

void RailroadSwitch_v3::SwitchRailsByIndex(const std::vector<int>& indexes, bool activation) {
  for (size_t i = 0; i < _railsColliders.size(); ++i) {
    // Listed objects get `activation` and the rest get its opposite. With three colliders and
    // indexes {0}, true leaves only the first on, and false leaves only the first off.
    const bool listed = std::find(indexes.begin(), indexes.end(), static_cast<int>(i)) != indexes.end();
    if (auto* o = _railsColliders[i].get()) o->setActive(listed == activation);
  }
  _onSwitch.fire();
}

bool RailroadSwitch_v3::IsSplineBased(ILocomotive* locomotive) {
  auto* vehicle = dynamic_cast<IRailwayVehicle*>(locomotive);
  return vehicle && vehicle->TrainType() == TrainType::SplineBased;
}

void RailroadSwitch_v3::SplineBasedSwitchRails(ILocomotive* locomotive, int leftRouteIndex, int rightRouteIndex) {
  if (!IsSplineBased(locomotive)) return;
  if (!ValidateAffectedRoutes()) return;
  const int count = static_cast<int>(_affectedRoutes.size());
  // Negative indexes are as far out of the list as those past its end.
  if (leftRouteIndex < 0 || rightRouteIndex < 0 || leftRouteIndex >= count || rightRouteIndex >= count) return;
  // Activated still holds the position before the throw here. With _affectedRoutes {3, 5}, left 0
  // and right 1, an activated switch applies route 3 and ends up deactivated.
  const int route = Activated ? _affectedRoutes[leftRouteIndex] : _affectedRoutes[rightRouteIndex];
  // The manager cannot be null here, because ValidateAffectedRoutes returns false without one.
  RouteManager::Instance()->ApplyRoute(locomotive, route, false);
  UpdateActivationStatus();
  _onSwitch.fire();
}

void RailroadSwitch_v3::UpdateActivationStatus() {
  Activated = !Activated;
  if (Activated) _onActivate.fire();
  else _onDeactivate.fire();
}

bool RailroadSwitch_v3::ValidateAffectedRoutes() {
  RouteManager* manager = RouteManager::Instance();
  if (!manager || _affectedRoutes.empty()) return false;
  if (!manager->Routes()) {
    // Without a route list no index can be valid. The result is still true, and the range check in
    // SplineBasedSwitchRails then turns away the empty list.
    _affectedRoutes.clear();
    return true;
  }
  const int last = manager->RouteCount() - 1;
  // Walking from the end keeps an erase from shifting entries not yet checked. With four routes,
  // {1, 4, 3} becomes {1, 3}.
  for (int i = static_cast<int>(_affectedRoutes.size()) - 1; i >= 0; --i)
    if (_affectedRoutes[i] > last) _affectedRoutes.erase(_affectedRoutes.begin() + i);
  return true;
}

}  // namespace Varnock::RailroadSystem
