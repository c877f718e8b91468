/*
 * Keeps a door's open flag and its animators in step: Open and Close set the flag, then push it to
 * the animators.
 */
#include "track/TrainDoor.h"

#include "platform/fx/Animator.h"

namespace Varnock::RailroadSystem {

bool TrainDoor::Open() {
  // Opening an open door returns false, which lets TrainDoorsController skip the sound.
  if (_isOpen) return false;
  _isOpen = true;
  UpdateDoorAnimator(true);
  return true;
}

bool TrainDoor::Close() {
  if (!_isOpen) return false;
  _isOpen = false;
  UpdateDoorAnimator(false);
  return true;
}

void TrainDoor::UpdateDoorAnimator(bool open) {
  for (auto& a : animators)
    if (a) a->setBool("Open", open);
}

void TrainDoor::describe(platform::TypeBuilder<TrainDoor>& t) {
  t.field("_isOpen", &TrainDoor::_isOpen).field("animators", &TrainDoor::animators);
}

}  // namespace Varnock::RailroadSystem

using Varnock::RailroadSystem::TrainDoor;
PLATFORM_REGISTER(TrainDoor);
