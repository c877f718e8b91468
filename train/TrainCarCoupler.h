#pragma once
// A coupler trigger at one end of a vehicle; a loose wagon's coupler joins the train it touches.
#include "platform/core/Core.h"
#include "train/ITrainCarCoupler.h"
#include "train/Wagon_v3.h"

namespace Varnock::RailroadSystem {

class TrainCarCoupler : public platform::Component, public ITrainCarCoupler {
 public:
  CarCouplerType couplerType = CarCouplerType::FrontCoupler;
  platform::Ref<TrainController_v3> _locomotive;
  platform::Ref<Wagon_v3> _wagon;
  bool _isLocomotive = false;
  bool _isWagon = false;

  TrainController_v3* Locomotive() const { return _locomotive.get(); }
  Wagon_v3* Wagon() const { return _wagon.get(); }
  bool IsBackJoint() const override { return couplerType == CarCouplerType::BackCoupler; }
  bool IsLocomotive() const override { return _isLocomotive; }
  bool IsWagon() const override { return _isWagon; }

  void onCreate() override { findVehicle(); }
  void onEnable() override { findVehicle(); }
  void onTriggerEnter(const platform::TriggerContact& contact) override;
  void onTriggerStay(const platform::TriggerContact& contact) override;

  void ConnectOnCollision(platform::SceneObject* other, bool playSFX);

  static void describe(platform::TypeBuilder<TrainCarCoupler>& t);

 private:
  void findVehicle();
};

}  // namespace Varnock::RailroadSystem
