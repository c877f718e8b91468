#pragma once
// Puts copies of stored objects (inactive holders in the scene) into play when the scene starts,
// each at its holder's pose: a scene's own trains come after the objects before them, so they draw
// nothing from the run's random numbers before the free-build train has been assembled.
#include <vector>

#include "platform/core/Core.h"

class SpawnOnStart : public platform::Component {
 public:
  std::vector<platform::Template> originals;

  void onStart() override;

  static void describe(platform::TypeBuilder<SpawnOnStart>& b);
};
