#pragma once
// A vehicle's door controller: the cab doors and the passenger doors of each side, with their
// recorded states and sounds. On a locomotive it passes passenger-door commands, the platform side
// and the closing warning down to its wagons' controllers.
#include <vector>

#include "platform/core/Core.h"
#include "track/ITrainDoorsController.h"
#include "track/TrainDoor.h"

namespace platform::audio {
class AudioSource;
}

namespace Varnock::RailroadSystem {

class ILocomotive;

class TrainDoorsController : public platform::Component, public ITrainDoorsController {
 public:
  using Sound = platform::Ref<platform::audio::AudioSource>;
  using Door = platform::Ref<TrainDoor>;

  bool _cabinLeftDoorOpen = false;
  bool _cabinRightDoorOpen = false;
  bool _passengerLeftDoorOpen = false;
  bool _passengerRightDoorOpen = false;
  Varnock::RailroadSystem::StationDoorDirection _stationDoorDirection = StationDoorDirection::BothSides;
  platform::Ref<platform::Component> _locomotive;  // the ILocomotive on this object; none on wagons
  std::vector<platform::Ref<TrainDoorsController>> _wagonsDoorsControllers;
  Sound openCabinDoorSFX, closeCabinDoorSFX, openPassengerDoorSFX, closePassengerDoorSFX, closeDoorsWarningSFX;
  Door cabinDoorLeft, cabinDoorRight;
  std::vector<Door> passengerDoorsLeft, passengerDoorsRight;

  Varnock::RailroadSystem::StationDoorDirection StationDoorDirection() const override { return _stationDoorDirection; }
  // Stores the side here and in every wagon's controller, down through their own wagon lists.
  void StationDoorDirection(Varnock::RailroadSystem::StationDoorDirection v) override;
  bool CabinLeftDoorOpen() const override { return _cabinLeftDoorOpen; }
  bool CabinRightDoorOpen() const override { return _cabinRightDoorOpen; }
  bool PassengerLeftDoorOpen() const override { return _passengerLeftDoorOpen; }
  bool PassengerRightDoorOpen() const override { return _passengerRightDoorOpen; }
  void OpenCabinDoorLeft() override;
  void OpenCabinDoorRight() override;
  void CloseCabinDoorLeft() override;
  void CloseCabinDoorRight() override;
  void OpenPassengersDoors() override;
  // The side is kept here only; the wagons open by their own.
  void OpenPassengersDoors(Varnock::RailroadSystem::StationDoorDirection direction) override;
  void ClosePassengersDoors() override;
  void ClosePassengersLeftDoors() override;
  void ClosePassengersRightDoors() override;
  void UpdateWagonsDoorsControllers() override;
  void CloseDoorWarning();

  ILocomotive* Locomotive() const;

  void onStart() override;

  // Each reports whether the door (for a list: its last door) changed; a change plays the sound.
  static bool OpenDoor(TrainDoor* door);
  static bool CloseDoor(TrainDoor* door);
  static bool OpenDoor(TrainDoor* door, platform::audio::AudioSource* sfx);
  static bool CloseDoor(TrainDoor* door, platform::audio::AudioSource* sfx);
  static bool OpenDoor(const std::vector<Door>& doors, platform::audio::AudioSource* sfx);
  static bool CloseDoor(const std::vector<Door>& doors, platform::audio::AudioSource* sfx);
  static void PlayDoorSFX(platform::audio::AudioSource* sfx);

  static void describe(platform::TypeBuilder<TrainDoorsController>& t);

 private:
  void openOwnPassengerDoors();
};

}  // namespace Varnock::RailroadSystem
