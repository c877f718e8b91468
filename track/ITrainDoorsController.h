#pragma once
// The door controller of a vehicle, as the locomotive, the driver panel and the keyboard address it.
namespace Varnock::RailroadSystem {

// Platform side for the passenger doors.
enum class StationDoorDirection { BothSides = 0, Left = 1, Right = 2 };

class ITrainDoorsController {
 public:
  virtual ~ITrainDoorsController() = default;
  virtual Varnock::RailroadSystem::StationDoorDirection StationDoorDirection() const = 0;
  virtual void StationDoorDirection(Varnock::RailroadSystem::StationDoorDirection value) = 0;
  virtual bool CabinLeftDoorOpen() const = 0;
  virtual bool CabinRightDoorOpen() const = 0;
  virtual bool PassengerLeftDoorOpen() const = 0;
  virtual bool PassengerRightDoorOpen() const = 0;
  virtual void OpenCabinDoorLeft() = 0;
  virtual void OpenCabinDoorRight() = 0;
  virtual void CloseCabinDoorLeft() = 0;
  virtual void CloseCabinDoorRight() = 0;
  virtual void OpenPassengersDoors() = 0;
  virtual void OpenPassengersDoors(Varnock::RailroadSystem::StationDoorDirection direction) = 0;
  virtual void ClosePassengersDoors() = 0;
  virtual void ClosePassengersLeftDoors() = 0;
  virtual void ClosePassengersRightDoors() = 0;
  virtual void UpdateWagonsDoorsControllers() = 0;
};

}  // namespace Varnock::RailroadSystem
