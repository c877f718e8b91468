#include "spline_trains/SplineBasedTrainCarCoupler.h"

#include "spline_trains/SplineBasedLocomotive.h"
#include "spline_trains/SplineBasedWagon.h"

namespace Varnock::RailroadSystem {

void SplineBasedTrainCarCoupler::onEnable() {
  platform::SceneObject* parent = sceneObject().parent();
  _locomotive.reset(parent ? parent->getComponent<SplineBasedLocomotive>() : nullptr);
  _wagon.reset(parent ? parent->getComponent<SplineBasedWagon>() : nullptr);
  _isLocomotive = bool(_locomotive);
  _isWagon = bool(_wagon);
}

void SplineBasedTrainCarCoupler::ConnectOnCollision(platform::SceneObject* other, bool playSFX) {
  SplineBasedWagon* wagon = _wagon.get();
  if (!_isWagon || !wagon || wagon->IsConected() || !other) return;
  if (auto* otherCoupler = other->getComponent<SplineBasedTrainCarCoupler>()) wagon->Connect(this, otherCoupler, playSFX);
}

void SplineBasedTrainCarCoupler::describe(platform::TypeBuilder<SplineBasedTrainCarCoupler>& b) {
  b.field("couplerType", &SplineBasedTrainCarCoupler::couplerType);
}

}  // namespace Varnock::RailroadSystem

using Varnock::RailroadSystem::SplineBasedTrainCarCoupler;
PLATFORM_REGISTER(SplineBasedTrainCarCoupler);
