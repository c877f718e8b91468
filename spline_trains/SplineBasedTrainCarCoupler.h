#pragma once
// A coupler trigger of a spline-following vehicle; a loose wagon's coupler joins the train it touches.
#include "train/CarCoupler.h"

namespace Varnock::RailroadSystem {

class SplineBasedLocomotive;
class SplineBasedWagon;

class SplineBasedTrainCarCoupler : public CarCoupler<SplineBasedTrainCarCoupler, SplineBasedLocomotive, SplineBasedWagon> {
 public:
  void onEnable() override;
  // Every contact counts: spline trains carry no tag on their coupler volumes.
  void onTriggerEnter(const platform::TriggerContact& contact) override;
  void onTriggerStay(const platform::TriggerContact& contact) override;

  static void describe(platform::TypeBuilder<SplineBasedTrainCarCoupler>& b) { describeCoupler(b); }
};

}  // namespace Varnock::RailroadSystem
