#pragma once
// Constants the train simulation shares.
namespace Varnock::RailroadSystem {

class GeneralSettings {
 public:
  // Angular drag of an unbraked physical wheel.
  static constexpr float IdleDrag = 1.0f;
  // Radians per second.
  static constexpr float WheelsMaxAngularVelocity = 50.0f;
  // Extra downward acceleration, m/s², added to every vehicle body each physics step.
  static constexpr float DownForceFactor = 10.0f;
  static constexpr float MinSpeed = 0.0f;
  static constexpr float MaxSpeedKph = 150.0f;
  static constexpr float MaxSpeedMph = 65.0f;
};

}  // namespace Varnock::RailroadSystem
