/*
 * Plays a timed script as input events, one batch for each poll. A poll first sends the events
 * held over from the previous one, then runs the steps that have come due, then moves the glides,
 * which are pointer movements spread over time. Glides that end before a due step are completed
 * ahead of it, so a late frame keeps the script's order. mouse_ and fingers_ hold the last
 * position sent for each pointer: moves are compared with them, and touch releases take their
 * position from them.
 */
#include "platform/input/ScriptedInputBackend.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

namespace platform::input {
namespace {

// Frames add up their times in floating point; counting run time in whole microseconds keeps a
// step due "now" from slipping a frame and a glide from starting a hair past its start.
double toMicroseconds(double seconds) { return std::round(seconds * 1e6) / 1e6; }

InputEvent event(InputEvent::Type type) {
  InputEvent e;
  e.type = type;
  return e;
}

}  // namespace

ScriptedInputBackend::ScriptedInputBackend(InputScript script) : script_(std::move(script)) {}

// Returns null on failure, with the path put in front of the reason in error; on success error is
// left as it was.
std::unique_ptr<ScriptedInputBackend> ScriptedInputBackend::load(const std::string& path,
                                                                 std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = path + ": cannot read the input script";
    return nullptr;
  }
  std::stringstream text;
  text << in.rdbuf();
  InputScript script;
  std::string message;
  if (!parseInputScript(text.str(), script, message)) {
    error = path + ": " + message;
    return nullptr;
  }
  return std::make_unique<ScriptedInputBackend>(std::move(script));
}

// Held-over events count as unfinished, so a script that ends in a tap is not done until the poll
// that sends the tap's release.
bool ScriptedInputBackend::finished() const {
  return next_ >= script_.steps.size() && glides_.empty() && nextFrame_.empty();
}

// The first call fixes time zero, so now may come from a clock with any starting point and steps
// at time 0 run in that first poll.
void ScriptedInputBackend::poll(double now, std::vector<InputEvent>& out) {
  if (!started_) {
    started_ = true;
    origin_ = now;
  }
  const double t = toMicroseconds(now - origin_);
  // These go ahead of the new steps, so a tap's release comes before anything this frame presses.
  // The list is emptied before the steps run because they fill it again for the next frame.
  out.insert(out.end(), nextFrame_.begin(), nextFrame_.end());
  nextFrame_.clear();
  // Steps are taken in list order; one that is not yet due holds back those behind it.
  while (next_ < script_.steps.size() && script_.steps[next_].time <= t) {
    const ScriptStep& step = script_.steps[next_++];
    // With a glide ending at 1.0 and a step at 1.2, a poll at 1.5 completes the glide first and
    // then runs the step.
    finishGlides(step.time, out);
    run(step, out);
  }
  finishGlides(t, out);
  for (const Glide& g : glides_) {
    // The divisor is above zero, since startGlide stores only glides whose end is after their
    // start. A glide from 1.0 to 3.0 polled at 1.5 gives k = 0.25, a quarter of the way.
    float k = static_cast<float>((t - g.start) / (g.end - g.start));
    glm::vec2 p = g.from + (g.to - g.from) * std::clamp(k, 0.0f, 1.0f);
    if (g.mouse) moveMouse(p, out);
    else moveFinger(g.finger, p, out);
  }
}

// Completes glides by end time, earliest first, whatever order they were started in.
void ScriptedInputBackend::finishGlides(double t, std::vector<InputEvent>& out) {
  for (;;) {
    auto it = std::min_element(glides_.begin(), glides_.end(),
                               [](const Glide& a, const Glide& b) { return a.end < b.end; });
    if (it == glides_.end() || it->end > t) return;
    // Copied out because the erase destroys the element that the iterator points to.
    Glide g = *it;
    glides_.erase(it);
    endGlide(g, out);
  }
}

// Moves to the exact target first, so the pointer is there when it is released.
void ScriptedInputBackend::endGlide(const Glide& g, std::vector<InputEvent>& out) {
  if (g.mouse) moveMouse(g.to, out);
  else moveFinger(g.finger, g.to, out);
  if (g.releaseAtEnd) release(g.mouse, g.finger, out);
}

// The finger is ignored when mouse is true. A drag that is cut short still sends its release,
// otherwise its button or finger would stay down.
void ScriptedInputBackend::stopGlides(bool mouse, std::int64_t finger,
                                      std::vector<InputEvent>& out) {
  // A new glide of the same pointer takes over from the old one, which stops where it is.
  for (auto it = glides_.begin(); it != glides_.end();) {
    if (it->mouse == mouse && (mouse || it->finger == finger)) {
      if (it->releaseAtEnd) release(it->mouse, it->finger, out);
      it = glides_.erase(it);
    } else {
      ++it;
    }
  }
}

// A glide without duration is completed on the spot and never stored, which keeps poll's division
// valid.
void ScriptedInputBackend::startGlide(Glide g, std::vector<InputEvent>& out) {
  if (g.end <= g.start) endGlide(g, out);
  else glides_.push_back(g);
}

// The delta is measured from the last position sent, and a move to that same position sends
// nothing.
void ScriptedInputBackend::moveMouse(glm::vec2 to, std::vector<InputEvent>& out) {
  if (to == mouse_) return;
  InputEvent e = event(InputEvent::Type::MouseMove);
  e.position = to;
  e.delta = to - mouse_;
  mouse_ = to;
  out.push_back(e);
}

// A finger that is not down cannot move, so the call is ignored.
void ScriptedInputBackend::moveFinger(std::int64_t finger, glm::vec2 to,
                                      std::vector<InputEvent>& out) {
  auto it = fingers_.find(finger);
  if (it == fingers_.end() || it->second == to) return;
  it->second = to;
  InputEvent e = event(InputEvent::Type::TouchMove);
  e.finger = finger;
  e.position = to;
  out.push_back(e);
}

// The mouse case releases the left button, the one pointerDown presses. A finger goes up where it
// last was and is then forgotten, so a second release sends nothing.
void ScriptedInputBackend::release(bool mouse, std::int64_t finger, std::vector<InputEvent>& out) {
  if (mouse) {
    InputEvent e = event(InputEvent::Type::MouseUp);
    e.button = MouseButton::Left;
    out.push_back(e);
    return;
  }
  auto it = fingers_.find(finger);
  if (it == fingers_.end()) return;
  InputEvent e = event(InputEvent::Type::TouchUp);
  e.finger = finger;
  e.position = it->second;
  fingers_.erase(it);
  out.push_back(e);
}

// Turns one step into events. Movements with a duration are only started here; poll carries them
// on.
void ScriptedInputBackend::run(const ScriptStep& step, std::vector<InputEvent>& out) {
  using K = ScriptStep::Kind;
  using T = InputEvent::Type;
  // Presses at a point with whichever pointer the script uses. Each touch press takes a fresh
  // finger number, counting down, so overlapping taps and drags stay apart. The mouse is moved
  // before the button goes down, so the press lands on the point.
  auto pointerDown = [&](glm::vec2 at) -> std::int64_t {
    if (script_.touchScreen) {
      std::int64_t f = nextPointerFinger_--;
      fingers_[f] = at;
      InputEvent e = event(T::TouchDown);
      e.finger = f;
      e.position = at;
      out.push_back(e);
      return f;
    }
    moveMouse(at, out);
    InputEvent e = event(T::MouseDown);
    e.button = MouseButton::Left;
    out.push_back(e);
    return 0;
  };
  switch (step.kind) {
    case K::KeyDown: case K::KeyUp: case K::KeyTap: {
      InputEvent e = event(step.kind == K::KeyUp ? T::KeyUp : T::KeyDown);
      e.key = step.key;
      out.push_back(e);
      // The release waits for the next poll, so the key is down for a whole frame.
      if (step.kind == K::KeyTap) {
        e.type = T::KeyUp;
        nextFrame_.push_back(e);
      }
      return;
    }
    case K::MouseMove: {
      stopGlides(true, 0, out);
      Glide g;
      g.mouse = true;
      g.from = mouse_;
      g.to = step.position;
      g.start = step.time;
      // Rounded to the same grid as the time in poll, so that the two compare cleanly: 0.1 + 0.2
      // comes to slightly more than 0.3 in floating point and is brought back to 0.3.
      g.end = toMicroseconds(step.time + step.seconds);
      startGlide(g, out);
      return;
    }
    case K::MouseDown: case K::MouseUp: {
      InputEvent e = event(step.kind == K::MouseDown ? T::MouseDown : T::MouseUp);
      e.button = step.button;
      out.push_back(e);
      return;
    }
    case K::Wheel: {
      InputEvent e = event(T::Wheel);
      e.delta = step.position;
      out.push_back(e);
      return;
    }
    case K::TouchDown: {
      // A finger already down is not pressed again, so each TouchDown sent has one matching end.
      if (fingers_.count(step.finger)) return;
      fingers_[step.finger] = step.position;
      InputEvent e = event(T::TouchDown);
      e.finger = step.finger;
      e.position = step.position;
      out.push_back(e);
      return;
    }
    case K::TouchMove: {
      auto it = fingers_.find(step.finger);
      if (it == fingers_.end()) return;
      stopGlides(false, step.finger, out);
      Glide g;
      g.mouse = false;
      g.finger = step.finger;
      g.from = it->second;
      g.to = step.position;
      g.start = step.time;
      g.end = toMicroseconds(step.time + step.seconds);
      startGlide(g, out);
      return;
    }
    case K::TouchUp: case K::TouchCancel: {
      // The glides are dropped without stopGlides, which could send a release of its own; the
      // event below is the one end of this touch, at the position reached so far.
      std::erase_if(glides_, [&](const Glide& g) { return !g.mouse && g.finger == step.finger; });
      auto it = fingers_.find(step.finger);
      if (it == fingers_.end()) return;
      InputEvent e = event(step.kind == K::TouchUp ? T::TouchUp : T::TouchCancel);
      e.finger = step.finger;
      e.position = it->second;
      fingers_.erase(it);
      out.push_back(e);
      return;
    }
    case K::Tap: {
      std::int64_t f = pointerDown(step.position);
      if (script_.touchScreen) {
        // The finger is forgotten at once, so no later step can move it; the held-over TouchUp
        // already carries its position.
        fingers_.erase(f);
        InputEvent e = event(T::TouchUp);
        e.finger = f;
        e.position = step.position;
        nextFrame_.push_back(e);
      } else {
        InputEvent e = event(T::MouseUp);
        e.button = MouseButton::Left;
        nextFrame_.push_back(e);
      }
      return;
    }
    case K::Drag: {
      // Done before the press, so an unfinished mouse drag sends its MouseUp ahead of the new
      // MouseDown.
      if (!script_.touchScreen) stopGlides(true, 0, out);
      Glide g;
      g.mouse = !script_.touchScreen;
      g.finger = pointerDown(step.position);
      g.from = step.position;
      g.to = step.end;
      g.start = step.time;
      g.end = toMicroseconds(step.time + step.seconds);
      g.releaseAtEnd = true;
      startGlide(g, out);
      return;
    }
    case K::FocusLost: case K::FocusGained: {
      bool gained = step.kind == K::FocusGained;
      out.push_back(event(gained ? T::FocusGained : T::FocusLost));
      // The listener is called during the poll itself, while the event waits in out for whoever
      // reads it.
      if (listener_) listener_->focusChanged(gained);
      return;
    }
    case K::Quit:
      if (listener_) listener_->quitRequested();
      return;
  }
}

}  // namespace platform::input
