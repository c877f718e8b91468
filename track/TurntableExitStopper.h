#pragma once
// Keeps a train from running into a turntable's pit: the stopper box at the end of one exit track
// is active unless the bridge stands still facing that exit with either of its ends.
#include "platform/core/Core.h"

class TurnTable;

class TurntableExitStopper : public platform::Component {
 public:
  platform::Ref<TurnTable> turntable;
  float exitAngle = 0;  // the bridge's angle that points its +z end at this exit
  platform::Ref<platform::SceneObject> stopper;  // the exit's stopper box

  // Whether the bridge is still and lines up with this exit.
  bool Aligned() const;

  void onPhysicsStep() override;

  static void describe(platform::TypeBuilder<TurntableExitStopper>& b);
};
