/*
 * Polls the keyboard every frame and turns it into calls on the locomotive and door controller of
 * the same object, which onCreate looks up once. Held keys set throttle and brake anew each frame,
 * while the other keys act once, on the frame they go down. Nothing is read unless input is
 * enabled and both a key map and a locomotive are present.
 */
#include "track/TrainPlayerInput.h"

#include <cmath>

#include "platform/input/Input.h"
#include "track/DemoUI_v3.h"
#include "track/TrainDoorsController.h"
#include "train/ILocomotive.h"
#include "train/IRailwayVehicle.h"

namespace Varnock::RailroadSystem {

using platform::input::Input;

namespace {
// The physics-based locomotive's maximum-speed keys stop raising at this speed.
constexpr float kPhysicsMaxSpeedCap = 150.0f;
}  // namespace

void TrainPlayerInput::onCreate() {
  _locomotive = getComponent<ILocomotive>();
  _railwayVehicle = getComponent<IRailwayVehicle>();
  _doorController.reset(getComponent<TrainDoorsController>());
}

void TrainPlayerInput::onFrame() {
  if (!enablePlayerInput || !inputSettings || !_locomotive) return;
  TrainInputSettings& keys = *inputSettings;
  ILocomotive& loco = *_locomotive;

  // Under emergency braking the throttle and brake are left alone. The toggle keys further down
  // are still read, so the same key can release the emergency brakes.
  if (!loco.EmergencyBrakes()) {
    float throttle = 0.0f;
    // Forward wins when both keys are held; with neither, the throttle goes back to 0.
    if (Input::getKey(keys.forward)) throttle = 1.0f;
    else if (Input::getKey(keys.reverse)) throttle = -1.0f;
    // A buffer stop forbids the direction the train ran into it, as it does for the panel.
    const DemoUI_v3* panel = DemoUI_v3::instance.get();
    if (!panel || !panel->Forbids(&loco, throttle)) loco.Acceleration(throttle);
    // Skipped under automatic brakes, because a released key would otherwise write 0 over their
    // setting on every frame.
    if (!loco.AutomaticBrakes()) loco.Brake(Input::getKey(keys.brakes) ? 1.0f : 0.0f);
  }

  // A negative step would swap the effect of the two speed keys. The corrected value is written
  // back into the shared key map, so other locomotives using it see it too.
  keys.speedIncreaseAmount = std::fabs(keys.speedIncreaseAmount);
  const float step = keys.speedIncreaseAmount;
  if (Input::getKeyDown(keys.increaseSpeed)) {
    if (_railwayVehicle && _railwayVehicle->TrainType() == TrainType::PhysicsBased) {
      const float max = loco.MaxSpeed();
      // With a step of 5, 140 becomes 145, then 150, and further presses keep it at 150. The
      // spline-based branch has no such cap.
      loco.MaxSpeed(max < kPhysicsMaxSpeedCap ? max + step : kPhysicsMaxSpeedCap);
    } else if (_railwayVehicle && _railwayVehicle->TrainType() == TrainType::SplineBased) {
      loco.MaxSpeed(loco.MaxSpeed() + step);
    }
  } else if (Input::getKeyDown(keys.decreaseSpeed)) {
    const float max = loco.MaxSpeed();
    loco.MaxSpeed(max > 0.0f ? max - step : 0.0f);
  }

  if (Input::getKeyDown(keys.lights)) loco.ToggleLights();
  if (Input::getKeyDown(keys.internalLights)) loco.ToggleInternalLights();
  if (Input::getKeyDown(keys.honk)) loco.Honk();
  if (Input::getKeyDown(keys.bell)) loco.ToogleBell();
  if (Input::getKeyDown(keys.toggleEngine)) loco.ToggleEngine();
  if (Input::getKeyDown(keys.toggleEmergencyBrakes)) loco.ToggleEmergencyBrakes();

  if (TrainDoorsController* doors = _doorController.get()) {
    if (Input::getKeyDown(keys.cabinLeftDoor)) {
      // The controller's recorded state decides whether the key opens or closes the door, so no
      // state is kept here.
      if (!doors->CabinLeftDoorOpen()) doors->OpenCabinDoorLeft();
      else doors->CloseCabinDoorLeft();
    }
    if (Input::getKeyDown(keys.cabinRightDoor)) {
      if (!doors->CabinRightDoorOpen()) doors->OpenCabinDoorRight();
      else doors->CloseCabinDoorRight();
    }
    if (Input::getKeyDown(keys.passengerLeftDoor)) {
      if (!doors->PassengerLeftDoorOpen()) {
        // The side has to be set before the call without arguments, which is given none. Setting
        // it here also passes it to the wagons, so the whole train opens on one side.
        doors->StationDoorDirection(StationDoorDirection::Left);
        doors->OpenPassengersDoors();
      } else {
        doors->ClosePassengersLeftDoors();
      }
    }
    if (Input::getKeyDown(keys.passengerRightDoor)) {
      if (!doors->PassengerRightDoorOpen()) {
        doors->StationDoorDirection(StationDoorDirection::Right);
        doors->OpenPassengersDoors();
      } else {
        doors->ClosePassengersRightDoors();
      }
    }
  }

  // Copied first: a custom event may edit the key list or the events it fires.
  const std::vector<platform::input::KeyCode> triggers = keys.customEventTriggers;
  // Key i fires event i. The size is checked again for each key because an event fired earlier in
  // the loop may have shortened the list; keys without an event do nothing.
  for (size_t i = 0; i < triggers.size(); ++i)
    if (Input::getKeyDown(triggers[i]) && i < customEvents.size()) customEvents[i].fire();
}

void TrainPlayerInput::describe(platform::TypeBuilder<TrainPlayerInput>& t) {
  t.field("enablePlayerInput", &TrainPlayerInput::enablePlayerInput)
      .field("inputSettings", &TrainPlayerInput::inputSettings)
      .field("customEvents", &TrainPlayerInput::customEvents);
}

}  // namespace Varnock::RailroadSystem

using Varnock::RailroadSystem::TrainPlayerInput;
PLATFORM_REGISTER(TrainPlayerInput);
