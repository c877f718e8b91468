// The demo canvas played headless from its input script, through the input system: the mouse
// and its touch 0 must act as one pointer (one click per tap, never two).
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/input/InputSystem.h"
#include "platform/input/ScriptedInputBackend.h"
#include "platform/ui/InputPointers.h"
#include "platform/ui/Ui.h"

namespace {

using namespace platform;
using namespace platform::ui;

// Plays input scripts against the demo scene without a window and compares the text of three
// labels with what the taps and drags should have caused. Each test passes a script and a length
// in seconds to run(), which builds its own engine, scripted backend, input system and UI, steps
// them at a fixed 60 frames a second and returns the labels joined in one string. The simulated
// time must outlast the last scripted event, or its effect is missing from the result.
class DemoScriptTest : public ::testing::Test {
 protected:
  // The input state is reached through static calls and outlives a test, so it is reset on both
  // sides to keep held buttons or touches from leaking into the next one.
  void SetUp() override { input::Input::reset(); }
  void TearDown() override { input::Input::reset(); }

  std::string run(const std::string& scriptText, float seconds) {
    input::InputScript script;
    std::string error;
    EXPECT_TRUE(input::parseInputScript(scriptText, script, error)) << error;
    input::ScriptedInputBackend backend(script);
    Engine engine{EngineConfig{}};
    input::InputSystem inputSystem(&backend);
    UISystem ui;
    engine.addSystem(&inputSystem);
    engine.addSystem(&ui);
    ui.setScreenSize({1280, 720});
    EXPECT_TRUE(engine.loadSceneFile("scenes/demo_ui.json", error)) << error;
    // Time is simulated, not waited for: 4.5 seconds becomes 270 frames of 1/60 s.
    for (int f = 0; f < static_cast<int>(seconds * 60); ++f) engine.frame(1.0f / 60);
    auto label = [&](const char* path) { return engine.find(path)->getComponent<Text>()->text(); };
    std::string out = label("Canvas/Panel/ClicksLabel") + " | " + label("Canvas/Panel/LightsLabel") + " | " +
                      label("Canvas/Panel/ThrottleLabel");
    // Both systems are locals declared after the engine and so die before it; the engine was given
    // their addresses and must let go of them first.
    engine.removeSystem(&ui);
    engine.removeSystem(&inputSystem);
    return out;
  }
};

TEST_F(DemoScriptTest, ScriptFileFromContentPlaysTheDemo) {
  std::string text;
  std::ifstream in(std::string(std::getenv("TRAIN_CONTENT_DIR")) + "/ui/demo_ui_script.txt");
  ASSERT_TRUE(in) << "content/ui/demo_ui_script.txt";
  text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  EXPECT_EQ(run(text, 4.5f), "Clicks: 3 | Lights: On | Throttle: 8");
}

TEST_F(DemoScriptTest, TouchScreenTapsAndAMouseBesideIt) {
  // A finger taps Count twice; the mouse clicks it once more: three clicks, no doubles.
  EXPECT_EQ(run("device touch\n"
                "0.2 tap 841 194\n"
                "0.5 touch down 3 841 194\n"
                "0.6 touch up 3\n"
                "0.8 mouse move 841 194\n"
                "0.9 mouse down left\n"
                "1.0 mouse up left\n",
                1.5f),
            "Clicks: 3 | Lights: Off | Throttle: 0");
}

TEST_F(DemoScriptTest, TwoFingersOperateTwoWidgetsAtOnce) {
  // Touch 1 drags the slider while touch 0 is still held on the toggle, so each widget has to
  // follow its own pointer.
  EXPECT_EQ(run("device touch\n"
                "0.2 touch down 0 474 360\n"   // the lights toggle
                "0.3 touch down 1 430 443\n"   // the throttle slider
                "0.4 touch move 1 760 443 0.3\n"
                "0.8 touch up 0\n"
                "0.9 touch up 1\n",
                1.5f),
            "Clicks: 0 | Lights: On | Throttle: 6");
}

}  // namespace
