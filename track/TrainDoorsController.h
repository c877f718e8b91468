#pragma once
// A vehicle's door controller. Placeholder: records the calls it gets and does nothing else.
#include "platform/core/Core.h"
#include "track/ITrainDoorsController.h"

namespace Varnock::RailroadSystem {

class TrainDoorsController : public platform::Component, public ITrainDoorsController {
 public:
  void UpdateWagonsDoorsControllers() override { ++updateWagonsCalls; }

  int updateWagonsCalls = 0;

  static void describe(platform::TypeBuilder<TrainDoorsController>& t);
};

}  // namespace Varnock::RailroadSystem
