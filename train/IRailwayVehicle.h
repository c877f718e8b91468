/*
 * Declares what locomotives and wagons have in common as pure virtual functions: coupling bodies,
 * wheels, sounds, sensors, lights and direction. Code that handles a mixed train can then work on
 * a list of these pointers, as TrainController_v3 does when it places its wagons behind it. Most
 * members are overload pairs, one reading and one writing.
 */
#pragma once
// What every rail vehicle (locomotive or wagon) answers, for the panel, zones, cameras and placement.
#include <string>
#include <vector>

#include "platform/core/Core.h"
#include "train/RailSensor.h"
#include "train/TrainType.h"

namespace platform::physics {
class Rigidbody;
class HingeJoint;
}
namespace platform::audio {
class AudioSource;
}

namespace Varnock::RailroadSystem {

class TrainWheel_v3;

// The error a vehicle logs when its coupler bodies are missing.
std::string couplersError(const platform::SceneObject& vehicle);

// Lights are toggled through their enabled flag, which every component has.
using LightList = std::vector<platform::Ref<platform::Component>>;

class IRailwayVehicle {
 public:
  // Virtual, so a vehicle deleted through this interface is destroyed as its real class.
  virtual ~IRailwayVehicle() = default;

  virtual platform::physics::Rigidbody* JointAnchor() const = 0;
  virtual void JointAnchor(platform::physics::Rigidbody* value) = 0;
  virtual platform::physics::Rigidbody* FrontJoint() const = 0;
  virtual void FrontJoint(platform::physics::Rigidbody* value) = 0;
  virtual platform::physics::Rigidbody* BackJoint() const = 0;
  virtual void BackJoint(platform::physics::Rigidbody* value) = 0;
  virtual std::vector<TrainWheel_v3*> Wheels() const = 0;
  virtual void Wheels(const std::vector<TrainWheel_v3*>& value) = 0;
  virtual platform::audio::AudioSource* WheelsSFX() const = 0;
  virtual void WheelsSFX(platform::audio::AudioSource* value) = 0;
  virtual platform::audio::AudioSource* BrakesSFX() const = 0;
  virtual void BrakesSFX(platform::audio::AudioSource* value) = 0;
  virtual platform::audio::AudioSource* WagonConnectionSFX() const = 0;
  virtual void WagonConnectionSFX(platform::audio::AudioSource* value) = 0;
  // The type is written with its namespace because inside this class the plain name Sensors means
  // the method.
  virtual Varnock::RailroadSystem::Sensors Sensors() const = 0;
  virtual void Sensors(const Varnock::RailroadSystem::Sensors& value) = 0;
  // The list is returned by value, so adding or removing entries in the result does not alter the
  // vehicle; writing it back takes the overload below.
  virtual LightList ExternalLights() const = 0;
  virtual void ExternalLights(const LightList& value) = 0;
  virtual LightList InternalLights() const = 0;
  virtual void InternalLights(const LightList& value) = 0;
  virtual platform::SceneObject* GetSceneObject() const = 0;
  virtual Varnock::RailroadSystem::TrainType TrainType() const = 0;
  virtual int LocalDirection() const = 0;
  virtual float CouplersDistance() const = 0;
  // ILocomotive declares the same signatures for both toggles and GetSceneObject, so a class that
  // implements both interfaces answers them with one override each.
  virtual void ToggleLights() = 0;
  virtual void ToggleInternalLights() = 0;
};

}  // namespace Varnock::RailroadSystem
