#pragma once
// A coupler trigger at one end of a vehicle; a loose wagon's coupler joins the train it touches.
#include "train/CarCoupler.h"

namespace Varnock::RailroadSystem {

class TrainController_v3;

class TrainCarCoupler : public CarCoupler<TrainCarCoupler, TrainController_v3, Wagon_v3> {
 public:
  void onCreate() override;
  void onEnable() override;
  void onTriggerEnter(const platform::TriggerContact& contact) override;
  void onTriggerStay(const platform::TriggerContact& contact) override;

  static void describe(platform::TypeBuilder<TrainCarCoupler>& t) { describeCoupler(t); }
};

}  // namespace Varnock::RailroadSystem
