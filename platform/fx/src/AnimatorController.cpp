/*
 * Builds a state machine from JSON and plays it. The parser turns state and parameter names into
 * indices, which is why parameters and states are read before the default state and the
 * transitions. Playback keeps one value per parameter, a slot for the current state and, during a
 * blend, a second slot for the next one. An advance moves the occupied slots forward and collects
 * their events; it then either carries the blend on or takes the first transition that is ready. A
 * controller has to be set first, since without one the setters return false and advancing does
 * nothing.
 */
#include "platform/fx/AnimatorController.h"

#include <algorithm>
#include <cmath>

namespace platform::fx {

// Returns -1 when nothing matches. Index 0 is a real state, so callers must test for a negative
// result.
int AnimatorController::findState(std::string_view name) const {
  for (std::size_t i = 0; i < states.size(); ++i)
    if (states[i].name == name) return static_cast<int>(i);
  return -1;
}

int AnimatorController::findParameter(std::string_view name) const {
  for (std::size_t i = 0; i < parameters.size(); ++i)
    if (parameters[i].name == name) return static_cast<int>(i);
  return -1;
}

bool parseAnimatorController(const json& j, AnimatorController& c, std::string& error,
                             const std::function<std::shared_ptr<AnimationClip>(const std::string&, std::string&)>& loadClip) {
  // Results are appended to `c`, so it must start empty. On failure it keeps the parts read before
  // the mistake and should be dropped.
  if (!j.is_object()) {
    error = "a controller must be an object";
    return false;
  }
  if (j.contains("parameters")) {
    const json& ps = j["parameters"];
    if (!ps.is_array()) {
      error = "\"parameters\" must be an array";
      return false;
    }
    for (std::size_t i = 0; i < ps.size(); ++i) {
      const json& p = ps[i];
      const std::string where = "parameter " + std::to_string(i);
      if (!p.is_object() || !p.contains("name") || !p["name"].is_string()) {
        error = where + ": needs a \"name\"";
        return false;
      }
      AnimatorParameter ap;
      ap.name = p["name"].get<std::string>();
      // A missing type, or one that is not a string, counts as "bool".
      const std::string type = p.contains("type") && p["type"].is_string() ? p["type"].get<std::string>() : "bool";
      if (type == "bool") ap.kind = AnimatorParameter::Kind::Bool;
      else if (type == "trigger") ap.kind = AnimatorParameter::Kind::Trigger;
      else {
        error = where + " \"" + ap.name + "\": type must be \"bool\" or \"trigger\"";
        return false;
      }
      if (p.contains("default")) {
        if (!p["default"].is_boolean()) {
          error = where + " \"" + ap.name + "\": \"default\" must be true or false";
          return false;
        }
        ap.defaultValue = p["default"].get<bool>();
      }
      // Lookup by name stops at the first match, so a second parameter of the same name could
      // never be reached.
      if (c.findParameter(ap.name) >= 0) {
        error = "parameter \"" + ap.name + "\" is declared twice";
        return false;
      }
      c.parameters.push_back(std::move(ap));
    }
  }
  if (!j.contains("states") || !j["states"].is_array() || j["states"].empty()) {
    error = "\"states\" must be a non-empty array";
    return false;
  }
  const json& ss = j["states"];
  for (std::size_t i = 0; i < ss.size(); ++i) {
    const json& s = ss[i];
    const std::string where = "state " + std::to_string(i);
    if (!s.is_object() || !s.contains("name") || !s["name"].is_string()) {
      error = where + ": needs a \"name\"";
      return false;
    }
    AnimatorState st;
    st.name = s["name"].get<std::string>();
    if (c.findState(st.name) >= 0) {
      error = "state \"" + st.name + "\" is declared twice";
      return false;
    }
    if (s.contains("speed")) {
      if (!s["speed"].is_number()) {
        error = "state \"" + st.name + "\": \"speed\" must be a number";
        return false;
      }
      st.speed = s["speed"].get<float>();
    }
    if (!s.contains("clip") || s["clip"].is_null()) {
      // An empty clip instead of null, because playback and the Animator dereference a state's
      // clip without checking.
      st.clip = std::make_shared<AnimationClip>();
    } else if (s["clip"].is_string()) {
      std::string e;
      st.clip = loadClip(s["clip"].get<std::string>(), e);
      // A null result is the loader's sign of failure; its own message is added after the state
      // and clip names.
      if (!st.clip) {
        error = "state \"" + st.name + "\": clip \"" + s["clip"].get<std::string>() + "\": " + e;
        return false;
      }
    } else {
      st.clip = std::make_shared<AnimationClip>();
      std::string e;
      if (!parseAnimationClip(s["clip"], *st.clip, e)) {
        error = "state \"" + st.name + "\": " + e;
        return false;
      }
    }
    c.states.push_back(std::move(st));
  }
  c.defaultState = 0;
  if (j.contains("defaultState")) {
    // Resolves the name and tests the result in one expression. Without a "defaultState", the
    // first state listed is used.
    if (!j["defaultState"].is_string() || (c.defaultState = c.findState(j["defaultState"].get<std::string>())) < 0) {
      error = "\"defaultState\" must name one of the states";
      return false;
    }
  }
  if (j.contains("transitions")) {
    const json& ts = j["transitions"];
    if (!ts.is_array()) {
      error = "\"transitions\" must be an array";
      return false;
    }
    for (std::size_t i = 0; i < ts.size(); ++i) {
      const json& t = ts[i];
      const std::string where = "transition " + std::to_string(i);
      if (!t.is_object() || !t.contains("from") || !t["from"].is_string() || !t.contains("to") || !t["to"].is_string()) {
        error = where + ": needs \"from\" and \"to\" state names";
        return false;
      }
      AnimatorTransition tr;
      const std::string from = t["from"].get<std::string>(), to = t["to"].get<std::string>();
      // "Any" is reserved as a source and stored as -1. A failed lookup also gives -1, so the test
      // below compares the text to tell the two apart.
      tr.from = from == "Any" ? -1 : c.findState(from);
      tr.to = c.findState(to);
      if ((tr.from < 0 && from != "Any") || tr.to < 0) {
        // When both names are unknown, the message gives the "to" one.
        error = where + ": unknown state \"" + (tr.to < 0 ? to : from) + "\"";
        return false;
      }
      if (t.contains("duration")) {
        if (!t["duration"].is_number() || !(t["duration"].get<float>() >= 0)) {
          error = where + ": \"duration\" must be a number of seconds, 0 or more";
          return false;
        }
        tr.duration = t["duration"].get<float>();
      }
      // The mere presence of an exit time switches the check on; null counts as absent.
      if (t.contains("exitTime") && !t["exitTime"].is_null()) {
        if (!t["exitTime"].is_number()) {
          error = where + ": \"exitTime\" must be a number";
          return false;
        }
        tr.hasExitTime = true;
        // With a 2 second clip, 0.9 waits until 1.8 seconds. Values above 1 work too, as
        // normalized time is not wrapped: 2.5 is halfway through a looping clip's third pass.
        tr.exitTime = t["exitTime"].get<float>();
      }
      if (t.contains("conditions")) {
        if (!t["conditions"].is_array()) {
          error = where + ": \"conditions\" must be an array";
          return false;
        }
        for (const json& cond : t["conditions"]) {
          if (!cond.is_object() || !cond.contains("parameter") || !cond["parameter"].is_string()) {
            error = where + ": each condition needs a \"parameter\"";
            return false;
          }
          AnimatorCondition ac;
          ac.parameter = c.findParameter(cond["parameter"].get<std::string>());
          if (ac.parameter < 0) {
            error = where + ": unknown parameter \"" + cond["parameter"].get<std::string>() + "\"";
            return false;
          }
          // An omitted value stays true. For a trigger the value is never consulted.
          if (cond.contains("value")) {
            if (!cond["value"].is_boolean()) {
              error = where + ": a condition's \"value\" must be true or false";
              return false;
            }
            ac.value = cond["value"].get<bool>();
          }
          tr.conditions.push_back(ac);
        }
      }
      if (tr.conditions.empty() && !tr.hasExitTime) {
        error = where + ": needs conditions or an exit time, or it would fire at once forever";
        return false;
      }
      c.transitions.push_back(std::move(tr));
    }
  }
  return true;
}

// ---- playback ---------------------------------------------------------------------------------

void AnimatorPlayback::setController(std::shared_ptr<const AnimatorController> c) {
  // Parameter values and state indices only make sense for the controller they came from, so a
  // swap always resets.
  controller_ = std::move(c);
  reset();
}

// Without a controller, or with one that has no states, the current state stays -1 and `advance`
// returns at once.
void AnimatorPlayback::reset() {
  values_.clear();
  current_ = {};
  next_ = {};
  blendElapsed_ = blendDuration_ = 0;
  if (!controller_) return;
  // Values are pushed in parameter order, so an index from `findParameter` fits both vectors.
  // Triggers start unset whatever their default says.
  for (const auto& p : controller_->parameters) values_.push_back(p.kind == AnimatorParameter::Kind::Bool && p.defaultValue);
  if (!controller_->states.empty()) current_.state = controller_->defaultState;
}

bool AnimatorPlayback::setBool(std::string_view name, bool value) {
  const int i = controller_ ? controller_->findParameter(name) : -1;
  if (i < 0 || controller_->parameters[i].kind != AnimatorParameter::Kind::Bool) return false;
  // Only stores the value; a transition that depends on it is considered at the next `advance`
  // outside a blend.
  values_[i] = value;
  return true;
}

bool AnimatorPlayback::getBool(std::string_view name) const {
  const int i = controller_ ? controller_->findParameter(name) : -1;
  return i >= 0 && values_[i];
}

bool AnimatorPlayback::setTrigger(std::string_view name) {
  const int i = controller_ ? controller_->findParameter(name) : -1;
  if (i < 0 || controller_->parameters[i].kind != AnimatorParameter::Kind::Trigger) return false;
  // Stays set until a transition that names it is taken, or until `resetTrigger` or `reset`. A
  // trigger set during a blend therefore waits for the blend to end.
  values_[i] = true;
  return true;
}

bool AnimatorPlayback::resetTrigger(std::string_view name) {
  const int i = controller_ ? controller_->findParameter(name) : -1;
  if (i < 0 || controller_->parameters[i].kind != AnimatorParameter::Kind::Trigger) return false;
  values_[i] = false;
  return true;
}

bool AnimatorPlayback::play(std::string_view state) {
  const int i = controller_ ? controller_->findState(state) : -1;
  if (i < 0) return false;
  // Parameter values and pending triggers are kept, unlike in `reset`. The slot is fresh, so
  // events at time 0 fire on the next `advance`.
  current_ = Slot{i, 0, true};
  next_ = {};
  blendElapsed_ = blendDuration_ = 0;
  return true;
}

const std::string& AnimatorPlayback::stateName() const {
  // Gives the returned reference something lasting to point to when there is no state.
  static const std::string none;
  return current_.state >= 0 ? controller_->states[current_.state].name : none;
}

float AnimatorPlayback::normalizedTime() const {
  if (current_.state < 0) return 0;
  const float len = controller_->states[current_.state].clip->length;
  // Keeps counting past 1: 5 seconds into a 2 second clip is 2.5. A clip without length counts as
  // finished, which meets an exit time of 1 or less straight away.
  return len > 0 ? current_.time / len : 1.0f;
}

float AnimatorPlayback::blendWeight() const {
  if (next_.state < 0) return 0;
  // At 0.1 seconds into a 0.25 second blend the weight is 0.4. The duration test avoids a division
  // by zero.
  return blendDuration_ > 0 ? std::clamp(blendElapsed_ / blendDuration_, 0.0f, 1.0f) : 1.0f;
}

// All conditions must hold together. An empty list passes, which leaves the decision to the exit
// time.
bool AnimatorPlayback::conditionsHold(const AnimatorTransition& t) const {
  for (const auto& c : t.conditions) {
    const bool v = values_[c.parameter];
    if (controller_->parameters[c.parameter].kind == AnimatorParameter::Kind::Trigger ? !v : v != c.value) return false;
  }
  return true;
}

void AnimatorPlayback::take(const AnimatorTransition& t) {
  // Triggers are used up by the transition they fire.
  for (const auto& c : t.conditions)
    if (controller_->parameters[c.parameter].kind == AnimatorParameter::Kind::Trigger) values_[c.parameter] = false;
  if (t.duration <= 0) {
    // An instant switch. The new state has not run yet, so its events at time 0 come with the next
    // `advance`.
    current_ = Slot{t.to, 0, true};
    next_ = {};
    return;
  }
  // The target runs beside the current state, which keeps playing until `advance` moves the target
  // into its place.
  next_ = Slot{t.to, 0, true};
  blendElapsed_ = 0;
  blendDuration_ = t.duration;
}

// Moves one slot forward and reports the events in the window after `prev` up to and including the
// new time. As only one end is included, an event at 0.5 with steps of 0.5 fires in the first step
// and not again in the second.
void AnimatorPlayback::run(Slot& s, float dt, std::vector<const AnimationEvent*>& fired) {
  const AnimatorState& st = controller_->states[s.state];
  const float prev = s.time;
  // Negative speeds count as 0. The time is left unwrapped, so it can be compared across passes of
  // a loop and counted by `normalizedTime`.
  s.time += dt * std::max(0.0f, st.speed);
  const AnimationClip& clip = *st.clip;
  if (!clip.events.empty()) {
    const float len = clip.length;
    const bool first = s.fresh;
    // An event at 0 is never later than a start at 0, so the first run of a slot also accepts the
    // starting moment itself.
    auto due = [&](float at) { return (at > prev || (first && at == prev)) && at <= s.time; };
    if (clip.loop && len > 0) {
      // Every pass of the loop fires its events again; a runaway step is capped.
      const int c0 = static_cast<int>(prev / len), c1 = std::min(static_cast<int>(s.time / len), c0 + 64);
      // Tests each event at its place in every pass touched. With length 2 and a step from 1.5 to
      // 4.5, the passes are 0 to 2, and an event at 0.5 is tried at 0.5, 2.5 and 4.5 and fires for
      // the last two. Events beyond the length are skipped, as a looping pass never gets to them.
      for (int c = c0; c <= c1; ++c)
        for (const auto& e : clip.events)
          if (e.time <= len && due(c * len + e.time)) fired.push_back(&e);
    } else {
      // Here time simply runs on past the end, so each event is passed once, including one placed
      // later than the clip's length.
      for (const auto& e : clip.events)
        if (due(e.time)) fired.push_back(&e);
    }
  }
  // Cleared even by a step of 0 seconds, which already fires the events at time 0, so they do not
  // repeat.
  s.fresh = false;
}

void AnimatorPlayback::advance(float dt, std::vector<const AnimationEvent*>& fired) {
  if (!controller_ || current_.state < 0) return;
  // Written as a negation so that NaN, like a negative step, becomes 0.
  if (!(dt >= 0)) dt = 0;
  run(current_, dt, fired);
  if (next_.state >= 0) {
    // Both states report events during a blend, the current one's first.
    run(next_, dt, fired);
    blendElapsed_ += dt;
    if (blendElapsed_ >= blendDuration_) {
      // The whole slot moves over, time included, so the new state carries on instead of
      // restarting. With steps of 0.1 and a 0.25 second blend, the third step ends it with the new
      // state 0.3 seconds in at speed 1.
      current_ = next_;
      next_ = {};
    }
    // No transition is looked at while blending, nor in the step that ends the blend, so a blend
    // is cut short only by `play`, `reset` or a new controller.
    return;
  }
  // Taken after the state has run, so an exit time reached within this step counts now.
  const float nt = normalizedTime();
  // Order in the content is priority: the first transition that passes its tests wins.
  for (const auto& t : controller_->transitions) {
    if (t.from >= 0 && t.from != current_.state) continue;
    if (t.from < 0 && t.to == current_.state) continue;  // "Any" never re-enters the state it is in
    if (t.hasExitTime && nt < t.exitTime) continue;
    if (!conditionsHold(t)) continue;
    take(t);
    // At most one transition per step: `take` may have changed the state, and `nt` belongs to the
    // old one. A chain of instant transitions therefore needs one `advance` for each link.
    break;
  }
}

}  // namespace platform::fx
