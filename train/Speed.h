#pragma once
// Speed unit conversions; the factors are single-precision, so a round trip need not be exact.
namespace Varnock::RailroadSystem {

class Speed {
 public:
  static float Convert_MPS_To_KPH(float metersPerSecond) { return metersPerSecond * 3.6f; }
  static float Convert_KPH_To_MPS(float kilometersPerHour) { return kilometersPerHour / 3.6f; }
  static float Convert_MPS_To_MPH(float metersPerSecond) { return metersPerSecond * 2.23694f; }
  static float Convert_MPH_To_MPS(float milesPerHour) { return milesPerHour / 2.23694f; }
  static float Convert_KPH_to_MPH(float kilometersPerHour) { return kilometersPerHour * 0.621371f; }
  // The argument is a speed in mph, whatever its name says.
  static float Convert_MPH_to_KPH(float kilometersPerHour) { return kilometersPerHour * 1.60934f; }
};

}  // namespace Varnock::RailroadSystem
