#pragma once
// The ears of the scene, put on the live camera; the last one enabled is the one that hears.
#include "platform/core/Component.h"
#include "platform/core/Registry.h"

namespace platform::audio {

class AudioListener final : public Component {
 public:
  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;
};

}  // namespace platform::audio
