/*
 * Declares the wagon's parts and its coupling state. A wagon counts as connected when _locomotive
 * is set, and Connect acts only while _coupling is Enabled; Disconnect turns that off and
 * ReenabledCoupling turns it on again. The place on the route and the master come from the
 * follower base, whose followingOffset is filled from the coupler distance.
 */
#pragma once
// A wagon of a spline-following train: a linked follower hanging at its coupler span behind the
// locomotive, with wheels and sound driven by the train's speed; it couples and uncouples.
#include <memory>
#include <vector>

#include "platform/audio/AudioSource.h"
#include "platform/core/Core.h"
#include "platform/physics/Components.h"
#include "spline_trains/LinkedSplineFollower.h"
#include "train/IRailwayVehicle.h"
#include "train/TrainAudio.h"
#include "train/VehicleParts.h"
#include "train/Wagon_v3.h"

namespace Varnock::RailroadSystem {

class SplineBasedLocomotive;
class SplineBasedTrainCarCoupler;

class SplineBasedWagon : public Varnock::Splines::LinkedSplineFollower, public IRailwayVehicle {
 public:
  using Body = platform::physics::Rigidbody;
  using Sound = platform::Ref<platform::audio::AudioSource>;

  // Set and cleared along with the base's master by Connect and Disconnect; the locomotive also
  // fills it in its onCreate for wagons listed in content.
  platform::Ref<SplineBasedLocomotive> _locomotive;
  std::vector<platform::Ref<TrainWheel_v3>> _wheelsScripts;
  Sound _wheelsSFX;
  Sound _wagonConnectionSFX;
  // The pitch limits are handed to the sound set in onCreate, and only there.
  float _minWheelsPitch = 0.6f;
  float _maxWheelsPitch = 1.5f;
  LightList _externalLights;
  LightList _internalLights;
  // Both couplers are needed for the span to be measured; with one missing, followingOffset stays
  // as set.
  platform::Ref<Body> _backJoint;
  platform::Ref<Body> _frontJoint;
  WagonCoupling _coupling = WagonCoupling::Enabled;
  // Read at the moment of uncoupling; any value but AllowRecoupling leaves the coupling off until
  // ReenabledCoupling is called.
  WagonDecouplingSettings _decouplingSettings = WagonDecouplingSettings::AllowRecoupling;
  float _recouplingTimeout = 1;
  // Null until onCreate; Connect and Disconnect test it before playing the sound.
  std::unique_ptr<TrainAudio> _trainAudio;

  void onCreate() override;
  void onFrame() override;

  SplineBasedLocomotive* Locomotive() const { return _locomotive.get(); }
  // Also tells a loose wagon touching this one whether there is a train to join through it.
  bool IsConected() const { return bool(_locomotive); }

  void Connect(SplineBasedTrainCarCoupler* carCoupler, SplineBasedTrainCarCoupler* otherCarCoupler, bool playSFX);
  void Disconnect();
  void ReenabledCoupling() { _coupling = WagonCoupling::Enabled; }
  void RecalculateOffset();

  // ---- IRailwayVehicle ----
  Body* JointAnchor() const override { return nullptr; }
  void JointAnchor(Body*) override {}
  Body* FrontJoint() const override { return _frontJoint.get(); }
  void FrontJoint(Body* v) override { _frontJoint.reset(v); }
  Body* BackJoint() const override { return _backJoint.get(); }
  void BackJoint(Body* v) override { _backJoint.reset(v); }
  std::vector<TrainWheel_v3*> Wheels() const override;
  void Wheels(const std::vector<TrainWheel_v3*>& v) override;
  platform::audio::AudioSource* WheelsSFX() const override { return _wheelsSFX.get(); }
  void WheelsSFX(platform::audio::AudioSource* v) override { _wheelsSFX.reset(v); }
  platform::audio::AudioSource* BrakesSFX() const override { return nullptr; }
  // The wagon has no brake sound of its own: null is returned and a given source is dropped.
  void BrakesSFX(platform::audio::AudioSource*) override {}
  platform::audio::AudioSource* WagonConnectionSFX() const override { return _wagonConnectionSFX.get(); }
  void WagonConnectionSFX(platform::audio::AudioSource* v) override { _wagonConnectionSFX.reset(v); }
  Varnock::RailroadSystem::Sensors Sensors() const override { return {}; }
  void Sensors(const Varnock::RailroadSystem::Sensors&) override {}
  LightList ExternalLights() const override { return _externalLights; }
  void ExternalLights(const LightList& v) override { _externalLights = v; }
  LightList InternalLights() const override { return _internalLights; }
  void InternalLights(const LightList& v) override { _internalLights = v; }
  platform::SceneObject* GetSceneObject() const override { return &sceneObject(); }
  Varnock::RailroadSystem::TrainType TrainType() const override { return Varnock::RailroadSystem::TrainType::SplineBased; }
  int LocalDirection() const override;
  float CouplersDistance() const override { return couplersDistance(sceneObject(), _frontJoint.get(), _backJoint.get()); }
  // Switches this wagon's lights only; the locomotive goes through its wagons to switch the whole
  // train.
  void ToggleLights() override { toggleLights(_externalLights); }
  void ToggleInternalLights() override { toggleLights(_internalLights); }

  static void describe(platform::TypeBuilder<SplineBasedWagon>& b);
};

}  // namespace Varnock::RailroadSystem
