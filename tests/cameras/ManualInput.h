/*
 * Lets a test play the part of the input device. The helper methods build events and append them
 * to one shared queue, and poll hands that queue over in the order it was filled.
 */
#pragma once
// An input backend the test drives by hand: what is queued reaches Input at the next frame.
#include <vector>

#include "platform/input/Input.h"

namespace camtest {

using platform::input::InputEvent;

struct ManualInput : platform::input::InputBackend {
  bool touchScreen = false;
  std::vector<InputEvent> queued;

  void poll(double, std::vector<InputEvent>& out) override {
    out.insert(out.end(), queued.begin(), queued.end());
    // Emptying the queue after the copy means an event is delivered once; otherwise a key press
    // would repeat at every poll.
    queued.clear();
  }
  bool hasTouchScreen() const override { return touchScreen; }

  void key(platform::input::KeyCode k, bool down) {
    InputEvent e;
    e.type = down ? InputEvent::Type::KeyDown : InputEvent::Type::KeyUp;
    e.key = k;
    queued.push_back(e);
  }
  void mouseTo(glm::vec2 p, glm::vec2 delta = {0, 0}) {
    InputEvent e;
    e.type = InputEvent::Type::MouseMove;
    e.position = p;
    e.delta = delta;
    queued.push_back(e);
  }
  void finger(InputEvent::Type type, int id, glm::vec2 p) {
    InputEvent e;
    e.type = type;
    e.finger = id;
    e.position = p;
    queued.push_back(e);
  }
};

}  // namespace camtest
