#pragma once
// A turntable: a rotating bridge of track that turns, a fixed number of degrees per physics step,
// toward the exit angle the player picked on its control screen, then snaps onto it.
#include <vector>

#include "platform/audio/AudioSource.h"
#include "platform/core/Core.h"

class TurnTable : public platform::Component {
 public:
  float rotationSpeed = 1;  // degrees per physics step, in (0, 1]
  platform::Ref<platform::Transform> pivot;  // the bridge; its local yaw is the turntable's angle
  float target = 0;
  bool rotating = false;
  platform::Ref<platform::Transform> uiPos;  // where its on-screen button floats
  platform::Ref<platform::SceneObject> cemera;
  platform::Ref<platform::audio::AudioSource> sfxLoop;
  platform::Ref<platform::audio::AudioSource> sfxHit;
  std::vector<float> availableRails;  // exit angles, multiples of 15

  // Starts a turn toward `degrees`, brought into 0 <= degrees < 360 so every turn arrives.
  void StartTurn(float degrees);
  // The bridge's local angle about the vertical axis, in 0 … 360.
  float Angle() const;

  void onStart() override;
  void onPhysicsStep() override;

  static void describe(platform::TypeBuilder<TurnTable>& b);

 private:
  float speed();
  void wakeWagons();
  bool firstStep_ = false;
  // The last angle written: a turn down to 0 may pass a little below it, which reads back as 359.
  float written_ = 0;
  bool haveWritten_ = false;
  bool warnedSpeed_ = false;
  float warnedValue_ = 0;
};
