#include "track/TrainDoorsController.h"

#include "platform/audio/AudioSource.h"

namespace Varnock::RailroadSystem {

void TrainDoorsController::PlayDoorSFX(platform::audio::AudioSource* sfx) {
  if (sfx) sfx->play();
}

bool TrainDoorsController::OpenDoor(TrainDoor* door, platform::audio::AudioSource* sfx) {
  if (!door || !door->Open()) return false;
  PlayDoorSFX(sfx);
  return true;
}

bool TrainDoorsController::CloseDoor(TrainDoor* door, platform::audio::AudioSource* sfx) {
  if (!door || !door->Close()) return false;
  PlayDoorSFX(sfx);
  return true;
}

bool TrainDoorsController::OpenDoors(const std::vector<Door>& doors, platform::audio::AudioSource* sfx) {
  bool changed = false;
  for (const Door& d : doors) changed = d && d->Open();
  if (changed) PlayDoorSFX(sfx);
  return changed;
}

bool TrainDoorsController::CloseDoors(const std::vector<Door>& doors, platform::audio::AudioSource* sfx) {
  bool changed = false;
  for (const Door& d : doors) changed = d && d->Close();
  if (changed) PlayDoorSFX(sfx);
  return changed;
}

void TrainDoorsController::OpenCabinDoorLeft() {
  if (!_cabinLeftDoorOpen) _cabinLeftDoorOpen = OpenDoor(cabinDoorLeft.get(), openCabinDoorSFX.get());
}

void TrainDoorsController::OpenCabinDoorRight() {
  if (!_cabinRightDoorOpen) _cabinRightDoorOpen = OpenDoor(cabinDoorRight.get(), openCabinDoorSFX.get());
}

void TrainDoorsController::CloseCabinDoorLeft() {
  if (_cabinLeftDoorOpen) _cabinLeftDoorOpen = !CloseDoor(cabinDoorLeft.get(), closeCabinDoorSFX.get());
}

void TrainDoorsController::CloseCabinDoorRight() {
  if (_cabinRightDoorOpen) _cabinRightDoorOpen = !CloseDoor(cabinDoorRight.get(), closeCabinDoorSFX.get());
}

void TrainDoorsController::OpenPassengersDoors() {
  using D = Varnock::RailroadSystem::StationDoorDirection;
  if ((_stationDoorDirection == D::Left || _stationDoorDirection == D::BothSides) && !_passengerLeftDoorOpen)
    _passengerLeftDoorOpen = OpenDoors(passengerDoorsLeft, openPassengerDoorSFX.get());
  if ((_stationDoorDirection == D::Right || _stationDoorDirection == D::BothSides) && !_passengerRightDoorOpen)
    _passengerRightDoorOpen = OpenDoors(passengerDoorsRight, openPassengerDoorSFX.get());
}

void TrainDoorsController::ClosePassengersLeftDoors() {
  if (_passengerLeftDoorOpen) _passengerLeftDoorOpen = !CloseDoors(passengerDoorsLeft, closePassengerDoorSFX.get());
}

void TrainDoorsController::ClosePassengersRightDoors() {
  if (_passengerRightDoorOpen)
    _passengerRightDoorOpen = !CloseDoors(passengerDoorsRight, closePassengerDoorSFX.get());
}

void TrainDoorsController::describe(platform::TypeBuilder<TrainDoorsController>& t) {
  t.field("_stationDoorDirection", &TrainDoorsController::_stationDoorDirection)
      .field("openCabinDoorSFX", &TrainDoorsController::openCabinDoorSFX)
      .field("closeCabinDoorSFX", &TrainDoorsController::closeCabinDoorSFX)
      .field("openPassengerDoorSFX", &TrainDoorsController::openPassengerDoorSFX)
      .field("closePassengerDoorSFX", &TrainDoorsController::closePassengerDoorSFX)
      .field("cabinDoorLeft", &TrainDoorsController::cabinDoorLeft)
      .field("cabinDoorRight", &TrainDoorsController::cabinDoorRight)
      .field("passengerDoorsLeft", &TrainDoorsController::passengerDoorsLeft)
      .field("passengerDoorsRight", &TrainDoorsController::passengerDoorsRight);
  t.op("UpdateWagonsDoorsControllers", &TrainDoorsController::UpdateWagonsDoorsControllers);
  t.op("OpenCabinDoorLeft", &TrainDoorsController::OpenCabinDoorLeft);
  t.op("OpenCabinDoorRight", &TrainDoorsController::OpenCabinDoorRight);
  t.op("CloseCabinDoorLeft", &TrainDoorsController::CloseCabinDoorLeft);
  t.op("CloseCabinDoorRight", &TrainDoorsController::CloseCabinDoorRight);
  t.op("ClosePassengersLeftDoors", &TrainDoorsController::ClosePassengersLeftDoors);
  t.op("ClosePassengersRightDoors", &TrainDoorsController::ClosePassengersRightDoors);
}

}  // namespace Varnock::RailroadSystem

using Varnock::RailroadSystem::TrainDoorsController;
PLATFORM_REGISTER(TrainDoorsController);
