/*
 * Turns a backend's raw events into per-frame key, button, touch and axis readings. beginFrame
 * drops the last frame's edges, replays the events that frame put off, polls the backend for new
 * ones and passes each through apply, which updates the single shared State. Only then is the left
 * button mapped to a touch, once the frame's final mouse position and motion are known. The
 * getters read State, so they describe the most recent beginFrame.
 */
#include "platform/input/Input.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <cstdint>
#include <set>
#include <string>
#include <utility>

#include "platform/core/Log.h"

namespace platform::input {
namespace {

struct Buttons {
  std::bitset<Key::Count> held, pressed, released;
  // The bitset's operator[] does no range check, so a code from a backend or a caller has to pass
  // here first; -1 and 512 both fail.
  bool valid(int i) const { return i >= 0 && i < static_cast<int>(held.size()); }
};

struct MouseButtons {
  std::bitset<MouseButton::Count> held, pressed, released;
};

// A touch as Input tracks it: the listed Touch plus the source's finger id.
struct TrackedTouch {
  Touch touch;
  std::int64_t finger = 0;
  // Marks the touch made from the left button. Its finger stays 0, so findFinger skips it rather
  // than confuse it with a source finger 0.
  bool fromMouse = false;
};

// What an event acts on; a second transition of the same target in one frame waits a frame.
enum class TargetKind { Key, Button, Finger };
using Target = std::pair<TargetKind, std::int64_t>;

struct State {
  InputBackend* backend = nullptr;
  Buttons keys;
  MouseButtons mouse;
  glm::vec2 mousePosition{0.0f};
  glm::vec2 mouseDelta{0.0f};
  glm::vec2 wheel{0.0f};
  bool cursorVisible = true;
  bool cursorLocked = false;
  std::vector<TrackedTouch> tracked;
  std::vector<Touch> touches;
  std::vector<InputEvent> deferred;
  std::vector<InputEvent> incoming;
  std::set<Target> transitioned;  // targets that already changed this frame
  std::set<Target> waiting;       // targets with an event put off to the next frame
  std::set<std::string, std::less<>> unknownAxes;  // warned about once each
  bool keysBlocked = false;
};

// Built on first use, so it is ready even for calls made during static initialisation. Nothing
// locks it: calls belong on one thread.
State& state() {
  static State s;
  return s;
}

bool isTransition(const InputEvent& e) {
  using T = InputEvent::Type;
  switch (e.type) {
    case T::KeyDown: case T::KeyUp: case T::MouseDown: case T::MouseUp:
    case T::TouchDown: case T::TouchUp: case T::TouchCancel:
      return true;
    default:
      return false;
  }
}

// False means the event is never put off: mouse motion, wheel and focus. TouchMove does have a
// target, because a move that follows a waiting up or down of its finger must stay behind it.
bool targetOf(const InputEvent& e, Target& t) {
  using T = InputEvent::Type;
  switch (e.type) {
    case T::KeyDown: case T::KeyUp: t = {TargetKind::Key, e.key}; return true;
    case T::MouseDown: case T::MouseUp: t = {TargetKind::Button, e.button}; return true;
    case T::TouchDown: case T::TouchMove: case T::TouchUp: case T::TouchCancel:
      t = {TargetKind::Finger, e.finger};
      return true;
    default:
      return false;
  }
}

// Skips finished touches, so a late move for a lifted finger finds nothing. The pointer is good
// only until tracked grows or shrinks.
TrackedTouch* findFinger(State& s, std::int64_t finger) {
  for (auto& t : s.tracked)
    if (!t.fromMouse && t.finger == finger && t.touch.phase != TouchPhase::Ended &&
        t.touch.phase != TouchPhase::Cancelled)
      return &t;
  return nullptr;
}

// A finished touch keeps its id until startFrame erases it. With 0 and 1 down, if 0 lifts and a
// new finger lands in the same frame, the new one becomes 2; a frame later it would become 0.
int freeTouchId(const State& s) {
  for (int id = 0;; ++id) {
    bool used = std::any_of(s.tracked.begin(), s.tracked.end(),
                            [id](const TrackedTouch& t) { return t.touch.fingerId == id; });
    if (!used) return id;
  }
}

void apply(State& s, const InputEvent& e);

// Lets go of everything: keys and buttons come up, touches are cancelled.
void releaseAll(State& s) {
  // Going through apply keeps the rule of one change per frame: a key pressed in this very frame
  // has its KeyUp put off, so the press is still seen.
  for (int k = 0; k < Key::Count; ++k)
    if (s.keys.held[k]) {
      InputEvent up;
      up.type = InputEvent::Type::KeyUp;
      up.key = k;
      apply(s, up);
    }
  for (int b = 0; b < MouseButton::Count; ++b)
    if (s.mouse.held[b]) {
      InputEvent up;
      up.type = InputEvent::Type::MouseUp;
      up.button = b;
      apply(s, up);
    }
  // The touch made from the mouse is not cancelled here; updateMouseTouch ends it once the left
  // button's MouseUp has been applied.
  std::vector<std::int64_t> fingers;
  for (auto& t : s.tracked)
    if (!t.fromMouse && t.touch.phase != TouchPhase::Ended && t.touch.phase != TouchPhase::Cancelled)
      fingers.push_back(t.finger);
  for (auto f : fingers) {
    InputEvent c;
    c.type = InputEvent::Type::TouchCancel;
    c.finger = f;
    apply(s, c);
  }
}

// Applies one event now, or puts it off to the next frame if its target already changed in
// this one (or has something waiting, so the order is kept).
void apply(State& s, const InputEvent& e) {
  using T = InputEvent::Type;
  Target target;
  if (targetOf(e, target)) {
    // Down, up, down of one key in a single poll takes three frames: the first down applies and
    // the other two are put off; next frame the up applies and the down is put off again. The
    // waiting test covers moves as well, so a finger's move cannot overtake its own deferred up.
    if (s.waiting.count(target) || (isTransition(e) && s.transitioned.count(target))) {
      s.deferred.push_back(e);
      s.waiting.insert(target);
      return;
    }
  }
  switch (e.type) {
    case T::KeyDown:
      // An ignored repeat does not mark the key as changed, so a real KeyUp later in the same
      // frame still applies at once.
      if (!s.keys.valid(e.key) || s.keys.held[e.key]) return;  // repeats are not presses
      s.keys.held[e.key] = s.keys.pressed[e.key] = true;
      s.transitioned.insert(target);
      return;
    case T::KeyUp:
      if (!s.keys.valid(e.key) || !s.keys.held[e.key]) return;
      s.keys.held[e.key] = false;
      s.keys.released[e.key] = true;
      s.transitioned.insert(target);
      return;
    case T::MouseDown:
      if (e.button < 0 || e.button >= MouseButton::Count || s.mouse.held[e.button]) return;
      s.mouse.held[e.button] = s.mouse.pressed[e.button] = true;
      s.transitioned.insert(target);
      return;
    case T::MouseUp:
      if (e.button < 0 || e.button >= MouseButton::Count || !s.mouse.held[e.button]) return;
      s.mouse.held[e.button] = false;
      s.mouse.released[e.button] = true;
      s.transitioned.insert(target);
      return;
    case T::MouseMove:
      if (!s.cursorLocked) s.mousePosition = e.position;
      s.mouseDelta += e.delta;
      return;
    case T::Wheel:
      s.wheel += e.delta;
      return;
    case T::TouchDown: {
      if (findFinger(s, e.finger)) return;
      TrackedTouch t;
      t.finger = e.finger;
      t.touch.fingerId = freeTouchId(s);
      t.touch.phase = TouchPhase::Began;
      t.touch.position = e.position;
      s.tracked.push_back(t);
      s.transitioned.insert(target);
      return;
    }
    case T::TouchMove:
    case T::TouchUp: {
      TrackedTouch* t = findFinger(s, e.finger);
      if (!t) return;
      // Adds up over several moves: x going from 10 to 15 to 12 gives 5 - 3 = 2. It needs the old
      // position, so that is overwritten afterwards. A move leaves the phase for beginFrame to
      // settle.
      t->touch.deltaPosition += e.position - t->touch.position;
      t->touch.position = e.position;
      if (e.type == T::TouchUp) {
        t->touch.phase = TouchPhase::Ended;
        s.transitioned.insert(target);
      }
      return;
    }
    case T::TouchCancel: {
      TrackedTouch* t = findFinger(s, e.finger);
      if (!t) return;
      t->touch.phase = TouchPhase::Cancelled;
      s.transitioned.insert(target);
      return;
    }
    case T::FocusLost:
      releaseAll(s);
      return;
    case T::FocusGained:
      return;
  }
}

// The left button as touch 0 on a machine without a touch screen.
void updateMouseTouch(State& s) {
  auto it = std::find_if(s.tracked.begin(), s.tracked.end(),
                         [](const TrackedTouch& t) { return t.fromMouse; });
  const int left = MouseButton::Left;
  if (it == s.tracked.end()) {
    bool touchScreen = s.backend && s.backend->hasTouchScreen();
    // Tests pressed, not held, so a touch never begins midway through a hold. The touch screen
    // matters only here; a mouse touch once begun is followed to its end.
    if (!s.mouse.pressed[left] || touchScreen) return;
    TrackedTouch t;
    t.fromMouse = true;
    t.touch.fingerId = 0;
    t.touch.phase = TouchPhase::Began;
    t.touch.position = s.mousePosition;
    t.touch.deltaPosition = s.mouseDelta;
    s.tracked.push_back(t);
    return;
  }
  it->touch.position = s.mousePosition;
  it->touch.deltaPosition = s.mouseDelta;
  if (s.mouse.released[left]) it->touch.phase = TouchPhase::Ended;
}

void startFrame(State& s) {
  s.keys.pressed.reset();
  s.keys.released.reset();
  s.mouse.pressed.reset();
  s.mouse.released.reset();
  s.mouseDelta = glm::vec2(0.0f);
  s.wheel = glm::vec2(0.0f);
  s.transitioned.clear();
  // Must be empty before the put-off events run again, or apply would find their targets still
  // waiting and put them off forever.
  s.waiting.clear();
  std::erase_if(s.tracked, [](const TrackedTouch& t) {
    return t.touch.phase == TouchPhase::Ended || t.touch.phase == TouchPhase::Cancelled;
  });
  for (auto& t : s.tracked) {
    // Began lasts one frame because of this. beginFrame raises Stationary to Moved if the new
    // events leave a non-zero delta.
    t.touch.phase = TouchPhase::Stationary;
    t.touch.deltaPosition = glm::vec2(0.0f);
  }
}

}  // namespace

void Input::setBackend(InputBackend* backend) {
  State& s = state();
  s.backend = backend;
  // The new backend has not heard earlier cursor calls, so it is handed the remembered settings.
  if (backend) {
    backend->setCursorVisible(s.cursorVisible);
    backend->setCursorLocked(s.cursorLocked);
  }
}

InputBackend* Input::backend() { return state().backend; }

void Input::beginFrame(double now) {
  State& s = state();
  startFrame(s);
  std::vector<InputEvent> events;
  // Emptied before the loop because apply may append to deferred while it runs, and those events
  // belong to the next frame. The old ones go ahead of the fresh ones to keep the order.
  events.swap(s.deferred);
  s.incoming.clear();
  if (s.backend) s.backend->poll(now, s.incoming);
  events.insert(events.end(), s.incoming.begin(), s.incoming.end());
  for (const InputEvent& e : events) apply(s, e);
  // The mouse touch still has a zero delta here, so this pass settles fingers only; the mouse
  // touch gets its own pass after updateMouseTouch. Began and Ended stand even if the touch moved.
  for (auto& t : s.tracked)
    if (t.touch.phase == TouchPhase::Stationary && t.touch.deltaPosition != glm::vec2(0.0f))
      t.touch.phase = TouchPhase::Moved;
  updateMouseTouch(s);
  for (auto& t : s.tracked)
    if (t.fromMouse && t.touch.phase == TouchPhase::Stationary &&
        t.touch.deltaPosition != glm::vec2(0.0f))
      t.touch.phase = TouchPhase::Moved;
  s.touches.clear();
  for (auto& t : s.tracked) s.touches.push_back(t.touch);
}

// Keeps the backend pointer; deferred events, the key block and the record of axis warnings go
// with the rest.
void Input::reset() {
  State& s = state();
  InputBackend* backend = s.backend;
  s = State{};
  s.backend = backend;
}

// The block acts when a key is read, not when its events arrive. A key held throughout reads as
// held again afterwards, but its getKeyDown frame has passed.
void Input::setKeysBlocked(bool blocked) { state().keysBlocked = blocked; }
bool Input::keysBlocked() { return state().keysBlocked; }

bool Input::getKey(KeyCode key) {
  const State& s = state();
  return !s.keysBlocked && s.keys.valid(key) && (s.keys.held[key] || s.keys.pressed[key]);
}
bool Input::getKeyDown(KeyCode key) {
  const State& s = state();
  return !s.keysBlocked && s.keys.valid(key) && s.keys.pressed[key];
}
bool Input::getKeyUp(KeyCode key) {
  const State& s = state();
  return !s.keysBlocked && s.keys.valid(key) && s.keys.released[key];
}
bool Input::anyKey() {
  const State& s = state();
  return s.keys.held.any() || s.keys.pressed.any() || s.mouse.held.any() || s.mouse.pressed.any();
}
bool Input::anyKeyDown() {
  const State& s = state();
  return s.keys.pressed.any() || s.mouse.pressed.any();
}

glm::vec2 Input::mousePosition() { return state().mousePosition; }
glm::vec2 Input::mouseDelta() { return state().mouseDelta; }
glm::vec2 Input::mouseScrollDelta() { return state().wheel; }

bool Input::getMouseButton(int button) {
  const State& s = state();
  if (button < 0 || button >= MouseButton::Count) return false;
  return s.mouse.held[button] || s.mouse.pressed[button];
}
bool Input::getMouseButtonDown(int button) {
  return button >= 0 && button < MouseButton::Count && state().mouse.pressed[button];
}
bool Input::getMouseButtonUp(int button) {
  return button >= 0 && button < MouseButton::Count && state().mouse.released[button];
}

void Input::setCursorVisible(bool visible) {
  State& s = state();
  s.cursorVisible = visible;
  if (s.backend) s.backend->setCursorVisible(visible);
}
bool Input::cursorVisible() { return state().cursorVisible; }
void Input::setCursorLocked(bool locked) {
  State& s = state();
  s.cursorLocked = locked;
  if (s.backend) s.backend->setCursorLocked(locked);
}
bool Input::cursorLocked() { return state().cursorLocked; }

bool Input::touchSupported() {
  const State& s = state();
  return s.backend && s.backend->hasTouchScreen();
}
int Input::touchCount() { return static_cast<int>(state().touches.size()); }
int Input::activeTouchCount() {
  const auto& t = state().touches;
  return static_cast<int>(std::count_if(t.begin(), t.end(), [](const Touch& x) {
    return x.phase != TouchPhase::Ended && x.phase != TouchPhase::Cancelled;
  }));
}
Touch Input::getTouch(int index) {
  const auto& t = state().touches;
  if (index < 0 || index >= static_cast<int>(t.size())) {
    log::error("Touch index " + std::to_string(index) + " is out of range (" +
               std::to_string(t.size()) + " touches)");
    return Touch{};
  }
  return t[index];
}
// The next beginFrame replaces the contents behind this reference; copy a Touch to keep it longer.
const std::vector<Touch>& Input::touches() { return state().touches; }

float Input::getAxis(std::string_view name) {
  State& s = state();
  int component;
  if (name == "Mouse X") {
    component = 0;
  } else if (name == "Mouse Y") {
    component = 1;
  } else {
    if (s.unknownAxes.emplace(name).second)
      log::warning("Input axis \"" + std::string(name) + "\" is not set up");
    return 0.0f;
  }
  glm::vec2 motion = s.mouseDelta;
  // With no finger listed the mouse motion stands. A finger in its Ended frame is still listed, so
  // its last movement counts: 30 pixels to the right read as 3.
  if (touchSupported()) {
    for (const TrackedTouch& t : s.tracked)
      if (!t.fromMouse) {
        motion = t.touch.deltaPosition;
        break;
      }
  }
  return motion[component] * kMouseAxisPerPixel;
}

}  // namespace platform::input
