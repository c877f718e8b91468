// Slider and toggle values: what notifies, what does not, and how the pointer moves them.
#include "UiFixture.h"

namespace uitest {
namespace {

class WidgetTest : public UiFixture {
 protected:
  // A slider 200 wide at x 100 … 300, y 290 … 310, with a fill and a handle.
  Slider* slider(float min, float max, std::vector<float>* seen) {
    SceneObject* root = canvas();
    RectTransform* r = rect(root, "slider", {0, 0}, {0, 0}, {0, 0}, {100, 290}, {200, 20});
    r->sceneObject().addComponent<Image>();
    RectTransform* fill = rect(&r->sceneObject(), "fill", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    fill->sceneObject().addComponent<Image>();
    RectTransform* handle = rect(&r->sceneObject(), "handle", {0, 0}, {0, 1}, {0.5f, 0.5f}, {0, 0}, {10, 0});
    auto* s = r->sceneObject().addComponent<Slider>();
    s->setFillRect(fill);
    s->setHandleRect(handle);
    s->setMinValue(min);
    s->setMaxValue(max);
    if (seen) s->onValueChanged.addListener([seen](float v) { seen->push_back(v); });
    ui.update();
    return s;
  }
  Toggle* toggle(SceneObject* parent, Vec2 centre, bool on, std::vector<bool>* seen) {
    RectTransform* r = rect(parent, "toggle", {0, 0}, {0, 0}, {0.5f, 0.5f}, centre, {40, 40});
    r->sceneObject().addComponent<Image>();
    auto* t = r->sceneObject().addComponent<Toggle>();
    t->setIsOnWithoutNotify(on);
    if (seen) t->onValueChanged.addListener([seen](bool v) { seen->push_back(v); });
    return t;
  }
};

TEST_F(WidgetTest, SliderNotifiesOnlyOnChange) {
  std::vector<float> seen;
  Slider* s = slider(0, 10, &seen);
  s->setValue(4);
  s->setValue(4);
  s->setValueWithoutNotify(6);
  EXPECT_FLOAT_EQ(s->value(), 6);
  s->setValue(99);  // clamped to 10
  s->setValue(12);  // still 10: no change
  EXPECT_EQ(seen, (std::vector<float>{4, 10}));

  s->setWholeNumbers(true);
  s->setValue(2.4f);
  s->setValue(2.3f);  // rounds to the same 2
  EXPECT_EQ(seen, (std::vector<float>{4, 10, 2}));
  // Lowering the maximum under the value pulls it in, which is a change.
  s->setMaxValue(1);
  EXPECT_FLOAT_EQ(s->value(), 1);
  EXPECT_EQ(seen.back(), 1);
  EXPECT_FLOAT_EQ(s->normalizedValue(), 1.0f);
}

TEST_F(WidgetTest, SliderWithMinAboveMaxWorksOrderedAndWarns) {
  log::Capture capture;
  Slider* s = slider(0, 1, nullptr);
  s->setMaxValue(-5);  // min 0 above max -5
  EXPECT_TRUE(capture.contains(log::Level::Warning, "minValue"));
  s->setValue(-3);
  EXPECT_FLOAT_EQ(s->value(), -3);
  s->setValue(2);
  EXPECT_FLOAT_EQ(s->value(), 0);
  s->setValue(-9);
  EXPECT_FLOAT_EQ(s->value(), -5);
  EXPECT_FLOAT_EQ(s->normalizedValue(), 0.0f);
}

TEST_F(WidgetTest, SliderFollowsThePointerInItsDirection) {
  std::vector<float> seen;
  Slider* s = slider(0, 8, &seen);
  frame({Pointer{0, {150, 300}, true}});  // a quarter along
  EXPECT_FLOAT_EQ(s->value(), 2);
  frame({Pointer{0, {250, 300}, true}});
  EXPECT_FLOAT_EQ(s->value(), 6);
  frame({Pointer{0, {900, 300}, true}});  // past the end while dragging
  EXPECT_FLOAT_EQ(s->value(), 8);
  frame({Pointer{0, {900, 300}, false}});
  EXPECT_EQ(seen, (std::vector<float>{2, 6, 8}));
  // The fill spans up to the value, the handle sits at it.
  s->setValue(4);
  EXPECT_FLOAT_EQ(s->fillRect()->anchorMax().x, 0.5f);
  expectCorners(s->handleRect(), {195, 290, 205, 310}, "handle at the middle");

  s->setDirection(SliderDirection::RightToLeft);
  tap({150, 300});
  EXPECT_FLOAT_EQ(s->value(), 6);

  s->setInteractable(false);
  tap({250, 300});
  EXPECT_FLOAT_EQ(s->value(), 6);
}

TEST_F(WidgetTest, ToggleNotifiesOnlyOnChange) {
  SceneObject* root = canvas();
  std::vector<bool> seen;
  Toggle* t = toggle(root, {100, 100}, false, &seen);
  t->setIsOn(false);
  t->setIsOn(true);
  t->setIsOnWithoutNotify(false);
  EXPECT_FALSE(t->isOn());
  ui.update();
  tap({100, 100});
  EXPECT_TRUE(t->isOn());
  tap({100, 100});
  EXPECT_EQ(seen, (std::vector<bool>{true, true, false}));
}

TEST_F(WidgetTest, ToggleGroupKeepsOneOn) {
  SceneObject* root = canvas();
  auto* group = root->addComponent<ToggleGroup>();
  std::vector<bool> a, b;
  Toggle* ta = toggle(root, {100, 100}, true, &a);
  Toggle* tb = toggle(root, {200, 100}, false, &b);
  ta->setGroup(group);
  tb->setGroup(group);
  ui.update();

  tap({200, 100});
  EXPECT_TRUE(tb->isOn());
  EXPECT_FALSE(ta->isOn());
  EXPECT_EQ(a, std::vector<bool>{false});
  EXPECT_EQ(b, std::vector<bool>{true});

  // Without switch-off the one that is on stays on, from the pointer and from code.
  tap({200, 100});
  tb->setIsOn(false);
  EXPECT_TRUE(tb->isOn());
  EXPECT_EQ(b, std::vector<bool>{true});

  group->allowSwitchOff = true;
  tap({200, 100});
  EXPECT_FALSE(tb->isOn());
  EXPECT_FALSE(group->anyTogglesOn());

  // A check mark shows exactly while the toggle is on.
  RectTransform* mark = rect(&ta->sceneObject(), "mark", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
  ta->setGraphic(mark->sceneObject().addComponent<Image>());
  EXPECT_FALSE(ta->graphic()->enabled());
  ta->setIsOn(true);
  EXPECT_TRUE(ta->graphic()->enabled());
}

TEST_F(WidgetTest, ButtonTintsFollowItsState) {
  SceneObject* root = canvas();
  int clicks = 0;
  Button* b = button(root, "b", {100, 100}, {80, 40}, &clicks);
  b->setColors({1, 1, 1, 1}, {0.9f, 0.9f, 0.9f, 1}, {0.5f, 0.5f, 0.5f, 1}, {0.2f, 0.2f, 0.2f, 0.5f});
  Image* img = b->sceneObject().getComponent<Image>();
  ui.update();
  EXPECT_EQ(img->stateTint(), Vec4(1, 1, 1, 1));
  frame({Pointer{0, {100, 100}, false}});
  EXPECT_EQ(img->stateTint(), Vec4(0.9f, 0.9f, 0.9f, 1));
  frame({Pointer{0, {100, 100}, true}});
  EXPECT_EQ(img->stateTint(), Vec4(0.5f, 0.5f, 0.5f, 1));
  frame({Pointer{0, {100, 100}, false}});
  EXPECT_EQ(clicks, 1);
  b->setInteractable(false);
  EXPECT_EQ(img->stateTint(), Vec4(0.2f, 0.2f, 0.2f, 0.5f));
  // The drawn quad carries colour times tint.
  img->setColor({1, 0, 0, 1});
  ui.update();
  ASSERT_FALSE(ui.layers().empty());
  ASSERT_FALSE(ui.layers()[0].quads.empty());
  EXPECT_EQ(ui.layers()[0].quads[0].colour, Vec4(0.2f, 0, 0, 0.5f));
}

}  // namespace
}  // namespace uitest
