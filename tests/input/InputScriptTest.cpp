// The input script: its parser, and replaying it through Input frame by frame.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include <glm/geometric.hpp>

#include "platform/input/Input.h"
#include "platform/input/InputScript.h"
#include "platform/input/ScriptedInputBackend.h"

namespace {

using namespace platform::input;
using Kind = ScriptStep::Kind;

TEST(InputScriptParse, GoodFile) {
  const char* text = R"(# a short run
device touch

0     key down W        # throttle
0.5   key up w
0.5   key tap PageUp
1     key down 306
1.25  mouse move 10 20
1.25  mouse move 30 40 0.5
1.5   mouse down right
1.5   mouse up 1
2     wheel -1
2     wheel 0.5 2
3     touch down 0 100 200
3     touch move 0 150 200 0.25
3.5   touch up 0
3.5   touch cancel 4
4     tap 640 360
4     drag 10 10 300 10 1.5
6     focus lost
6     FOCUS Gained
7     quit
)";
  InputScript s;
  std::string error;
  ASSERT_TRUE(parseInputScript(text, s, error)) << error;
  EXPECT_TRUE(s.touchScreen);
  // Nineteen timed lines make nineteen steps; the comment, device and blank lines make none. This
  // is an ASSERT because the checks below index into the list.
  ASSERT_EQ(s.steps.size(), 19u);
  const ScriptStep& first = s.steps[0];
  EXPECT_EQ(first.kind, Kind::KeyDown);
  EXPECT_EQ(first.key, Key::W);
  EXPECT_EQ(first.line, 4);
  EXPECT_EQ(s.steps[2].kind, Kind::KeyTap);
  EXPECT_EQ(s.steps[2].key, Key::PageUp);
  // A key may also be given by its number: 306 is left Control.
  EXPECT_EQ(s.steps[3].key, Key::LeftControl);
  EXPECT_EQ(s.steps[5].seconds, 0.5);
  EXPECT_EQ(s.steps[5].position, glm::vec2(30, 40));
  EXPECT_EQ(s.steps[6].button, MouseButton::Right);
  // The button was written as "right" in one line and as 1 in the next; both mean the same one.
  EXPECT_EQ(s.steps[7].button, MouseButton::Right);
  // A single wheel number is the vertical amount, so -1 becomes (0, -1). With two numbers the
  // horizontal one comes first.
  EXPECT_EQ(s.steps[8].position, glm::vec2(0, -1));
  EXPECT_EQ(s.steps[9].position, glm::vec2(0.5f, 2));
  EXPECT_EQ(s.steps[11].finger, 0);
  EXPECT_EQ(s.steps[11].seconds, 0.25);
  EXPECT_EQ(s.steps[13].kind, Kind::TouchCancel);
  // Finger 4 was never put down. The parser checks the form of a line, not whether the finger is
  // on the screen.
  EXPECT_EQ(s.steps[13].finger, 4);
  EXPECT_EQ(s.steps[15].kind, Kind::Drag);
  EXPECT_EQ(s.steps[15].end, glm::vec2(300, 10));
  EXPECT_EQ(s.steps[15].seconds, 1.5);
  // Written "FOCUS Gained" in the script: the case of words does not matter.
  EXPECT_EQ(s.steps[17].kind, Kind::FocusGained);
  EXPECT_EQ(s.steps[18].kind, Kind::Quit);
  EXPECT_EQ(s.steps[18].time, 7.0);
}

TEST(InputScriptParse, EmptyScriptIsFineAndDefaultsToMouse) {
  InputScript s;
  std::string error;
  ASSERT_TRUE(parseInputScript("\n  # nothing\n\n", s, error));
  EXPECT_FALSE(s.touchScreen);
  EXPECT_TRUE(s.steps.empty());
}

TEST(InputScriptParse, MalformedLinesNameTheLineAndTheFault) {
  struct Case {
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {"0 key down wq", "line 1: unknown key \"wq\""},
      {"0 key down 9999", "line 1: unknown key \"9999\""},
      {"0 key press w", "line 1: expected \"key down|up|tap KEY\""},
      {"0 key down", "line 1: expected \"key down|up|tap KEY\""},
      {"0 key down w s", "line 1: expected \"key down|up|tap KEY\""},
      {"soon key down w", "line 1: expected a time in seconds, got \"soon\""},
      {"-1 key down w", "line 1: a time cannot be negative, got \"-1\""},
      {"nan quit", "line 1: expected a time in seconds, got \"nan\""},
      {"1 quit\n\n0.5 quit", "line 3: time goes backwards: 0.5 after 1"},
      {"1", "line 1: expected a command after the time"},
      {"1 jump", "line 1: unknown command \"jump\""},
      {"1 mouse move 10", "line 1: expected \"mouse move X Y [SECONDS]\""},
      {"1 mouse move 10 y", "line 1: expected a number, got \"y\""},
      {"1 mouse move 10 20 -2", "line 1: a duration cannot be negative, got \"-2\""},
      {"1 mouse down thumb", "line 1: unknown mouse button \"thumb\""},
      {"1 mouse fly", "line 1: expected \"mouse move|down|up ...\""},
      {"1 wheel", "line 1: expected \"wheel [DX] DY\""},
      {"1 wheel 1 2 3", "line 1: expected \"wheel [DX] DY\""},
      {"1 touch down 0 5 5", "line 1: touch lines need \"device touch\" at the top of the script"},
      {"device touch\n1 touch down -1 5 5",
       "line 2: expected a finger number (0 or more), got \"-1\""},
      {"device touch\n1 touch down 0 5", "line 2: expected \"touch down ID X Y\""},
      {"device touch\n1 touch lift 0", "line 2: expected \"touch down|move|up|cancel ...\""},
      {"device touch\n1 touch up", "line 2: expected \"touch up|cancel ID\""},
      {"1 tap 5", "line 1: expected \"tap X Y\""},
      {"1 drag 0 0 10 10", "line 1: expected \"drag X1 Y1 X2 Y2 SECONDS\""},
      {"1 drag 0 0 10 10 -1", "line 1: a duration cannot be negative, got \"-1\""},
      {"1 focus away", "line 1: expected \"focus lost|gained\""},
      {"1 quit now", "line 1: expected \"quit\""},
      {"1 quit\ndevice touch", "line 2: \"device\" must come before the first timed line"},
      {"device pen", "line 1: unknown device \"pen\""},
      {"device", "line 1: expected \"device touch|mouse\""},
  };
  for (const Case& c : cases) {
    InputScript s;
    // Starts with a leftover step, to prove that a failed parse empties the script. That also
    // covers rows whose first line is good, such as "1 quit" before the time that goes backwards.
    s.steps.resize(1);
    std::string error;
    EXPECT_FALSE(parseInputScript(c.text, s, error)) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
    EXPECT_TRUE(s.steps.empty()) << c.text;
  }
}

TEST(InputScriptParse, KeyNames) {
  struct Case {
    const char* name;
    KeyCode key;
  };
  // A single digit is the key with that character, so "1" is 49 and not code 1, while "306" is
  // taken as a code. "return" and "enter" are two names for 13.
  const Case cases[] = {
      {"w", 119},       {"W", 119},          {"1", 49},          {"space", 32},
      {"return", 13},   {"enter", 13},       {"escape", 27},     {"up", 273},
      {"down", 274},    {"right", 275},      {"left", 276},      {"pageup", 280},
      {"PageDown", 281}, {"f1", 282},        {"f12", 293},       {"rightshift", 303},
      {"leftshift", 304}, {"rightctrl", 305}, {"leftctrl", 306},  {"rightalt", 307},
      {"leftalt", 308}, {"306", 306},        {"kp0", 256},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(keyFromName(c.name), c.key) << c.name;
    // The round trip compares codes, not names: 13 has two names, and keyName() can give back just
    // one of them.
    EXPECT_EQ(keyFromName(keyName(c.key)), c.key) << c.name;
  }
  EXPECT_FALSE(keyFromName(""));
  // Numbers are decimal; a hexadecimal form is not a key name.
  EXPECT_FALSE(keyFromName("0x20"));
  // A code without a name is written as its number.
  EXPECT_EQ(keyName(999), "999");
}

// ---- replay ----

struct Replay {
  // Owned here, while Input is handed a plain pointer, so the backend has to live until the
  // destructor has detached it.
  std::unique_ptr<ScriptedInputBackend> backend;
  int frameNo = 0;
  // Input is static, so it is reset before the new backend goes in, or keys and touches from an
  // earlier test could leak into this one. The parse check is an EXPECT because a fatal gtest
  // assertion returns from the function and cannot be used in a constructor.
  explicit Replay(const char* text) {
    InputScript s;
    std::string error;
    EXPECT_TRUE(parseInputScript(text, s, error)) << error;
    backend = std::make_unique<ScriptedInputBackend>(std::move(s));
    Input::reset();
    Input::setBackend(backend.get());
  }
  // The body runs before the members are destroyed, so Input lets go of the backend while it still
  // exists.
  ~Replay() {
    Input::setBackend(nullptr);
    Input::reset();
  }
  // Frames of 0.1 s from a start time that is not zero: script times count from the first frame.
  void frame() { Input::beginFrame(100.0 + 0.1 * frameNo++); }
  // Runs up to and including frame n, so the script time is then n times 0.1 s: framesUntil(6)
  // ends at 0.6. It does nothing if frame n has already run.
  void framesUntil(int n) {
    while (frameNo <= n) frame();
  }
};

TEST(InputScriptReplay, KeysAtTheirTimes) {
  Replay r("0.2 key down w\n0.4 key up w\n0.4 key tap space\n");
  r.framesUntil(1);  // t = 0.1
  EXPECT_FALSE(Input::getKey(Key::W));
  r.frame();  // t = 0.2
  EXPECT_TRUE(Input::getKeyDown(Key::W));
  r.frame();
  EXPECT_TRUE(Input::getKey(Key::W));
  EXPECT_FALSE(Input::getKeyDown(Key::W));
  r.frame();  // t = 0.4
  EXPECT_TRUE(Input::getKeyUp(Key::W));
  // Both steps at 0.4 are played in this one frame; the release half of the tap shows in the next.
  EXPECT_TRUE(Input::getKeyDown(Key::Space));
  r.frame();
  EXPECT_TRUE(Input::getKeyUp(Key::Space));
  EXPECT_TRUE(r.backend->finished());
}

TEST(InputScriptReplay, MouseTapIsTouchZeroAndDragGlides) {
  // The tap takes frames 0 and 1, the drag runs from 0.2 to 0.6, and the wheel turns at 1.0, which
  // is frame 10.
  Replay r("0 tap 50 60\n0.2 drag 0 0 100 0 0.4\n1 wheel 3\n");
  r.frame();  // t = 0
  EXPECT_TRUE(Input::getMouseButtonDown(MouseButton::Left));
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Began);
  EXPECT_EQ(Input::getTouch(0).position, glm::vec2(50, 60));
  r.frame();
  EXPECT_TRUE(Input::getMouseButtonUp(MouseButton::Left));
  EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Ended);

  r.frame();  // t = 0.2: down at the start
  EXPECT_EQ(Input::mousePosition(), glm::vec2(0, 0));
  EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Began);
  r.frame();  // t = 0.3: a quarter of the way
  // (0.3 - 0.2) / 0.4 is 0.25, so x is 25 of 100, and the axis reads 25 times 0.1. The tolerance
  // is there because steps of 0.1 s are not exact in binary.
  EXPECT_NEAR(Input::mousePosition().x, 25.0f, 1e-3);
  EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Moved);
  EXPECT_NEAR(Input::getAxis("Mouse X"), 2.5f, 1e-3);
  r.framesUntil(6);  // t = 0.6: at the end, and let go
  // Compared exactly: the glide has to finish on the target itself, even though the computed frame
  // time may be a rounding error away from 0.6.
  EXPECT_EQ(Input::mousePosition(), glm::vec2(100, 0));
  EXPECT_TRUE(Input::getMouseButtonUp(MouseButton::Left));
  EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Ended);
  r.framesUntil(10);
  EXPECT_EQ(Input::mouseScrollDelta(), glm::vec2(0, 3));
  EXPECT_TRUE(r.backend->finished());
}

TEST(InputScriptReplay, TwoFingerPinch) {
  // Both glides last from 0.1 to 0.3 and move the fingers 50 apart on each side, so their distance
  // grows from 100 to 200.
  Replay r(R"(device touch
0   touch down 0 100 100
0   touch down 1 200 100
0.1 touch move 0 50 100 0.2
0.1 touch move 1 250 100 0.2
0.5 touch up 0
0.5 touch up 1
)");
  r.frame();
  ASSERT_EQ(Input::touchCount(), 2);
  EXPECT_TRUE(Input::touchSupported());
  r.frame();  // t = 0.1: the glides start where the fingers are
  EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Stationary);
  r.frame();  // t = 0.2: halfway
  // Halfway from 100 to 50 is 75, and from 200 to 250 is 225. A touch move names just its target;
  // the start is the finger's own position.
  EXPECT_NEAR(Input::getTouch(0).position.x, 75.0f, 1e-3);
  EXPECT_NEAR(Input::getTouch(1).position.x, 225.0f, 1e-3);
  EXPECT_EQ(Input::getTouch(1).phase, TouchPhase::Moved);
  r.frame();  // t = 0.3: there
  float d = glm::distance(Input::getTouch(0).position, Input::getTouch(1).position);
  EXPECT_NEAR(d, 200.0f, 1e-3);
  r.framesUntil(5);
  EXPECT_EQ(Input::activeTouchCount(), 0);
  // Both touches ended in this frame, so they are listed but not active; one frame later the list
  // is empty.
  EXPECT_EQ(Input::touchCount(), 2);
  r.frame();
  EXPECT_EQ(Input::touchCount(), 0);
}

TEST(InputScriptReplay, TouchTapAndDragUseFingers) {
  Replay r("device touch\n0 tap 10 10\n0.1 drag 0 0 0 90 0.3\n");
  r.frame();
  // On a touch device the same tap command must go through a finger and leave the mouse button
  // alone.
  EXPECT_FALSE(Input::getMouseButton(MouseButton::Left));
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Began);
  r.frame();  // t = 0.1: the tap's finger ends as the drag's begins
  ASSERT_EQ(Input::touchCount(), 2);
  EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Ended);
  EXPECT_EQ(Input::getTouch(1).phase, TouchPhase::Began);
  // The tap's finger is still listed as Ended in this frame, so its id 0 is not free yet and the
  // drag gets 1.
  EXPECT_EQ(Input::getTouch(1).fingerId, 1);
  r.frame();  // t = 0.2: a third of the way, axis from the finger
  // The tap's touch has left the list, so index 0 is now the drag. (0.2 - 0.1) / 0.3 is a third,
  // and a third of 90 is 30.
  EXPECT_NEAR(Input::getTouch(0).position.y, 30.0f, 1e-3);
  EXPECT_NEAR(Input::getAxis("Mouse Y"), 3.0f, 1e-3);
  r.framesUntil(4);
  EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Ended);
  EXPECT_EQ(Input::getTouch(0).position, glm::vec2(0, 90));
}

TEST(InputScriptReplay, WindowEventsReachTheListener) {
  // Keeps the focus changes in order, so the test can tell lost then gained from the reverse. It
  // is declared before the Replay and so outlives the backend that reports to it.
  struct Listener : WindowListener {
    int quits = 0;
    std::vector<bool> focus;
    void quitRequested() override { ++quits; }
    void focusChanged(bool f) override { focus.push_back(f); }
  } listener;
  Replay r("0 key down a\n0.1 focus lost\n0.2 focus gained\n0.3 quit\n");
  r.backend->setWindowListener(&listener);
  r.frame();
  r.frame();
  // The script never lets go of the key; the loss of focus at 0.1 releases it, while the listener
  // hears of the same event.
  EXPECT_TRUE(Input::getKeyUp(Key::A));
  r.framesUntil(3);
  EXPECT_EQ(listener.quits, 1);
  EXPECT_EQ(listener.focus, (std::vector<bool>{false, true}));
}

TEST(InputScriptReplay, LoadNamesTheFile) {
  std::string path = ::testing::TempDir() + "bad_input_script.txt";
  {
    // The inner scope closes the stream, so the text is on disk before load() reads it.
    std::ofstream f(path);
    f << "0 key down w\n0.5 key down nope\n";
  }
  std::string error;
  // One good line before the bad one does not help: no backend is made, and the parser's message
  // gets the path in front.
  EXPECT_EQ(ScriptedInputBackend::load(path, error), nullptr);
  EXPECT_EQ(error, path + ": line 2: unknown key \"nope\"");
  std::remove(path.c_str());
  // With the file gone the same call fails at reading, and the new message replaces the one left
  // in error.
  EXPECT_EQ(ScriptedInputBackend::load(path, error), nullptr);
  EXPECT_EQ(error, path + ": cannot read the input script");
}

}  // namespace
