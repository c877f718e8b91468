// Pointer events go to the topmost widget under the pointer that accepts input.
#include "UiFixture.h"

namespace uitest {
namespace {

// A drag handler that records what it receives.
class DragProbe final : public Component, public PointerHandler {
 public:
  unsigned pointerEvents() const override { return kPointerDown | kPointerUp | kBeginDrag | kDrag | kEndDrag; }
  void onPointerDown(const PointerEvent& e) override { downs.push_back(e.pointerId); }
  void onPointerUp(const PointerEvent& e) override { ups.push_back(e.pointerId); }
  void onBeginDrag(const PointerEvent&) override { ++begins; }
  void onDrag(const PointerEvent& e) override { moved += e.delta; }
  void onEndDrag(const PointerEvent&) override { ++ends; }
  std::vector<int> downs, ups;
  int begins = 0, ends = 0;
  Vec2 moved{0.0f};
};

class EventRoutingTest : public UiFixture {
 protected:
  void SetUp() override {
    root = canvas();
    // Two buttons overlapping between x 150 and 200; the later sibling is drawn on top.
    lower = button(root, "lower", {125, 300}, {150, 100}, &lowerClicks);
    upper = button(root, "upper", {225, 300}, {150, 100}, &upperClicks);
    ui.update();
  }
  SceneObject* root = nullptr;
  Button *lower = nullptr, *upper = nullptr;
  int lowerClicks = 0, upperClicks = 0;
  const Vec2 overlap{175, 300}, lowerOnly{75, 300}, upperOnly{275, 300}, outside{600, 500};
};

TEST_F(EventRoutingTest, TopmostWidgetTakesTheClick) {
  tap(overlap);
  EXPECT_EQ(upperClicks, 1);
  EXPECT_EQ(lowerClicks, 0);
  tap(lowerOnly);
  EXPECT_EQ(lowerClicks, 1);
  tap(outside);
  EXPECT_EQ(lowerClicks + upperClicks, 2);
}

TEST_F(EventRoutingTest, DisabledWidgetBlocksButDoesNotAct) {
  upper->setInteractable(false);
  tap(overlap);
  EXPECT_EQ(upperClicks, 0);
  EXPECT_EQ(lowerClicks, 0);  // the pointer does not fall through a disabled button
  EXPECT_EQ(upper->state(), SelectionState::Disabled);
  // Code pressing a disabled button does nothing either.
  upper->press();
  EXPECT_EQ(upperClicks, 0);
}

TEST_F(EventRoutingTest, WidgetsThatLetThePointerThroughAreSkipped) {
  upper->sceneObject().getComponent<Image>()->setRaycastTarget(false);
  tap(overlap);
  EXPECT_EQ(lowerClicks, 1);
  upper->sceneObject().getComponent<Image>()->setRaycastTarget(true);

  auto* g = upper->sceneObject().addComponent<CanvasGroup>();
  g->blocksRaycasts = false;
  tap(overlap);
  EXPECT_EQ(lowerClicks, 2);
  EXPECT_EQ(upperClicks, 0);

  g->blocksRaycasts = true;
  g->interactable = false;
  tap(overlap);
  EXPECT_EQ(upperClicks, 0);
  EXPECT_EQ(lowerClicks, 2);
  EXPECT_EQ(upper->state(), SelectionState::Disabled);

  upper->sceneObject().setActive(false);
  ui.update();
  tap(overlap);
  EXPECT_EQ(lowerClicks, 3);
}

TEST_F(EventRoutingTest, HigherSortOrderCanvasIsOnTop) {
  SceneObject* top = canvas({800, 600}, 0.0f, 5);
  int overlayClicks = 0;
  button(top, "overlay", {125, 300}, {50, 50}, &overlayClicks);
  root->getComponent<Canvas>()->setSortOrder(10);  // now the first canvas is on top again
  ui.update();
  tap(lowerOnly + Vec2(50, 0));
  EXPECT_EQ(lowerClicks, 1);
  EXPECT_EQ(overlayClicks, 0);
  root->getComponent<Canvas>()->setSortOrder(0);
  ui.update();
  tap(lowerOnly + Vec2(50, 0));
  EXPECT_EQ(overlayClicks, 1);
  ASSERT_EQ(ui.layers().size(), 2u);
  EXPECT_LT(ui.layers()[0].sortOrder, ui.layers()[1].sortOrder);
}

TEST_F(EventRoutingTest, HiddenCanvasDrawsNothingAndTakesNoInput) {
  root->setActive(false);
  tap(lowerOnly);
  EXPECT_TRUE(ui.layers().empty());
  EXPECT_EQ(lowerClicks, 0);
  root->setActive(true);
  tap(lowerOnly);
  EXPECT_EQ(lowerClicks, 1);
  engine.destroy(root);
  engine.frame(0.016f);
  ui.update();
  EXPECT_TRUE(ui.layers().empty());
}

TEST_F(EventRoutingTest, ReleasingElsewhereIsNoClick) {
  frame({Pointer{0, lowerOnly, true}});
  EXPECT_EQ(lower->state(), SelectionState::Pressed);
  frame({Pointer{0, upperOnly, true}});
  EXPECT_EQ(lower->state(), SelectionState::Normal);  // pressed but not over it
  frame({Pointer{0, upperOnly, false}});
  EXPECT_EQ(lowerClicks + upperClicks, 0);
  EXPECT_EQ(upper->state(), SelectionState::Highlighted);  // the mouse hovers it now
  frame({});
  EXPECT_EQ(upper->state(), SelectionState::Normal);
}

TEST_F(EventRoutingTest, SeveralTouchesAtOnce) {
  frame({Pointer{0, lowerOnly, true}, Pointer{1, upperOnly, true}});
  frame({Pointer{0, lowerOnly, false}, Pointer{1, upperOnly, true}});
  EXPECT_EQ(lowerClicks, 1);
  EXPECT_EQ(upperClicks, 0);
  frame({});  // touch 1 lifts by going away, over the button: that is its release
  EXPECT_EQ(upperClicks, 1);
  EXPECT_EQ(lowerClicks, 1);
}

TEST_F(EventRoutingTest, DragGoesToTheHandlerAfterTheThreshold) {
  RectTransform* area = rect(root, "area", {0, 0}, {0, 0}, {0, 0}, {400, 100}, {300, 300});
  area->sceneObject().addComponent<Image>();
  auto* probe = area->sceneObject().addComponent<DragProbe>();
  ui.update();
  frame({Pointer{3, {500, 200}, true}});
  frame({Pointer{3, {505, 200}, true}});  // within the threshold
  EXPECT_EQ(probe->begins, 0);
  frame({Pointer{3, {530, 220}, true}});
  frame({Pointer{3, {540, 220}, true}});
  frame({Pointer{3, {540, 220}, false}});
  EXPECT_EQ(probe->downs, std::vector<int>{3});
  EXPECT_EQ(probe->ups, std::vector<int>{3});
  EXPECT_EQ(probe->begins, 1);
  EXPECT_EQ(probe->ends, 1);
  EXPECT_EQ(probe->moved, Vec2(35, 20));  // from the begin on
}

TEST_F(EventRoutingTest, PointerOverUiIgnoresEmptyScreen) {
  ui.feedPointers({Pointer{0, overlap, false}, Pointer{2, outside, true}});
  EXPECT_TRUE(ui.isPointerOverUI());
  EXPECT_TRUE(ui.isPointerOverUI(0));
  EXPECT_FALSE(ui.isPointerOverUI(2));
  EXPECT_FALSE(ui.isPointerOverUI(7));
  EXPECT_TRUE(ui.isPointerOverUI(Vec2(lowerOnly)));
}

TEST_F(EventRoutingTest, ClickHandlerMayDestroyItsOwnWidget) {
  lower->onClick.addListener([this] { engine.destroy(&lower->sceneObject()); });
  tap(lowerOnly);
  engine.frame(0.016f);
  tap(lowerOnly);
  EXPECT_EQ(lowerClicks, 1);
}


// A click that adds, moves and removes widgets: that frame's draw lists and hit tests show the
// UI as the click left it, not as it was laid out before the pointers were handled.
TEST_F(EventRoutingTest, WhatAClickChangesShowsInThatFramesDrawLists) {
  SceneObject* added = nullptr;
  upper->onClick.addListener([&] {
    added = &rect(root, "added", {0, 0}, {0, 0}, {0.5f, 0.5f}, {600, 100}, {50, 50})->sceneObject();
    added->addComponent<Image>();
    lower->sceneObject().getComponent<RectTransform>()->setAnchoredPosition({400, 500});
    upper->sceneObject().setActive(false);
  });
  auto centreOf = [](const render::OverlayQuad& q) { return (q.corners[0] + q.corners[2]) * 0.5f; };
  ASSERT_EQ(ui.layers().size(), 1u);
  ASSERT_EQ(ui.layers()[0].quads.size(), 2u);
  frame({Pointer{0, upperOnly, true}});
  frame({Pointer{0, upperOnly, false}});
  ASSERT_EQ(upperClicks, 1);
  ASSERT_TRUE(added);
  const auto& quads = ui.layers()[0].quads;
  ASSERT_EQ(quads.size(), 2u);  // lower where it went, and the new one; upper is gone
  EXPECT_NEAR(centreOf(quads[0]).x, 400, 0.5f);
  EXPECT_NEAR(centreOf(quads[0]).y, 500, 0.5f);
  EXPECT_NEAR(centreOf(quads[1]).x, 600, 0.5f);
  EXPECT_EQ(ui.raycast({400, 500}), &lower->sceneObject());
  EXPECT_EQ(ui.raycast({600, 100}), added);
  EXPECT_EQ(ui.raycast(upperOnly), nullptr);
  // A widget moved by code between frames (no pointer at all) is drawn where it now is.
  lower->sceneObject().getComponent<RectTransform>()->setAnchoredPosition({100, 100});
  frame({});
  EXPECT_NEAR(centreOf(ui.layers()[0].quads[0]).x, 100, 0.5f);
  EXPECT_EQ(ui.raycast({100, 100}), &lower->sceneObject());
}

}  // namespace
}  // namespace uitest
