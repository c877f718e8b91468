#pragma once
// Names of the animation parameters that bells and doors use.
namespace Varnock::RailroadSystem {

class AnimationParameters {
 public:
  static constexpr const char* Open = "Open";
  static constexpr const char* BellPlaying = "BellPlaying";
};

}  // namespace Varnock::RailroadSystem
