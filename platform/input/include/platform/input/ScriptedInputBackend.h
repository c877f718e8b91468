#pragma once
// Replays an input script (format in InputScript.h) as if a player were at the controls.
#include <map>
#include <memory>
#include <string>

#include "platform/input/InputBackend.h"
#include "platform/input/InputScript.h"

namespace platform::input {

class ScriptedInputBackend : public InputBackend {
 public:
  explicit ScriptedInputBackend(InputScript script);
  // Reads and parses a script file; null with "FILE: line N: ..." in `error`.
  static std::unique_ptr<ScriptedInputBackend> load(const std::string& path, std::string& error);

  // Script times count from the `now` of the first poll.
  void poll(double now, std::vector<InputEvent>& out) override;
  bool hasTouchScreen() const override { return script_.touchScreen; }
  // Every line has been played and nothing is still gliding or waiting for the next frame.
  bool finished() const;

 private:
  struct Glide {
    bool mouse = true;
    std::int64_t finger = 0;
    glm::vec2 from{0.0f}, to{0.0f};
    double start = 0, end = 0;
    bool releaseAtEnd = false;  // a drag lets go where it ends
  };
  void run(const ScriptStep& step, std::vector<InputEvent>& out);
  void finishGlides(double t, std::vector<InputEvent>& out);
  void startGlide(Glide g, std::vector<InputEvent>& out);
  void stopGlides(bool mouse, std::int64_t finger, std::vector<InputEvent>& out);
  void endGlide(const Glide& g, std::vector<InputEvent>& out);
  void moveMouse(glm::vec2 to, std::vector<InputEvent>& out);
  void moveFinger(std::int64_t finger, glm::vec2 to, std::vector<InputEvent>& out);
  void release(bool mouse, std::int64_t finger, std::vector<InputEvent>& out);

  InputScript script_;
  std::size_t next_ = 0;
  bool started_ = false;
  double origin_ = 0;
  glm::vec2 mouse_{0.0f};
  std::map<std::int64_t, glm::vec2> fingers_;  // fingers that are down
  std::vector<Glide> glides_;
  std::vector<InputEvent> nextFrame_;           // the up halves of taps
  std::int64_t nextPointerFinger_ = -1;         // taps and drags use fingers the script cannot name
};

}  // namespace platform::input
