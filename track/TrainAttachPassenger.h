#pragma once
// A volume inside a vehicle: objects with a passenger tag that walk into it ride along as children
// of the vehicle, and can be carried without physics while the train moves between stops.
#include <map>
#include <string>

#include "platform/core/Core.h"
#include "track/PassengerTags.h"

namespace Varnock::RailroadSystem {

class TrainStationController;

class TrainAttachPassenger : public platform::Component {
 public:
  // By passenger identity: the listener registered on the station controller's event list.
  struct Registration {
    platform::Ref<TrainStationController> station;
    int listener = 0;
  };
  std::map<int, Registration> _onStopRuntimeEvents;
  std::map<int, Registration> _onLeaveRuntimeEvents;
  SharedTags _passengerTags = std::make_shared<std::vector<std::string>>();
  bool _kinematicWhileMoving = false;

  const SharedTags& PassengerTags() const { return _passengerTags; }
  void PassengerTags(SharedTags v) { _passengerTags = std::move(v); }
  bool KinematicWhileMoving() const { return _kinematicWhileMoving; }
  void KinematicWhileMoving(bool v) { _kinematicWhileMoving = v; }

  bool IsPassenger(const std::string& tag) const;
  void SetPassengerParent(platform::SceneObject* passenger);
  void RemovePassengerParent(platform::SceneObject* passenger);
  static void SetPassengerKinematic(platform::SceneObject* passenger, bool kinematic);

  void onTriggerEnter(const platform::TriggerContact& contact) override { SetPassengerParent(contact.other); }
  void onTriggerStay(const platform::TriggerContact& contact) override { SetPassengerParent(contact.other); }
  void onTriggerLeave(const platform::TriggerContact& contact) override { RemovePassengerParent(contact.other); }
  void onDestroy() override;

  static void describe(platform::TypeBuilder<TrainAttachPassenger>& b);
};

}  // namespace Varnock::RailroadSystem
