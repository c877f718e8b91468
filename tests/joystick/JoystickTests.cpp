/*
 * Checks the joystick at two levels. The table test feeds offsets straight into setInput and reads
 * back the axis values, with no scene or UI around the stick. The JoystickDrag tests build a
 * canvas with a stick and its handle, then send pointer states through the UI system, so that hit
 * testing, dragging and release are covered too. In both, an offset of length 1 means the rim of
 * the stick.
 */
#include <gtest/gtest.h>

#include "platform/joystick/Joystick.h"
#include "platform/ui/Ui.h"

using namespace platform;
using namespace platform::ui;
using platform::joystick::AxisOptions;
using platform::joystick::Joystick;

namespace {

// Offsets longer than 1 are scaled back to the rim with their direction kept: (3, 4) has length 5
// and gives (0.6, 0.8). The dead zone looks at the length, so (0.1, 0.1), about 0.14 long, is zero
// under a dead zone of 0.2. A snapped axis gives -1, 0 or 1 depending on the angle, whatever the
// length.
TEST(JoystickValues, OffsetsSnappingAndLimits) {
  struct Case {
    const char* what;
    Vec2 offset;
    bool snapX, snapY;
    AxisOptions axes;
    float deadZone;
    Vec2 value;
  } cases[] = {
      {"inside the rim", {0.3f, -0.4f}, false, false, AxisOptions::Both, 0, {0.3f, -0.4f}},
      {"cut to the rim", {3, 4}, false, false, AxisOptions::Both, 0, {0.6f, 0.8f}},
      {"dead zone", {0.1f, 0.1f}, false, false, AxisOptions::Both, 0.2f, {0, 0}},
      {"horizontal only", {0.5f, 0.5f}, false, false, AxisOptions::Horizontal, 0, {0.5f, 0}},
      {"vertical only", {0.5f, 0.5f}, false, false, AxisOptions::Vertical, 0, {0, 0.5f}},
      {"snapped diagonal", {0.3f, 0.25f}, true, true, AxisOptions::Both, 0, {1, 1}},
      // 15° off the vertical: x snaps to 0, y to 1.
      {"snapped near vertical", {0.2588f, 0.9659f}, true, true, AxisOptions::Both, 0, {0, 1}},
      {"snapped near horizontal", {-0.9659f, 0.2588f}, true, true, AxisOptions::Both, 0, {-1, 0}},
      {"only x snapped", {0.2588f, 0.9659f}, true, false, AxisOptions::Both, 0, {0, 0.9659f}},
  };
  for (const Case& c : cases) {
    Joystick j;
    j.snapX = c.snapX;
    j.snapY = c.snapY;
    j.axisOptions = c.axes;
    j.deadZone = c.deadZone;
    j.setInput(c.offset);
    EXPECT_NEAR(j.horizontal(), c.value.x, 1e-4f) << c.what;
    EXPECT_NEAR(j.vertical(), c.value.y, 1e-4f) << c.what;
  }
}

struct JoystickDrag : ::testing::Test {
  Engine engine;
  UISystem ui;
  Joystick* stick = nullptr;
  RectTransform* handle = nullptr;

  void SetUp() override {
    engine.addSystem(&ui);
    // Screen size and reference resolution are equal, so pointer positions and canvas units match
    // one to one and the numbers in the tests can be read directly.
    ui.setScreenSize({800, 600});
    SceneObject* canvas = engine.createObject("Canvas");
    auto* c = canvas->addComponent<Canvas>();
    c->setReferenceResolution({800, 600});
    canvas->addComponent<RectTransform>();
    c->fitScreen(ui.screenSize());
    // A 200 × 200 stick centred at (150, 150).
    SceneObject* bg = engine.createObject("Stick", canvas);
    auto* r = bg->addComponent<RectTransform>();
    // With both anchors on the parent's lower left corner, the size delta is the full size and the
    // anchored position is measured from that corner.
    r->setAnchorMin({0, 0});
    r->setAnchorMax({0, 0});
    r->setSizeDelta({200, 200});
    r->setAnchoredPosition({150, 150});
    bg->addComponent<Image>();
    SceneObject* h = engine.createObject("Handle", bg);
    handle = h->addComponent<RectTransform>();
    handle->setSizeDelta({40, 40});
    stick = bg->addComponent<Joystick>();
    stick->handle.reset(handle);
    stick->handleRange = 0.5f;
    ui.update();
  }
  // ui is declared after engine and so is destroyed before it; the engine must let go of it first.
  void TearDown() override { engine.removeSystem(&ui); }
  // Reports the state of a single pointer and processes it at once. Successive calls with pressed
  // true make a drag, and a call with false ends it.
  void pointer(Vec2 at, bool pressed) {
    ui.feedPointers({Pointer{0, at, pressed}});
    ui.update();
  }
};

TEST_F(JoystickDrag, DragSetsValuesAndMovesTheHandleReleaseCentres) {
  pointer({150, 150}, true);
  EXPECT_NEAR(stick->horizontal(), 0, 1e-4f);
  // From the centre (150, 150) with radius 100: (200 - 150) / 100 = 0.5 and (130 - 150) / 100 =
  // -0.2.
  pointer({200, 130}, true);  // half a radius right, a fifth down
  EXPECT_NEAR(stick->horizontal(), 0.5f, 1e-3f);
  EXPECT_NEAR(stick->vertical(), -0.2f, 1e-3f);
  EXPECT_NEAR(handle->anchoredPosition().x, 25, 1e-2f);  // 0.5 × radius 100 × range 0.5
  // The raw offset is (450 - 150) / 100 = 3, and the drag carries on although the pointer has left
  // the stick's rectangle.
  pointer({150, 450}, true);  // far above: cut to the rim
  EXPECT_NEAR(stick->vertical(), 1, 1e-4f);
  pointer({150, 450}, false);
  EXPECT_EQ(stick->direction(), Vec2(0, 0));
  EXPECT_NEAR(handle->anchoredPosition().y, 0, 1e-4f);
}

TEST_F(JoystickDrag, HidingTheStickReleasesIt) {
  pointer({200, 150}, true);
  // Makes sure the stick is really deflected, so that the zero after hiding it means something.
  ASSERT_GT(stick->horizontal(), 0.4f);
  // No pointer release is fed and the UI is not updated again, so deactivation alone has to reset
  // the value.
  stick->sceneObject().setActive(false);
  EXPECT_EQ(stick->direction(), Vec2(0, 0));
}

}  // namespace
