#pragma once
// The keyboard key map of a locomotive: a content asset shared by any number of locomotives.
#include <vector>

#include "platform/core/Core.h"
#include "platform/input/Key.h"

namespace Varnock::RailroadSystem {

class TrainInputSettings : public platform::DataAsset {
 public:
  using KeyCode = platform::input::KeyCode;
  KeyCode toggleEngine = 101;   // E
  KeyCode forward = 119;        // W
  KeyCode reverse = 115;        // S
  KeyCode increaseSpeed = 280;  // Page Up
  KeyCode decreaseSpeed = 281;  // Page Down
  float speedIncreaseAmount = 5.0f;
  KeyCode brakes = 32;                  // Space
  KeyCode toggleEmergencyBrakes = 306;  // Left Control
  KeyCode lights = 108;                 // L
  KeyCode internalLights = 105;         // I
  KeyCode honk = 104;                   // H
  KeyCode bell = 98;                    // B
  KeyCode cabinLeftDoor = 49;           // 1
  KeyCode cabinRightDoor = 50;          // 2
  KeyCode passengerLeftDoor = 51;       // 3
  KeyCode passengerRightDoor = 52;      // 4
  std::vector<KeyCode> customEventTriggers;

  static void describe(platform::TypeBuilder<TrainInputSettings>& t);
};

}  // namespace Varnock::RailroadSystem
