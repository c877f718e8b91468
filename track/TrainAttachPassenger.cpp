/*
 * Makes tagged passengers children of the vehicle, which is this volume's parent object, and
 * detaches them on leaving. With _kinematicWhileMoving set, it also subscribes two listeners per
 * passenger to the vehicle's TrainStationController: onStop turns kinematic off, onLeave turns it
 * on. The two maps, keyed by instance id, remember those listeners so that they can be removed
 * later.
 */
#include "track/TrainAttachPassenger.h"

#include <algorithm>

#include "platform/physics/Components.h"
#include "track/TrainStationController.h"

namespace Varnock::RailroadSystem {

void TrainAttachPassenger::describe(platform::TypeBuilder<TrainAttachPassenger>& b) {
  b.field("_passengerTags", &TrainAttachPassenger::_passengerTags)
      .field("_kinematicWhileMoving", &TrainAttachPassenger::_kinematicWhileMoving);
}
PLATFORM_REGISTER(TrainAttachPassenger);

bool TrainAttachPassenger::IsPassenger(const std::string& tag) const {
  // A null tag list matches nothing, so no object counts as a passenger.
  return _passengerTags && std::find(_passengerTags->begin(), _passengerTags->end(), tag) != _passengerTags->end();
}

// Static, so the station listeners can call it without holding on to this volume. Passengers with
// no Rigidbody are left as they are.
void TrainAttachPassenger::SetPassengerKinematic(platform::SceneObject* passenger, bool kinematic) {
  if (!passenger) return;
  if (auto* body = passenger->getComponent<platform::physics::Rigidbody>()) body->setKinematic(kinematic);
}

void TrainAttachPassenger::SetPassengerParent(platform::SceneObject* passenger) {
  if (!passenger || !IsPassenger(passenger->tag())) return;
  platform::SceneObject* vehicle = sceneObject().parent();
  if (!vehicle) return;
  if (passenger->parent() != vehicle) passenger->transform().setParent(&vehicle->transform(), true);
  if (!_kinematicWhileMoving) return;
  auto* station = vehicle->getComponent<TrainStationController>();
  const int id = passenger->instanceId();
  // Enter and every stay contact come through here, so a passenger already in the map must not
  // subscribe twice. Both maps are filled together, which makes checking one enough.
  if (!station || _onStopRuntimeEvents.count(id)) return;
  // The calls hold the passenger by reference: one destroyed meanwhile is skipped.
  platform::Ref<platform::SceneObject> who(passenger);
  _onStopRuntimeEvents[id] = {platform::Ref<TrainStationController>(station), station->onStop.addListener([who] {
                                if (platform::SceneObject* p = who.get()) SetPassengerKinematic(p, false);
                              })};
  // A passenger that no longer has a parent is not made kinematic when the train leaves.
  _onLeaveRuntimeEvents[id] = {platform::Ref<TrainStationController>(station), station->onLeave.addListener([who] {
                                 if (platform::SceneObject* p = who.get(); p && p->parent()) SetPassengerKinematic(p, true);
                               })};
}

void TrainAttachPassenger::RemovePassengerParent(platform::SceneObject* passenger) {
  if (!passenger || !IsPassenger(passenger->tag())) return;
  // Taken before the detach at the end, which would lose the vehicle whose controller decides
  // whether listeners are looked up.
  platform::SceneObject* parent = passenger->parent();
  if (_kinematicWhileMoving && parent && parent->getComponent<TrainStationController>()) {
    const int id = passenger->instanceId();
    if (auto it = _onStopRuntimeEvents.find(id); it != _onStopRuntimeEvents.end()) {
      if (TrainStationController* s = it->second.station.get()) s->onStop.removeListener(it->second.listener);
      _onStopRuntimeEvents.erase(it);
    }
    if (auto it = _onLeaveRuntimeEvents.find(id); it != _onLeaveRuntimeEvents.end()) {
      if (TrainStationController* s = it->second.station.get()) s->onLeave.removeListener(it->second.listener);
      _onLeaveRuntimeEvents.erase(it);
    }
  }
  passenger->transform().setParent(nullptr, true);
}

void TrainAttachPassenger::onDestroy() {
  // The calls capture nothing of this volume, but they belong to it.
  for (auto& [id, r] : _onStopRuntimeEvents)
    if (TrainStationController* s = r.station.get()) s->onStop.removeListener(r.listener);
  for (auto& [id, r] : _onLeaveRuntimeEvents)
    if (TrainStationController* s = r.station.get()) s->onLeave.removeListener(r.listener);
}

}  // namespace Varnock::RailroadSystem
