#pragma once
// The engine service of the advertising layer: finishes due loads at the end of each frame, so
// every callback runs on the main thread between frames, and keeps game keys away while an
// interstitial covers the screen.
#include "platform/core/Engine.h"

namespace platform::ads {

class AdsSystem final : public System {
 public:
  AdsSystem();
  ~AdsSystem() override;
  static AdsSystem* current();
  void endFrame() override;
  void sceneUnloading() override;
};

}  // namespace platform::ads
