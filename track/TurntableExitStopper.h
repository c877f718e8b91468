#pragma once
// Keeps a train from running into a turntable's pit: a stopper box (at the pit end of an exit
// track, or at one end of the bridge) is active unless the bridge stands still lined up with an
// exit it lets trains through to.
#include <vector>

#include "platform/core/Core.h"

class TurnTable;

class TurntableExitStopper : public platform::Component {
 public:
  platform::Ref<TurnTable> turntable;
  // Bridge angles (its +z end toward an exit) at which trains may pass.
  std::vector<float> exitAngles;
  // An exit's stopper lets trains through to either end of the bridge; a bridge end's, only to
  // the exit that end faces.
  bool eitherEnd = true;
  platform::Ref<platform::SceneObject> stopper;

  // Whether the bridge is still and lines up with one of the exit angles.
  bool Aligned() const;

  void onPhysicsStep() override;

  static void describe(platform::TypeBuilder<TurntableExitStopper>& b);
};
