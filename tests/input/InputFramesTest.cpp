// Frame semantics of Input: keys, buttons, touches, the mouse as touch 0, axes.
#include <gtest/gtest.h>

#include "QueueBackend.h"
#include "platform/core/Log.h"

namespace {

using namespace test;
using Type = InputEvent::Type;

// The three answers for one key, compared as a whole, so a check also covers the flags that should
// be false. The order in braces is held, pressed, released: {false, false, true} is the frame of a
// release.
struct KeyState {
  bool held, pressed, released;
  bool operator==(const KeyState&) const = default;
};
// Fills the members by position, so the order of the three calls must match the fields of
// KeyState. The result describes the latest frame begun.
KeyState keyState(KeyCode k) { return {Input::getKey(k), Input::getKeyDown(k), Input::getKeyUp(k)}; }

// Tests queue events on the fixture's backend, call frame(), and then query Input. Events queued
// after a frame() show up at the next one.
class InputFrames : public ::testing::Test, public InputFixture {};

TEST_F(InputFrames, KeyPressedOnlyInItsFrameHeldUntilReleased) {
  backend.key(Key::PageUp, true);
  frame();
  EXPECT_EQ(keyState(Key::PageUp), (KeyState{true, true, false}));
  frame();
  EXPECT_EQ(keyState(Key::PageUp), (KeyState{true, false, false}));
  frame();
  // A third frame without events: holding rests on the last transition, not on fresh down events.
  EXPECT_EQ(keyState(Key::PageUp), (KeyState{true, false, false}));
  backend.key(Key::PageUp, false);
  frame();
  EXPECT_EQ(keyState(Key::PageUp), (KeyState{false, false, true}));
  frame();
  EXPECT_EQ(keyState(Key::PageUp), (KeyState{false, false, false}));
  // The neighbouring key must be untouched by all of this.
  EXPECT_EQ(keyState(Key::PageDown), (KeyState{false, false, false}));
}

TEST_F(InputFrames, RepeatedDownIsNotASecondPress) {
  backend.key(Key::W, true);
  frame();
  backend.key(Key::W, true);  // the system's key repeat
  frame();
  // A down event for a key that is already held changes nothing, so pressed stays false while held
  // stays true.
  EXPECT_EQ(keyState(Key::W), (KeyState{true, false, false}));
}

// A press and release between two frames must show both: pressed (and held) now, released next.
TEST_F(InputFrames, TapWithinOneFrameShowsOverTwoFrames) {
  // H goes down and up while B just goes down. Putting off H's release must not delay B's press,
  // nor make B look released in the next frame.
  backend.key(Key::H, true).key(Key::H, false).key(Key::B, true);
  frame();
  EXPECT_EQ(keyState(Key::H), (KeyState{true, true, false}));
  EXPECT_EQ(keyState(Key::B), (KeyState{true, true, false}));
  frame();
  // Held is already false in the frame that reports the release, as it is for a slow key press.
  EXPECT_EQ(keyState(Key::H), (KeyState{false, false, true}));
  EXPECT_EQ(keyState(Key::B), (KeyState{true, false, false}));
  frame();
  EXPECT_EQ(keyState(Key::H), (KeyState{false, false, false}));
}

TEST_F(InputFrames, DownUpDownInOneFrameKeepsEveryTransition) {
  // A key shows at most one transition per frame, so these three events take three frames:
  // pressed, released, pressed again. Merging them into the final state would lose the second
  // press.
  backend.key(Key::E, true).key(Key::E, false).key(Key::E, true);
  frame();
  EXPECT_EQ(keyState(Key::E), (KeyState{true, true, false}));
  frame();
  EXPECT_EQ(keyState(Key::E), (KeyState{false, false, true}));
  frame();
  EXPECT_EQ(keyState(Key::E), (KeyState{true, true, false}));
}

TEST_F(InputFrames, KeysOutsideTheNumberingReadFalse) {
  // One code below zero and one past Key::Count. The events must leave no trace, which is why
  // anyKey() is checked as well as the two queries.
  backend.key(-5, true).key(Key::Count + 3, true);
  frame();
  EXPECT_FALSE(Input::getKey(-5));
  EXPECT_FALSE(Input::getKeyDown(Key::Count + 3));
  EXPECT_FALSE(Input::anyKey());
}

TEST_F(InputFrames, MouseButtonsFollowTheKeyRules) {
  backend.button(MouseButton::Right, true);
  frame();
  EXPECT_TRUE(Input::getMouseButtonDown(MouseButton::Right));
  EXPECT_TRUE(Input::getMouseButton(MouseButton::Right));
  frame();
  EXPECT_FALSE(Input::getMouseButtonDown(MouseButton::Right));
  EXPECT_TRUE(Input::getMouseButton(MouseButton::Right));
  backend.button(MouseButton::Right, false);
  frame();
  EXPECT_TRUE(Input::getMouseButtonUp(MouseButton::Right));
  EXPECT_FALSE(Input::getMouseButton(MouseButton::Right));
  // An index no button event has used reads false.
  EXPECT_FALSE(Input::getMouseButton(7));
}

TEST_F(InputFrames, WheelAndMouseDeltaLastOneFrame) {
  InputEvent w;
  w.type = Type::Wheel;
  w.delta = {0, 1};
  // Two wheel events of (0, 1) in one frame add up to (0, 2); keeping the last one alone would
  // give (0, 1).
  backend.queued.push_back(w);
  backend.queued.push_back(w);
  backend.mouseTo({10, 20}, {10, 20});
  frame();
  EXPECT_EQ(Input::mouseScrollDelta(), glm::vec2(0, 2));
  EXPECT_EQ(Input::mousePosition(), glm::vec2(10, 20));
  EXPECT_EQ(Input::mouseDelta(), glm::vec2(10, 20));
  frame();
  EXPECT_EQ(Input::mouseScrollDelta(), glm::vec2(0, 0));
  EXPECT_EQ(Input::mouseDelta(), glm::vec2(0, 0));
  // Position is lasting state, while motion and scroll belong to one frame and fall back to zero
  // without new events.
  EXPECT_EQ(Input::mousePosition(), glm::vec2(10, 20));
}

TEST_F(InputFrames, LosingFocusReleasesEverything) {
  backend.key(Key::W, true).button(MouseButton::Left, true);
  // With a touch screen the left button makes no touch of its own, so the finger is the single
  // touch counted below.
  backend.touchScreen = true;
  backend.finger(Type::TouchDown, 7, {5, 5});
  frame();
  // No up events follow for the key, the button or the finger; losing focus alone has to end all
  // three, or they would stay held.
  backend.plain(Type::FocusLost);
  frame();
  EXPECT_EQ(keyState(Key::W), (KeyState{false, false, true}));
  EXPECT_TRUE(Input::getMouseButtonUp(MouseButton::Left));
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Cancelled);
  // A cancelled touch is still listed for one frame but no longer counts as active.
  EXPECT_EQ(Input::activeTouchCount(), 0);
  frame();
  EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(InputFrames, CursorStateReachesTheBackend) {
  // Records what Input passes on. It is also a working event queue, so the locked motion below can
  // go through the same object.
  struct Cursor : QueueBackend {
    bool visible = true, locked = false;
    void setCursorVisible(bool v) override { visible = v; }
    void setCursorLocked(bool l) override { locked = l; }
  } cursor;
  Input::setBackend(&cursor);
  Input::setCursorVisible(false);
  Input::setCursorLocked(true);
  EXPECT_FALSE(cursor.visible);
  EXPECT_TRUE(cursor.locked);
  EXPECT_FALSE(Input::cursorVisible());
  // Locked: the position stays, the motion still counts.
  cursor.mouseTo({50, 50}, {4, 0});
  Input::beginFrame(1.0);
  EXPECT_EQ(Input::mousePosition(), glm::vec2(0, 0));
  // Motion of 4 times the axis factor of 0.1 gives 0.4, although the position did not follow the
  // event to (50, 50).
  EXPECT_FLOAT_EQ(Input::getAxis("Mouse X"), 0.4f);
  // The local backend dies at the end of this test, so Input must be pointed back at the fixture's
  // backend first.
  Input::setBackend(&backend);
}

// ---- the left button as touch 0 ----

TEST_F(InputFrames, LeftButtonIsTouchZeroWithoutATouchScreen) {
  // The move is queued before the press, so the touch begins at (100, 50).
  backend.mouseTo({100, 50}, {0, 0}).button(MouseButton::Left, true);
  frame();
  ASSERT_EQ(Input::touchCount(), 1);
  Touch t = Input::getTouch(0);
  EXPECT_EQ(t.fingerId, 0);
  EXPECT_EQ(t.phase, TouchPhase::Began);
  EXPECT_EQ(t.position, glm::vec2(100, 50));

  // No event at all: the touch goes from Began to Stationary, not straight to Moved.
  frame();
  EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Stationary);

  backend.mouseTo({130, 40}, {30, -10});
  frame();
  t = Input::getTouch(0);
  EXPECT_EQ(t.phase, TouchPhase::Moved);
  EXPECT_EQ(t.position, glm::vec2(130, 40));
  EXPECT_EQ(t.deltaPosition, glm::vec2(30, -10));

  backend.button(MouseButton::Left, false);
  frame();
  // The ended touch stays listed for this one frame, so a game can read its last phase.
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Ended);
  EXPECT_EQ(Input::activeTouchCount(), 0);
  frame();
  EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(InputFrames, ClickWithinOneFrameBeginsAndEndsTheTouch) {
  // The touch follows the button's rule for taps: the release waits a frame, so Began is not lost.
  backend.button(MouseButton::Left, true).button(MouseButton::Left, false);
  frame();
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Began);
  frame();
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Ended);
}

TEST_F(InputFrames, OtherButtonsAndTouchScreensMakeNoMouseTouch) {
  backend.button(MouseButton::Right, true);
  frame();
  EXPECT_EQ(Input::touchCount(), 0);
  // From here on the left button is held too, yet it must not be turned into a touch beside the
  // real fingers.
  backend.touchScreen = true;
  backend.button(MouseButton::Left, true);
  frame();
  EXPECT_EQ(Input::touchCount(), 0);
  EXPECT_TRUE(Input::touchSupported());
}

// ---- several touches ----

TEST_F(InputFrames, SeveralTouchesAtOnce) {
  backend.touchScreen = true;
  // The source's finger ids are arbitrary; the game sees 0, 1, 2 in the order they began.
  backend.finger(Type::TouchDown, 901, {10, 10}).finger(Type::TouchDown, 77, {200, 10});
  frame();
  ASSERT_EQ(Input::touchCount(), 2);
  EXPECT_EQ(Input::getTouch(0).fingerId, 0);
  EXPECT_EQ(Input::getTouch(1).fingerId, 1);
  EXPECT_EQ(Input::getTouch(1).position, glm::vec2(200, 10));
  EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Began);

  // Two moves of one finger in a frame merge: from (200, 10) by way of (180, 12) to (170, 15), a
  // total delta of (-30, 5).
  backend.finger(Type::TouchMove, 77, {180, 12}).finger(Type::TouchMove, 77, {170, 15});
  backend.finger(Type::TouchDown, 5, {50, 60});
  frame();
  ASSERT_EQ(Input::touchCount(), 3);
  EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Stationary);
  EXPECT_EQ(Input::getTouch(1).phase, TouchPhase::Moved);
  EXPECT_EQ(Input::getTouch(1).deltaPosition, glm::vec2(-30, 5));
  EXPECT_EQ(Input::getTouch(2).fingerId, 2);
  EXPECT_EQ(Input::getTouch(2).phase, TouchPhase::Began);

  // The first finger lifts: listed as Ended this frame, gone next, and its id is free again.
  backend.finger(Type::TouchUp, 901, {10, 10});
  frame();
  EXPECT_EQ(Input::touchCount(), 3);
  EXPECT_EQ(Input::activeTouchCount(), 2);
  EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Ended);
  backend.finger(Type::TouchDown, 902, {1, 1});
  frame();
  ASSERT_EQ(Input::touchCount(), 3);
  // The list keeps the order in which touches began, so the index is not the finger id. Id 0 goes
  // to the newcomer, which stands last, while the older touches keep ids 1 and 2.
  EXPECT_EQ(Input::getTouch(0).fingerId, 1);
  EXPECT_EQ(Input::getTouch(1).fingerId, 2);
  EXPECT_EQ(Input::getTouch(2).fingerId, 0);
  EXPECT_EQ(Input::getTouch(2).phase, TouchPhase::Began);
}

TEST_F(InputFrames, TouchBeganAndEndedInOneFrameShowsBoth) {
  backend.touchScreen = true;
  // The move does not turn Began into Moved, but the position is already the latest one, (4, 6)
  // and not (1, 2).
  backend.finger(Type::TouchDown, 3, {1, 2}).finger(Type::TouchMove, 3, {4, 6});
  backend.finger(Type::TouchUp, 3, {4, 6});
  frame();
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Began);
  EXPECT_EQ(Input::getTouch(0).position, glm::vec2(4, 6));
  frame();
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Ended);
  frame();
  EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(InputFrames, StrayTouchEventsAreIgnored) {
  backend.touchScreen = true;
  // Move, up and cancel for fingers that never went down must not create a touch.
  backend.finger(Type::TouchMove, 1, {4, 6}).finger(Type::TouchUp, 2).finger(Type::TouchCancel, 3);
  frame();
  EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(InputFrames, TouchIndexOutOfRangeIsAnError) {
  // The error is expected, so echo is off for the test. The checks are EXPECTs, which carry on
  // after a failure, so the line that turns echo back on is still reached.
  platform::log::setEcho(false);
  platform::log::Capture log;
  backend.touchScreen = true;
  backend.finger(Type::TouchDown, 1, {4, 6});
  frame();
  EXPECT_EQ(Input::getTouch(1).phase, TouchPhase::Began);  // a default touch
  EXPECT_TRUE(log.contains(platform::log::Level::Error, "Touch index 1 is out of range (1 touches)"));
  platform::log::setEcho(true);
}

// ---- axes ----

TEST_F(InputFrames, MouseAxesFromMouseMotion) {
  backend.mouseTo({20, 5}, {20, 5});
  frame();
  // Axes are motion times 0.1: 20 gives 2.0 and 5 gives 0.5.
  EXPECT_FLOAT_EQ(Input::getAxis("Mouse X"), 2.0f);
  EXPECT_FLOAT_EQ(Input::getAxis("Mouse Y"), 0.5f);
  frame();
  EXPECT_EQ(Input::getAxis("Mouse X"), 0.0f);
}

TEST_F(InputFrames, UnknownAxisReadsZeroWithOneWarning) {
  platform::log::setEcho(false);
  platform::log::Capture log;
  backend.mouseTo({20, 5}, {20, 5});
  frame();
  EXPECT_EQ(Input::getAxis("Horizontal"), 0.0f);
  EXPECT_EQ(Input::getAxis("Horizontal"), 0.0f);
  EXPECT_EQ(Input::getAxis("mouse x"), 0.0f);
  // Three reads but two warnings: "Horizontal" warns once for its two reads, and "mouse x" is a
  // separate unknown name because axis names are case-sensitive.
  EXPECT_EQ(log.count(platform::log::Level::Warning), 2);
  EXPECT_TRUE(log.contains("Input axis \"Horizontal\" is not set up"));
  platform::log::setEcho(true);
}

TEST_F(InputFrames, MouseAxesFollowTheFirstFingerOnATouchScreen) {
  backend.touchScreen = true;
  backend.finger(Type::TouchDown, 1, {100, 100}).finger(Type::TouchDown, 2, {300, 300});
  frame();
  backend.finger(Type::TouchMove, 1, {90, 130}).finger(Type::TouchMove, 2, {400, 300});
  backend.mouseTo({0, 0}, {-50, -50});  // a finger that is down wins over the mouse
  frame();
  // The first finger moved (-10, 30), which gives -1 and 3. The second finger's 100 would have
  // given 10, and the mouse's -50 would have given -5.
  EXPECT_FLOAT_EQ(Input::getAxis("Mouse X"), -1.0f);
  EXPECT_FLOAT_EQ(Input::getAxis("Mouse Y"), 3.0f);
  backend.finger(Type::TouchUp, 1, {90, 130}).finger(Type::TouchUp, 2, {400, 300});
  // Lets the frame with the ended touches pass, so that the next one has no finger down and the
  // mouse drives the axis again: -50 times 0.1 is -5.
  frame();
  backend.mouseTo({0, 0}, {-50, 0});
  frame();
  EXPECT_FLOAT_EQ(Input::getAxis("Mouse X"), -5.0f);
}

}  // namespace
