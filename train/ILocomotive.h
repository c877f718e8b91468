/*
 * Declares the controls and readings of a locomotive as pure virtual functions, so callers can
 * drive one without knowing its class. Settings come as overload pairs of one name: the const form
 * without arguments reads, the form with an argument writes. Measured values such as the speeds
 * and the bell state have only the reading form.
 */
#pragma once
// How the driver panel, the keyboard, zones and spawners drive a locomotive.
#include <vector>

#include "platform/core/Core.h"
#include "train/SpeedUnits.h"

namespace platform::audio {
// Only pointers to these types appear below, so forward declarations do and users of this header
// need not include the sound, particle or spline headers.
class AudioSource;
}
namespace platform::fx {
class ParticleEmitter;
class Animator;
}
namespace Varnock::Splines {
class Spline;
}

namespace Varnock::RailroadSystem {

class ITrainDoorsController;
struct Route;

class ILocomotive {
 public:
  // Virtual, so deleting an implementation through this interface runs its own destructor.
  virtual ~ILocomotive() = default;

  virtual bool EnginesOn() const = 0;
  virtual void EnginesOn(bool value) = 0;
  // The throttle is signed: TrainController_v3 takes a negative value as driving backwards and its
  // size as the effort.
  virtual float Acceleration() const = 0;
  virtual void Acceleration(float value) = 0;
  virtual float AccelerationRate() const = 0;
  // TrainController_v3 stores the size of this and the two deceleration rates, so their sign is
  // lost.
  virtual void AccelerationRate(float value) = 0;
  virtual float BrakingDecelerationRate() const = 0;
  virtual void BrakingDecelerationRate(float value) = 0;
  virtual float InertiaDecelerationRate() const = 0;
  virtual void InertiaDecelerationRate(float value) = 0;
  // While this is on, TrainController_v3 derives the brake from the throttle each physics step, so
  // a brake set by hand does not last.
  virtual bool AutomaticBrakes() const = 0;
  virtual void AutomaticBrakes(bool value) = 0;
  virtual float Brake() const = 0;
  virtual void Brake(float value) = 0;
  virtual bool EmergencyBrakes() const = 0;
  virtual void EmergencyBrakes(bool value) = 0;
  virtual float MaxSpeed() const = 0;
  virtual void MaxSpeed(float value) = 0;
  virtual Varnock::RailroadSystem::SpeedUnits SpeedUnit() const = 0;
  virtual void SpeedUnit(Varnock::RailroadSystem::SpeedUnits value) = 0;
  virtual platform::audio::AudioSource* EngineSFX() const = 0;
  virtual void EngineSFX(platform::audio::AudioSource* value) = 0;
  virtual platform::audio::AudioSource* HornSFX() const = 0;
  virtual void HornSFX(platform::audio::AudioSource* value) = 0;
  virtual platform::audio::AudioSource* BellSFX() const = 0;
  virtual void BellSFX(platform::audio::AudioSource* value) = 0;
  virtual platform::fx::ParticleEmitter* SmokeParticles() const = 0;
  virtual void SmokeParticles(platform::fx::ParticleEmitter* value) = 0;
  virtual std::vector<platform::fx::ParticleEmitter*> BrakingSparksParticles() const = 0;
  virtual void BrakingSparksParticles(const std::vector<platform::fx::ParticleEmitter*>& value) = 0;
  virtual platform::fx::Animator* BellAnimator() const = 0;
  virtual void BellAnimator(platform::fx::Animator* value) = 0;
  virtual bool BellOn() const = 0;
  virtual float Speed_MPS() const = 0;
  virtual float Speed_KPH() const = 0;
  virtual float Speed_MPH() const = 0;
  virtual ITrainDoorsController* DoorsController() = 0;
  virtual platform::SceneObject* GetSceneObject() const = 0;
  virtual std::vector<platform::SceneObject*> ConnectedWagons() const = 0;
  virtual void ToggleLights() = 0;
  virtual void ToggleInternalLights() = 0;
  virtual void Honk() = 0;
  virtual void ToogleBell() = 0;
  virtual void ToggleEngine() = 0;
  virtual void ToggleEmergencyBrakes() = 0;
  virtual void UpdateDoorController() = 0;
  virtual void AddWagons(const std::vector<platform::SceneObject*>& newWagons) = 0;
  virtual void RemoveAllWagons() = 0;
  virtual void CalculateWagonsPositions() = 0;
  // TrainController_v3 ignores the rails given here and places the wagons as the overload without
  // arguments does.
  virtual void CalculateWagonsPositions(const std::vector<Varnock::Splines::Spline*>& targetRails) = 0;
  // TrainController_v3 uses the route's first spline only, with t as the parameter along it, and
  // leaves the train alone when the route is null or has no splines.
  virtual void AssignRoute(Route* newRoute, float t) = 0;
};

}  // namespace Varnock::RailroadSystem
