#pragma once
// What every kind of coupler shares: which end of its vehicle it is, the locomotive or wagon it
// sits under (its parent object), and a loose wagon joining the coupler it touches.
#include "platform/core/Core.h"
#include "train/ITrainCarCoupler.h"
#include "train/Wagon_v3.h"

namespace Varnock::RailroadSystem {

// Self is the coupler class itself: a wagon joins only a coupler of its own kind.
template <class Self, class LocomotiveType, class WagonType>
class CarCoupler : public platform::Component, public ITrainCarCoupler {
 public:
  CarCouplerType couplerType = CarCouplerType::FrontCoupler;
  platform::Ref<LocomotiveType> _locomotive;
  platform::Ref<WagonType> _wagon;
  bool _isLocomotive = false;
  bool _isWagon = false;

  LocomotiveType* Locomotive() const { return _locomotive.get(); }
  WagonType* Wagon() const { return _wagon.get(); }
  bool IsBackJoint() const override { return couplerType == CarCouplerType::BackCoupler; }
  bool IsLocomotive() const override { return _isLocomotive; }
  bool IsWagon() const override { return _isWagon; }

  void ConnectOnCollision(platform::SceneObject* other, bool playSFX) {
    WagonType* wagon = _wagon.get();
    if (!_isWagon || !wagon || wagon->IsConected() || !other) return;
    if (auto* otherCoupler = other->getComponent<Self>()) wagon->Connect(static_cast<Self*>(this), otherCoupler, playSFX);
  }

  template <class B> static void describeCoupler(B& b) { b.field("couplerType", &CarCoupler::couplerType); }

 protected:
  void findVehicle() {
    platform::SceneObject* parent = sceneObject().parent();
    _locomotive.reset(parent ? parent->getComponent<LocomotiveType>() : nullptr);
    _wagon.reset(parent ? parent->getComponent<WagonType>() : nullptr);
    _isLocomotive = bool(_locomotive);
    _isWagon = bool(_wagon);
  }
};

}  // namespace Varnock::RailroadSystem
