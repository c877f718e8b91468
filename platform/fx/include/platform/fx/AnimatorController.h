#pragma once
// A content-authored state machine: states that each play a clip, boolean and trigger
// parameters, and transitions on them with exit times and blend durations; plus the
// playback of one such machine, independent of the scene.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/fx/AnimationClip.h"

namespace platform::fx {

struct AnimatorParameter {
  enum class Kind { Bool, Trigger };
  std::string name;
  Kind kind = Kind::Bool;
  bool defaultValue = false;
};

struct AnimatorCondition {
  int parameter = 0;
  bool value = true;  // a bool must equal it; a trigger must be set
};

struct AnimatorTransition {
  int from = -1;  // -1: from any state
  int to = 0;
  std::vector<AnimatorCondition> conditions;
  bool hasExitTime = false;
  float exitTime = 1;  // fraction of the source state's clip
  float duration = 0;  // seconds of blending
};

struct AnimatorState {
  std::string name;
  std::shared_ptr<AnimationClip> clip;  // never null after loading (may be empty)
  float speed = 1;
};

class AnimatorController final : public Asset {
 public:
  std::vector<AnimatorParameter> parameters;
  std::vector<AnimatorState> states;
  std::vector<AnimatorTransition> transitions;
  int defaultState = 0;
  int findState(std::string_view name) const;
  int findParameter(std::string_view name) const;
};

// Content form:
// {"parameters": [{"name": "Open", "type": "bool", "default": false}, {"name": "Ring", "type": "trigger"}],
//  "defaultState": "Closed",
//  "states": [{"name": "Closed", "clip": {...} or "animations/closed.json", "speed": 1}],
//  "transitions": [{"from": "Closed" or "Any", "to": "Open", "duration": 0.25, "exitTime": 0.9,
//                   "conditions": [{"parameter": "Open", "value": true}, {"parameter": "Ring"}]}]}
// `loadClip` fetches a clip named by path.
bool parseAnimatorController(const json& j, AnimatorController& c, std::string& error,
                             const std::function<std::shared_ptr<AnimationClip>(const std::string&, std::string&)>& loadClip);

// Where a controller stands: current state and time, a blend in progress, parameter values.
class AnimatorPlayback {
 public:
  void setController(std::shared_ptr<const AnimatorController> c);
  const AnimatorController* controller() const { return controller_.get(); }
  // Back to the default state at time 0 with every parameter at its default.
  void reset();

  // False when the controller has no such parameter of that kind.
  bool setBool(std::string_view name, bool value);
  bool getBool(std::string_view name) const;
  bool setTrigger(std::string_view name);
  bool resetTrigger(std::string_view name);
  // Jumps to a state at time 0, ending any blend; false for an unknown state.
  bool play(std::string_view state);

  // Advances by dt seconds, takes transitions, and appends the events passed, in order.
  void advance(float dt, std::vector<const AnimationEvent*>& fired);

  int state() const { return current_.state; }
  const std::string& stateName() const;
  float stateTime() const { return current_.time; }  // seconds since the state began
  float normalizedTime() const;
  bool inTransition() const { return next_.state >= 0; }
  int nextState() const { return next_.state; }
  float nextTime() const { return next_.time; }
  float blendWeight() const;  // 0: all current state … 1: all next state

 private:
  struct Slot {
    int state = -1;
    float time = 0;
    bool fresh = true;  // events at time 0 are still due
  };
  void run(Slot& s, float dt, std::vector<const AnimationEvent*>& fired);
  bool conditionsHold(const AnimatorTransition& t) const;
  void take(const AnimatorTransition& t);

  std::shared_ptr<const AnimatorController> controller_;
  std::vector<char> values_;  // one per parameter
  Slot current_, next_;
  float blendElapsed_ = 0, blendDuration_ = 0;
};

}  // namespace platform::fx
