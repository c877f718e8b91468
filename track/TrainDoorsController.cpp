/*
 * Opens and closes the cabin and passenger doors of one vehicle and passes passenger-door commands
 * on to the controllers of its coupled wagons. UpdateWagonsDoorsControllers builds that wagon list
 * from the locomotive, so it has to run again when the coupling changes. The stored station
 * direction picks the sides to open and must be set before the doors are opened; an open flag per
 * side guards against repeated commands.
 */
#include "track/TrainDoorsController.h"

#include "platform/audio/AudioSource.h"
#include "train/ILocomotive.h"

namespace Varnock::RailroadSystem {

using D = Varnock::RailroadSystem::StationDoorDirection;

void TrainDoorsController::PlayDoorSFX(platform::audio::AudioSource* sfx) {
  if (sfx) sfx->play();
}

// A null door counts as unchanged, so the overloads below neither fail nor play a sound for it.
bool TrainDoorsController::OpenDoor(TrainDoor* door) { return door && door->Open(); }
bool TrainDoorsController::CloseDoor(TrainDoor* door) { return door && door->Close(); }

// The sound plays only for a door that actually changed; opening an open door is silent.
bool TrainDoorsController::OpenDoor(TrainDoor* door, platform::audio::AudioSource* sfx) {
  if (!OpenDoor(door)) return false;
  PlayDoorSFX(sfx);
  return true;
}

bool TrainDoorsController::CloseDoor(TrainDoor* door, platform::audio::AudioSource* sfx) {
  if (!CloseDoor(door)) return false;
  PlayDoorSFX(sfx);
  return true;
}

bool TrainDoorsController::OpenDoor(const std::vector<Door>& doors, platform::audio::AudioSource* sfx) {
  bool changed = false;
  for (const Door& d : doors) changed = OpenDoor(d.get());
  if (changed) PlayDoorSFX(sfx);
  return changed;
}

bool TrainDoorsController::CloseDoor(const std::vector<Door>& doors, platform::audio::AudioSource* sfx) {
  bool changed = false;
  for (const Door& d : doors) changed = CloseDoor(d.get());
  if (changed) PlayDoorSFX(sfx);
  return changed;
}

// The reference is kept as a Component, so the interface is recovered by a cross cast, which
// yields null when no locomotive is held.
ILocomotive* TrainDoorsController::Locomotive() const { return dynamic_cast<ILocomotive*>(_locomotive.get()); }

void TrainDoorsController::onStart() {
  _locomotive.reset(dynamic_cast<platform::Component*>(getComponent<ILocomotive>()));
  UpdateWagonsDoorsControllers();
}

// Rebuilds the list from the locomotive's current wagons, so uncoupled ones drop out and repeated
// calls do not pile up entries. On a vehicle without an ILocomotive it returns before the clear
// and leaves the list as it was. Wagons lacking a TrainDoorsController are left out.
void TrainDoorsController::UpdateWagonsDoorsControllers() {
  // Wagons may couple before this controller has started.
  if (!_locomotive) _locomotive.reset(dynamic_cast<platform::Component*>(getComponent<ILocomotive>()));
  ILocomotive* loco = Locomotive();
  if (!loco) return;
  _wagonsDoorsControllers.clear();
  for (platform::SceneObject* wagon : loco->ConnectedWagons())
    if (wagon)
      if (auto* doors = wagon->getComponent<TrainDoorsController>()) _wagonsDoorsControllers.emplace_back(doors);
}

// Passed down the list because each controller picks its sides from its own copy when it opens.
void TrainDoorsController::StationDoorDirection(D v) {
  _stationDoorDirection = v;
  for (auto& w : _wagonsDoorsControllers)
    if (w && w.get() != this) w->StationDoorDirection(v);
}

// The flag rises only when the door reports a change; with no door assigned OpenDoor returns
// false, the flag stays false and a later call tries again.
void TrainDoorsController::OpenCabinDoorLeft() {
  if (!_cabinLeftDoorOpen) _cabinLeftDoorOpen = OpenDoor(cabinDoorLeft.get(), openCabinDoorSFX.get());
}

void TrainDoorsController::OpenCabinDoorRight() {
  if (!_cabinRightDoorOpen) _cabinRightDoorOpen = OpenDoor(cabinDoorRight.get(), openCabinDoorSFX.get());
}

// The result is inverted: a close that works returns true and clears the flag, while one that
// changes nothing returns false and leaves it set, so the next call tries again.
void TrainDoorsController::CloseCabinDoorLeft() {
  if (_cabinLeftDoorOpen) _cabinLeftDoorOpen = !CloseDoor(cabinDoorLeft.get(), closeCabinDoorSFX.get());
}

void TrainDoorsController::CloseCabinDoorRight() {
  if (_cabinRightDoorOpen) _cabinRightDoorOpen = !CloseDoor(cabinDoorRight.get(), closeCabinDoorSFX.get());
}

// Left opens the left side, Right the right, BothSides both; any other value opens nothing. A side
// whose flag is already set is skipped, so its sound does not repeat.
void TrainDoorsController::openOwnPassengerDoors() {
  if ((_stationDoorDirection == D::Left || _stationDoorDirection == D::BothSides) && !_passengerLeftDoorOpen)
    _passengerLeftDoorOpen = OpenDoor(passengerDoorsLeft, openPassengerDoorSFX.get());
  if ((_stationDoorDirection == D::Right || _stationDoorDirection == D::BothSides) && !_passengerRightDoorOpen)
    _passengerRightDoorOpen = OpenDoor(passengerDoorsRight, openPassengerDoorSFX.get());
}

void TrainDoorsController::OpenPassengersDoors() {
  openOwnPassengerDoors();
  for (auto& w : _wagonsDoorsControllers) {
    TrainDoorsController* wagon = w.get();
    // Entries may have been destroyed since the list was built. Skipping this controller keeps the
    // call from recursing into itself without end.
    if (!wagon || wagon == this) continue;
    wagon->OpenPassengersDoors();
    _passengerLeftDoorOpen = wagon->_passengerLeftDoorOpen;
    _passengerRightDoorOpen = wagon->_passengerRightDoorOpen;
  }
}

void TrainDoorsController::OpenPassengersDoors(D direction) {
  _stationDoorDirection = direction;
  OpenPassengersDoors();
}

void TrainDoorsController::ClosePassengersDoors() {
  if (_passengerLeftDoorOpen) _passengerLeftDoorOpen = !CloseDoor(passengerDoorsLeft, closePassengerDoorSFX.get());
  if (_passengerRightDoorOpen) _passengerRightDoorOpen = !CloseDoor(passengerDoorsRight, closePassengerDoorSFX.get());
  for (auto& w : _wagonsDoorsControllers) {
    TrainDoorsController* wagon = w.get();
    if (!wagon || wagon == this) continue;
    wagon->ClosePassengersDoors();
    _passengerLeftDoorOpen = wagon->_passengerLeftDoorOpen;
    _passengerRightDoorOpen = wagon->_passengerRightDoorOpen;
  }
}

// Closes one side here and in the listed wagons; the right-hand doors and flags are untouched.
void TrainDoorsController::ClosePassengersLeftDoors() {
  if (_passengerLeftDoorOpen) _passengerLeftDoorOpen = !CloseDoor(passengerDoorsLeft, closePassengerDoorSFX.get());
  for (auto& w : _wagonsDoorsControllers) {
    TrainDoorsController* wagon = w.get();
    if (!wagon || wagon == this) continue;
    wagon->ClosePassengersLeftDoors();
    _passengerLeftDoorOpen = wagon->_passengerLeftDoorOpen;
  }
}

void TrainDoorsController::ClosePassengersRightDoors() {
  if (_passengerRightDoorOpen) _passengerRightDoorOpen = !CloseDoor(passengerDoorsRight, closePassengerDoorSFX.get());
  for (auto& w : _wagonsDoorsControllers) {
    TrainDoorsController* wagon = w.get();
    if (!wagon || wagon == this) continue;
    wagon->ClosePassengersRightDoors();
    _passengerRightDoorOpen = wagon->_passengerRightDoorOpen;
  }
}

// Each controller plays its own warning source, so the listed wagons sound it as well; no door or
// flag changes.
void TrainDoorsController::CloseDoorWarning() {
  PlayDoorSFX(closeDoorsWarningSFX.get());
  for (auto& w : _wagonsDoorsControllers)
    if (w && w.get() != this) w->CloseDoorWarning();
}

void TrainDoorsController::describe(platform::TypeBuilder<TrainDoorsController>& t) {
  t.field("_stationDoorDirection", &TrainDoorsController::_stationDoorDirection)
      .field("openCabinDoorSFX", &TrainDoorsController::openCabinDoorSFX)
      .field("closeCabinDoorSFX", &TrainDoorsController::closeCabinDoorSFX)
      .field("openPassengerDoorSFX", &TrainDoorsController::openPassengerDoorSFX)
      .field("closePassengerDoorSFX", &TrainDoorsController::closePassengerDoorSFX)
      .field("closeDoorsWarningSFX", &TrainDoorsController::closeDoorsWarningSFX)
      .field("cabinDoorLeft", &TrainDoorsController::cabinDoorLeft)
      .field("cabinDoorRight", &TrainDoorsController::cabinDoorRight)
      .field("passengerDoorsLeft", &TrainDoorsController::passengerDoorsLeft)
      .field("passengerDoorsRight", &TrainDoorsController::passengerDoorsRight);
  using T = TrainDoorsController;
  t.op("UpdateWagonsDoorsControllers", &T::UpdateWagonsDoorsControllers);
  t.op("OpenCabinDoorLeft", &T::OpenCabinDoorLeft);
  t.op("OpenCabinDoorRight", &T::OpenCabinDoorRight);
  t.op("CloseCabinDoorLeft", &T::CloseCabinDoorLeft);
  t.op("CloseCabinDoorRight", &T::CloseCabinDoorRight);
  // The name is overloaded, so the cast selects the version without arguments, which uses the
  // direction stored earlier.
  t.op("OpenPassengersDoors", static_cast<void (T::*)()>(&T::OpenPassengersDoors));
  t.op("ClosePassengersDoors", &T::ClosePassengersDoors);
  t.op("ClosePassengersLeftDoors", &T::ClosePassengersLeftDoors);
  t.op("ClosePassengersRightDoors", &T::ClosePassengersRightDoors);
  t.op("CloseDoorWarning", &T::CloseDoorWarning);
}

}  // namespace Varnock::RailroadSystem

using Varnock::RailroadSystem::TrainDoorsController;
PLATFORM_REGISTER(TrainDoorsController);
