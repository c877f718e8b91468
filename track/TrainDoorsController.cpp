#include "track/TrainDoorsController.h"

namespace Varnock::RailroadSystem {

void TrainDoorsController::describe(platform::TypeBuilder<TrainDoorsController>& t) {
  t.op("UpdateWagonsDoorsControllers", &TrainDoorsController::UpdateWagonsDoorsControllers);
}

}  // namespace Varnock::RailroadSystem

using Varnock::RailroadSystem::TrainDoorsController;
PLATFORM_REGISTER(TrainDoorsController);
