#pragma once
// A train made from the content templates, standing on the physics tests' rail-guidance track,
// for whole-scene tests and the step-cost bench.
#include <memory>
#include <string>
#include <vector>

#include "RailScene.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Core.h"
#include "platform/physics/PhysicsSystem.h"
#include "train/TrainController_v3.h"
#include "train/Wagon_v3.h"

class TrackScene {
 public:
  TrackScene();
  ~TrackScene();

  // A locomotive at arc length s facing increasing s, and `wagons` templates behind it (box and
  // tank wagons in turn), placed on the track so that neighbouring couplers touch.
  Varnock::RailroadSystem::TrainController_v3* placeTrain(double s, int wagons);
  // One template with its centre at arc length s.
  platform::SceneObject* place(const std::string& templateFile, double s, bool backwards = false);
  void run(float seconds);
  // Drives the locomotive at full throttle until it has covered one lap of the track (15 minutes
  // at most), then lets its automatic brakes stop it within 40 s; answers the top speed in km/h.
  struct Lap {
    double distance = 0;
    float topKph = 0;
  };
  Lap driveLapAndBrake(Varnock::RailroadSystem::ILocomotive& loco);
  // The largest distance of any bogie of the train from the track's centre line seen so far.
  float worstLateral() const { return worstLateral_; }
  bool anyOffRail() const { return offRail_; }

  platform::Engine engine;
  platform::physics::PhysicsSystem physics;
  platform::audio::AudioSystem audio;
  std::unique_ptr<railscene::TestTrack> track;

 private:
  void measure();
  std::vector<platform::physics::BogieGuide*> guides_;
  float worstLateral_ = 0;
  bool offRail_ = false;
};
