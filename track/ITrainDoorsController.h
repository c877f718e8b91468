#pragma once
// The door controller of a vehicle, as the locomotive, the driver panel and the keyboard address it.
#include "platform/core/Core.h"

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

// The door controller among `object`'s components, remembered in `cache` once found; null if none.
inline ITrainDoorsController* findDoorsController(platform::SceneObject& object, platform::Ref<platform::Component>& cache) {
  if (!cache)
    for (auto& c : object.components())
      if (dynamic_cast<ITrainDoorsController*>(c.get())) {
        cache.reset(c.get());
        break;
      }
  return dynamic_cast<ITrainDoorsController*>(cache.get());
}

}  // namespace Varnock::RailroadSystem
