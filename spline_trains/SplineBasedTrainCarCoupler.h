#pragma once
// A coupler trigger of a spline-following vehicle; a loose wagon's coupler joins the train it touches.
#include "platform/core/Core.h"
#include "train/ITrainCarCoupler.h"
#include "train/Wagon_v3.h"

namespace Varnock::RailroadSystem {

class SplineBasedLocomotive;
class SplineBasedWagon;

class SplineBasedTrainCarCoupler : public platform::Component, public ITrainCarCoupler {
 public:
  CarCouplerType couplerType = CarCouplerType::FrontCoupler;
  platform::Ref<SplineBasedLocomotive> _locomotive;
  platform::Ref<SplineBasedWagon> _wagon;
  bool _isLocomotive = false;
  bool _isWagon = false;

  SplineBasedLocomotive* Locomotive() const { return _locomotive.get(); }
  SplineBasedWagon* Wagon() const { return _wagon.get(); }
  bool IsBackJoint() const override { return couplerType == CarCouplerType::BackCoupler; }
  bool IsLocomotive() const override { return _isLocomotive; }
  bool IsWagon() const override { return _isWagon; }

  void onEnable() override;
  // Every contact counts: spline trains carry no tag on their coupler volumes.
  void onTriggerEnter(const platform::TriggerContact& contact) override { ConnectOnCollision(contact.other, true); }
  void onTriggerStay(const platform::TriggerContact& contact) override { ConnectOnCollision(contact.other, false); }

  void ConnectOnCollision(platform::SceneObject* other, bool playSFX);

  static void describe(platform::TypeBuilder<SplineBasedTrainCarCoupler>& b);
};

}  // namespace Varnock::RailroadSystem
