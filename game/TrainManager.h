#pragma once
// Present in the scenes for content's sake: holds a locomotive reference that nothing sets or reads.
#include "platform/core/Core.h"

namespace Varnock::RailroadSystem {
class TrainController_v3;
}

class TrainManager : public platform::Component {
 public:
  platform::Ref<Varnock::RailroadSystem::TrainController_v3> currentLocomotive;

  static void describe(platform::TypeBuilder<TrainManager>& t);
};
