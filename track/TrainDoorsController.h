#pragma once
// A vehicle's door controller: the cab doors and the passenger doors of each side, with their
// recorded states and sounds. Station stops and the wagons' controllers come with the stations.
#include <vector>

#include "platform/core/Core.h"
#include "track/ITrainDoorsController.h"
#include "track/TrainDoor.h"

namespace platform::audio {
class AudioSource;
}

namespace Varnock::RailroadSystem {

class TrainDoorsController : public platform::Component, public ITrainDoorsController {
 public:
  using Sound = platform::Ref<platform::audio::AudioSource>;
  using Door = platform::Ref<TrainDoor>;

  bool _cabinLeftDoorOpen = false;
  bool _cabinRightDoorOpen = false;
  bool _passengerLeftDoorOpen = false;
  bool _passengerRightDoorOpen = false;
  Varnock::RailroadSystem::StationDoorDirection _stationDoorDirection = StationDoorDirection::BothSides;
  Sound openCabinDoorSFX, closeCabinDoorSFX, openPassengerDoorSFX, closePassengerDoorSFX;
  Door cabinDoorLeft, cabinDoorRight;
  std::vector<Door> passengerDoorsLeft, passengerDoorsRight;

  Varnock::RailroadSystem::StationDoorDirection StationDoorDirection() const override { return _stationDoorDirection; }
  void StationDoorDirection(Varnock::RailroadSystem::StationDoorDirection v) override { _stationDoorDirection = v; }
  bool CabinLeftDoorOpen() const override { return _cabinLeftDoorOpen; }
  bool CabinRightDoorOpen() const override { return _cabinRightDoorOpen; }
  bool PassengerLeftDoorOpen() const override { return _passengerLeftDoorOpen; }
  bool PassengerRightDoorOpen() const override { return _passengerRightDoorOpen; }
  void OpenCabinDoorLeft() override;
  void OpenCabinDoorRight() override;
  void CloseCabinDoorLeft() override;
  void CloseCabinDoorRight() override;
  void OpenPassengersDoors() override;
  void ClosePassengersLeftDoors() override;
  void ClosePassengersRightDoors() override;
  void UpdateWagonsDoorsControllers() override { ++updateWagonsCalls; }

  int updateWagonsCalls = 0;

  static void describe(platform::TypeBuilder<TrainDoorsController>& t);

 private:
  // Each reports whether the door (for a list: its last door) changed; a change plays the sound.
  bool OpenDoor(TrainDoor* door, platform::audio::AudioSource* sfx);
  bool CloseDoor(TrainDoor* door, platform::audio::AudioSource* sfx);
  bool OpenDoors(const std::vector<Door>& doors, platform::audio::AudioSource* sfx);
  bool CloseDoors(const std::vector<Door>& doors, platform::audio::AudioSource* sfx);
  static void PlayDoorSFX(platform::audio::AudioSource* sfx);
};

}  // namespace Varnock::RailroadSystem
