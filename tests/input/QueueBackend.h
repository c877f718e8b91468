/*
 * Test code queues input events through builder calls that return the backend, so several can be
 * chained, and the next poll hands them over in the order they were queued. InputFixture puts such
 * a backend behind the static Input class and steps a clock of its own. A test queues events,
 * calls frame(), then asks Input what it saw.
 */
#pragma once
// A backend the test fills by hand: each frame hands over what was queued since the last one.
#include "platform/input/Input.h"

namespace test {

using namespace platform::input;

class QueueBackend : public InputBackend {
 public:
  bool touchScreen = false;
  std::vector<InputEvent> queued;
  // Appends to out without clearing it, then empties the queue so that no event is delivered
  // twice. The time argument is ignored.
  void poll(double, std::vector<InputEvent>& out) override {
    out.insert(out.end(), queued.begin(), queued.end());
    queued.clear();
  }
  bool hasTouchScreen() const override { return touchScreen; }

  QueueBackend& key(KeyCode k, bool down) {
    InputEvent e;
    e.type = down ? InputEvent::Type::KeyDown : InputEvent::Type::KeyUp;
    e.key = k;
    queued.push_back(e);
    return *this;
  }
  QueueBackend& button(int b, bool down) {
    InputEvent e;
    e.type = down ? InputEvent::Type::MouseDown : InputEvent::Type::MouseUp;
    e.button = b;
    queued.push_back(e);
    return *this;
  }
  QueueBackend& mouseTo(glm::vec2 p, glm::vec2 delta) {
    InputEvent e;
    e.type = InputEvent::Type::MouseMove;
    e.position = p;
    e.delta = delta;
    queued.push_back(e);
    return *this;
  }
  QueueBackend& finger(InputEvent::Type type, std::int64_t f, glm::vec2 p = {}) {
    InputEvent e;
    e.type = type;
    e.finger = f;
    e.position = p;
    queued.push_back(e);
    return *this;
  }
  QueueBackend& plain(InputEvent::Type type) {
    InputEvent e;
    e.type = type;
    queued.push_back(e);
    return *this;
  }
};

// Installs a fresh QueueBackend for one test and removes it afterwards.
struct InputFixture {
  QueueBackend backend;
  double now = 0;
  InputFixture() {
    Input::reset();
    Input::setBackend(&backend);
  }
  // Input holds a plain pointer to the backend member, so it is taken out before that member is
  // destroyed.
  ~InputFixture() {
    Input::setBackend(nullptr);
    Input::reset();
  }
  void frame() {
    now += 1.0 / 60.0;
    Input::beginFrame(now);
  }
};

}  // namespace test
