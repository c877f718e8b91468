#pragma once
// Marks the object that holds the scene's camera rigs; it has no state and does nothing.
#include "platform/core/Core.h"

class CameraManager : public platform::Component {
 public:
  static void describe(platform::TypeBuilder<CameraManager>&) {}
};
