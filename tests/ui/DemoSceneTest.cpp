// The demo canvas from content: buttons, a slider, a toggle and labels that code updates.
#include "UiFixture.h"

namespace uitest {
namespace {

class DemoSceneTest : public UiFixture {
 protected:
  // The screen size is set before loading because the pixel positions tested below hold only for
  // 1280 x 720. One frame then runs before any test looks at the scene.
  void SetUp() override {
    ui.setScreenSize({1280, 720});
    std::string error;
    ASSERT_TRUE(engine.loadSceneFile("scenes/demo_ui.json", error)) << error;
    engine.frame(1.0f / 60);
  }
  // Gives null both for an unknown path and for an object without a Text; at() has no such check,
  // so its path must exist.
  Text* label(const char* path) {
    SceneObject* o = engine.find(path);
    return o ? o->getComponent<Text>() : nullptr;
  }
  Vec2 at(const char* path) { return engine.find(path)->getComponent<RectTransform>()->screenPosition(); }
  // Each pointer state gets a frame of its own, so a press and its release are seen as separate
  // steps.
  void press(Vec2 p, bool down) {
    ui.feedPointers({Pointer{0, p, down}});
    engine.frame(1.0f / 60);
  }
  void click(const char* path) {
    press(at(path), true);
    press(at(path), false);
  }
};

TEST_F(DemoSceneTest, WidgetsDriveTheLabels) {
  const char* clicks = "Canvas/Panel/ClicksLabel";
  const char* lights = "Canvas/Panel/LightsLabel";
  const char* throttle = "Canvas/Panel/ThrottleLabel";
  ASSERT_NE(label(clicks), nullptr);
  EXPECT_EQ(label(clicks)->text(), "Clicks: 0");

  click("Canvas/Panel/Count");
  click("Canvas/Panel/Count");
  EXPECT_EQ(label(clicks)->text(), "Clicks: 2");

  click("Canvas/Panel/Lights");
  EXPECT_EQ(label(lights)->text(), "Lights: On");
  click("Canvas/Panel/Lights");
  EXPECT_EQ(label(lights)->text(), "Lights: Off");

  // Dragging the throttle slider to its right end: whole numbers 0 … 8.
  Vec2 s = at("Canvas/Panel/Throttle");
  // Pointer 0 stays down across the first two calls, which makes them one drag; the third releases
  // it at the same spot.
  press(s + Vec2(-100, 0), true);
  press(s + Vec2(400, 0), true);
  press(s + Vec2(400, 0), false);
  EXPECT_EQ(label(throttle)->text(), "Throttle: 8");

  click("Canvas/Panel/Reset");
  EXPECT_EQ(label(throttle)->text(), "Throttle: 0");
  // Reset does not clear the click count: it stood at 2 and pressing Reset brings it to 3.
  EXPECT_EQ(label(clicks)->text(), "Clicks: 3");
  // Checks the slider itself, since the label alone could read 0 while the handle stayed at 8.
  EXPECT_FLOAT_EQ(engine.find("Canvas/Panel/Throttle")->getComponent<Slider>()->value(), 0.0f);
}

TEST_F(DemoSceneTest, PixelPositionsOfTheScriptedRun) {
  // content/ui/demo_ui_script.txt taps these pixels on the 1280 x 720 headless screen.
  EXPECT_EQ(ui.raycast({841, 194}), engine.find("Canvas/Panel/Count"));
  EXPECT_EQ(ui.raycast({640, 194}), engine.find("Canvas/Panel/Full"));
  EXPECT_EQ(ui.raycast({474, 360}), engine.find("Canvas/Panel/Lights"));
  // Two points 330 pixels apart on one row must both hit the slider object, so a drag can start at
  // either.
  EXPECT_EQ(ui.raycast({430, 443}), engine.find("Canvas/Panel/Throttle"));
  EXPECT_EQ(ui.raycast({760, 443}), engine.find("Canvas/Panel/Throttle"));
  EXPECT_FALSE(ui.isPointerOverUI(Vec2(100, 100)));
}

}  // namespace
}  // namespace uitest
