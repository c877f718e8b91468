// Input inside the engine's frame: components see this frame's input from their first call.
#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/input/InputScript.h"
#include "platform/input/InputSystem.h"
#include "platform/input/ScriptedInputBackend.h"

namespace {

using namespace platform;
using namespace platform::input;

struct KeyWatcher : Component {
  std::vector<std::string> seen;
  // The first query that holds wins, so each call adds exactly one entry and seen reads as a
  // frame-by-frame log.
  void onFrame() override {
    if (Input::getKeyDown(Key::PageUp)) seen.push_back("pressed");
    else if (Input::getKey(Key::PageUp)) seen.push_back("held");
    else if (Input::getKeyUp(Key::PageUp)) seen.push_back("released");
    else seen.push_back("-");
  }
};

TEST(InputSystem, ComponentsSeeTheFramesInputOnTheEnginesClock) {
  InputScript script;
  std::string error;
  ASSERT_TRUE(parseInputScript("0.1 key down pageup\n0.3 key up pageup\n", script, error)) << error;
  ScriptedInputBackend backend(std::move(script));
  Engine engine;
  {
    InputSystem input(&backend);
    engine.addSystem(&input);
    KeyWatcher* w = engine.createObject("watcher")->addComponent<KeyWatcher>();
    for (int i = 0; i < 6; ++i) engine.frame(0.1f);
    // The press stamped 0.1 has to show up in the second call and the release stamped 0.3 in the
    // fourth, so the first frame must read the script at a time before 0.1.
    EXPECT_EQ(w->seen, (std::vector<std::string>{"-", "pressed", "held", "released", "-", "-"}));
    // The engine was given the address of input, which dies at the end of this block while engine
    // lives on.
    engine.removeSystem(&input);
  }
  EXPECT_EQ(Input::backend(), nullptr);
}

}  // namespace
