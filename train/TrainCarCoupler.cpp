#include "train/TrainCarCoupler.h"

#include "train/TrainController_v3.h"

namespace Varnock::RailroadSystem {

void TrainCarCoupler::findVehicle() {
  platform::SceneObject* parent = sceneObject().parent();
  _locomotive.reset(parent ? parent->getComponent<TrainController_v3>() : nullptr);
  _wagon.reset(parent ? parent->getComponent<Wagon_v3>() : nullptr);
  _isLocomotive = bool(_locomotive);
  _isWagon = bool(_wagon);
}

void TrainCarCoupler::onTriggerEnter(const platform::TriggerContact& contact) {
  if (contact.other && contact.other->compareTag("Train")) ConnectOnCollision(contact.other, true);
}

void TrainCarCoupler::onTriggerStay(const platform::TriggerContact& contact) {
  if (contact.other && contact.other->compareTag("Train")) ConnectOnCollision(contact.other, false);
}

void TrainCarCoupler::ConnectOnCollision(platform::SceneObject* other, bool playSFX) {
  Wagon_v3* wagon = _wagon.get();
  if (!_isWagon || !wagon || wagon->IsConected() || !other) return;
  if (auto* otherCoupler = other->getComponent<TrainCarCoupler>()) wagon->Connect(this, otherCoupler, playSFX);
}

void TrainCarCoupler::describe(platform::TypeBuilder<TrainCarCoupler>& t) {
  t.field("couplerType", &TrainCarCoupler::couplerType);
}

}  // namespace Varnock::RailroadSystem

using Varnock::RailroadSystem::TrainCarCoupler;
PLATFORM_REGISTER(TrainCarCoupler);
