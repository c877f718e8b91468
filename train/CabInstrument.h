#pragma once
// A lever, needle or lamp of a driver's cab that follows one value of its locomotive: the value,
// taken between two ends, turns the part about an axis, slides it along one, or lights a lamp.
#include "platform/core/Core.h"
#include "train/TrainController_v3.h"

class CabInstrument : public platform::Component {
 public:
  // What the part shows. Throttle is the throttle's size (0 … 1); Reverser the direction of the
  // throttle (−1, 0, 1), kept while the throttle is closed; the switches read 0 or 1.
  enum class Value { Throttle = 0, Brake = 1, Reverser = 2, Speed_KPH = 3, Speed_MPH = 4, EngineOn = 5, Lights = 6, AutomaticBrakes = 7 };
  // Rotate: degrees about `axis`; Translate: metres along it; Lamp: lit in the upper half of the range.
  enum class Motion { Rotate = 0, Translate = 1, Lamp = 2 };

  platform::Ref<Varnock::RailroadSystem::TrainController_v3> train;  // null: the locomotive above the part
  Value value = Value::Throttle;
  Motion motion = Motion::Rotate;
  float valueFrom = 0, valueTo = 1;  // the value's ends; either order
  float from = 0, to = 0;            // degrees or metres at those ends
  platform::Vec3 axis{1, 0, 0};      // in the part's own frame at rest
  float smoothTime = 0;              // seconds a needle takes to catch up; 0 follows at once
  platform::Ref<platform::Component> litRenderer, darkRenderer;  // a lamp's two looks

  // `v` taken between the value's ends (clamped there) onto from … to.
  static float map(float v, float valueFrom, float valueTo, float from, float to);
  // The value as the locomotive holds it now (0 with no locomotive).
  float reading();
  // Degrees, metres, or 0/1 for a lamp, as last shown.
  float shown() const { return shown_; }

  void onStart() override;
  void afterFrame() override;

  static void describe(platform::TypeBuilder<CabInstrument>& b);

 private:
  void apply(float out);
  platform::Vec3 restPosition_{0.0f};
  platform::Quat restRotation_{1, 0, 0, 0};
  float direction_ = 0;
  float shown_ = 0, speed_ = 0;
  bool started_ = false;
};
