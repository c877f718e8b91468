#pragma once
// The driver's eye in a locomotive's cab: where the cab camera sits and how far the head turns.
// Its object's pose is the eye looking ahead.
#include "platform/core/Core.h"

class CabSeat : public platform::Component {
 public:
  float minYaw = -110, maxYaw = 110;   // degrees, right positive
  float minPitch = -30, maxPitch = 45; // degrees, down positive
  float restPitch = 8;                 // where the eye rests: a little down, at the desk and the line

  static void describe(platform::TypeBuilder<CabSeat>& b);
};
