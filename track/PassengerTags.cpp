/*
 * Looks up the locomotive on its own object at start, then pushes the tags and the kinematic
 * setting to that object and to the wagons connected at that moment. For wagons coupled later,
 * UpdateWagonsPassengerTags has to run again.
 */
#include "track/PassengerTags.h"

#include "track/TrainAttachPassenger.h"
#include "train/ILocomotive.h"

namespace Varnock::RailroadSystem {

void PassengerTags::describe(platform::TypeBuilder<PassengerTags>& b) {
  b.field("kinematicWhileMoving", &PassengerTags::kinematicWhileMoving).field("passengerTags", &PassengerTags::passengerTags);
  b.op("UpdateWagonsPassengerTags", &PassengerTags::UpdateWagonsPassengerTags);
}
PLATFORM_REGISTER(PassengerTags);

void PassengerTags::onStart() {
  // The cast across from interface to component lets a Ref hold the locomotive;
  // UpdateWagonsPassengerTags casts it back before asking for the wagons.
  _locomotive.reset(dynamic_cast<platform::Component*>(getComponent<ILocomotive>()));
  UpdateWagonsPassengerTags();
}

void PassengerTags::UpdateWagonsPassengerTags() {
  SetPassengerTags(&sceneObject());
  if (auto* loco = dynamic_cast<ILocomotive*>(_locomotive.get()))
    for (platform::SceneObject* wagon : loco->ConnectedWagons()) SetPassengerTags(wagon);
}

void PassengerTags::SetPassengerTags(platform::SceneObject* wagon) {
  if (!wagon) return;
  if (auto* volume = wagon->getComponentInChildren<TrainAttachPassenger>()) {
    volume->PassengerTags(passengerTags);
    volume->KinematicWhileMoving(kinematicWhileMoving);
  }
}

}  // namespace Varnock::RailroadSystem
