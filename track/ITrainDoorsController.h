#pragma once
// The door controller of a vehicle, as the locomotive addresses it.
// Placeholder: only the operation the train simulation calls; the doors bring the rest.
namespace Varnock::RailroadSystem {

class ITrainDoorsController {
 public:
  virtual ~ITrainDoorsController() = default;
  virtual void UpdateWagonsDoorsControllers() = 0;
};

}  // namespace Varnock::RailroadSystem
