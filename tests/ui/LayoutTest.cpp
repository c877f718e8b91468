// Anchors, pivots and sizes against rectangles worked out by hand, at two screen sizes.
#include "UiFixture.h"

namespace uitest {
namespace {

class LayoutTest : public UiFixture {};

struct LayoutCase {
  const char* name;
  Vec2 anchorMin, anchorMax, pivot, position, size;
  Vec4 at800x600;   // x0, y0, x1, y1 in screen pixels
  Vec4 at1200x600;  // a wider screen: same height, so the scale stays 1
};

const LayoutCase kCases[] = {
    {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}, {350, 275, 450, 325}, {550, 275, 650, 325}},
    {"top left", {0, 1}, {0, 1}, {0, 1}, {10, -20}, {100, 50}, {10, 530, 110, 580}, {10, 530, 110, 580}},
    {"stretched with margins", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -40}, {10, 20, 790, 580}, {10, 20, 1190, 580}},
    {"bottom right", {1, 0}, {1, 0}, {1, 0}, {-5, 5}, {60, 30}, {735, 5, 795, 35}, {1135, 5, 1195, 35}},
    {"top bar", {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 40}, {0, 560, 800, 600}, {0, 560, 1200, 600}},
    {"pivot at lower left", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {10, 10}, {20, 20}, {410, 310, 430, 330}, {610, 310, 630, 330}},
    {"middle half", {0.25f, 0.5f}, {0.75f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {0, 20}, {200, 290, 600, 310}, {300, 290, 900, 310}},
    {"stretched, shifted", {0, 0}, {1, 0}, {0, 0}, {30, 10}, {-60, 20}, {30, 10, 770, 30}, {30, 10, 1170, 30}},
};

TEST_F(LayoutTest, AnchorPivotSizeTableAtTwoScreens) {
  SceneObject* c = canvas({800, 600}, 1.0f);  // match height
  std::vector<RectTransform*> rects;
  for (const auto& k : kCases) rects.push_back(rect(c, k.name, k.anchorMin, k.anchorMax, k.pivot, k.position, k.size));
  // A child in the corner of the stretched parent follows it when the screen widens.
  RectTransform* corner = rect(&rects[2]->sceneObject(), "corner", {1, 1}, {1, 1}, {1, 1}, {0, 0}, {50, 50});

  ui.setScreenSize({800, 600});
  ui.update();
  for (size_t i = 0; i < rects.size(); ++i) expectCorners(rects[i], kCases[i].at800x600, kCases[i].name);
  expectCorners(corner, {740, 530, 790, 580}, "corner child");

  ui.setScreenSize({1200, 600});
  ui.update();
  for (size_t i = 0; i < rects.size(); ++i) expectCorners(rects[i], kCases[i].at1200x600, kCases[i].name);
  expectCorners(corner, {1140, 530, 1190, 580}, "corner child");
  // The anchored values the author set stay what they were.
  EXPECT_EQ(rects[1]->anchoredPosition(), Vec2(10, -20));
}

TEST_F(LayoutTest, CanvasScalesFromReferenceResolution) {
  SceneObject* c = canvas({800, 600}, 0.0f);
  Canvas* cv = c->getComponent<Canvas>();
  EXPECT_FLOAT_EQ(cv->scaleFactorFor({1600, 900}), 2.0f);
  cv->setMatchWidthOrHeight(1.0f);
  EXPECT_FLOAT_EQ(cv->scaleFactorFor({1600, 900}), 1.5f);
  cv->setMatchWidthOrHeight(0.5f);
  EXPECT_NEAR(cv->scaleFactorFor({1600, 900}), std::sqrt(3.0f), 1e-5f);

  // Fitted inside: matching the height of a portrait screen would run the layout off its sides.
  cv->setMatchWidthOrHeight(1.0f);
  cv->setFitReferenceInside(true);
  EXPECT_FLOAT_EQ(cv->scaleFactorFor({1080, 2400}), 1080.0f / 800.0f);
  EXPECT_FLOAT_EQ(cv->scaleFactorFor({2400, 1080}), 1.8f);  // landscape: the height still rules
  cv->setFitReferenceInside(false);

  // At twice the reference the same rectangle covers twice the pixels.
  cv->setMatchWidthOrHeight(0.0f);
  RectTransform* r = rect(c, "centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50});
  ui.setScreenSize({1600, 1200});
  ui.update();
  expectCorners(r, {700, 550, 900, 650}, "scaled");
  EXPECT_EQ(cv->size(), Vec2(800, 600));
  // Screen positions stay pixels on a scaled canvas; the anchored position is in canvas units.
  r->setScreenPosition({100, 100});
  expectCorners(r, {0, 50, 200, 150}, "placed in pixels");
  EXPECT_NEAR(r->anchoredPosition().x, -350, 1e-3f);
  EXPECT_NEAR(r->anchoredPosition().y, -250, 1e-3f);
}

TEST_F(LayoutTest, CanvasWithoutItsOwnRectangleStillLaysOut) {
  SceneObject* o = engine.createObject("Bare");
  o->addComponent<Canvas>();
  RectTransform* r = rect(o, "full", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
  ui.update();
  expectCorners(r, {0, 0, 800, 600}, "fills the canvas");
}

TEST_F(LayoutTest, CodeMovesAWidgetAtOnce) {
  SceneObject* c = canvas();
  ui.update();
  RectTransform* r = rect(c, "r", {0, 0}, {0, 0}, {0, 0}, {0, 0}, {10, 10});
  r->setAnchoredPosition({100, 200});
  expectCorners(r, {100, 200, 110, 210}, "after setAnchoredPosition");
  r->setSizeDelta({30, 20});
  expectCorners(r, {100, 200, 130, 220}, "after setSizeDelta");
  r->setSizeWithCurrentAnchors(Axis::Vertical, 150);
  EXPECT_EQ(r->sizeDelta(), Vec2(30, 150));

  // A screen position in pixels (a button beside a world point) reads back as anchored position
  // and survives the next layout.
  r->setScreenPosition({400, 300});
  EXPECT_EQ(r->anchoredPosition(), Vec2(400, 300));
  r->transform().setPosition({50, 60, 5});  // straight through the transform, depth in z
  EXPECT_EQ(r->anchoredPosition(), Vec2(50, 60));
  ui.update();
  expectCorners(r, {50, 60, 80, 210}, "moved through the transform");
  // And the next anchored position from code wins again.
  r->setAnchoredPosition({10, -5});
  ui.update();
  expectCorners(r, {10, -5, 40, 145}, "back to anchored");
}

TEST_F(LayoutTest, RotatedWidgetTurnsAboutItsPivot) {
  SceneObject* c = canvas();
  RectTransform* needle = rect(c, "needle", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0}, {0, 0}, {10, 100});
  needle->transform().setLocalEulerAngles({0, 0, 90});
  ui.update();
  Vec2 k[4];
  needle->worldCorners(k);
  // A quarter turn about the pivot at (400, 300): the needle lies along the x axis.
  float minX = std::min({k[0].x, k[1].x, k[2].x, k[3].x}), maxX = std::max({k[0].x, k[1].x, k[2].x, k[3].x});
  float minY = std::min({k[0].y, k[1].y, k[2].y, k[3].y}), maxY = std::max({k[0].y, k[1].y, k[2].y, k[3].y});
  EXPECT_NEAR(maxX - minX, 100, 0.01f);
  EXPECT_NEAR(maxY - minY, 10, 0.01f);
  EXPECT_NEAR((minY + maxY) / 2, 300, 0.01f);
  EXPECT_TRUE(std::abs(minX - 300) < 0.01f || std::abs(maxX - 500) < 0.01f);
  EXPECT_TRUE(needle->containsScreenPoint({(minX + maxX) / 2, 300}));
  EXPECT_FALSE(needle->containsScreenPoint({400, 340}));  // where it stood before turning
}

TEST_F(LayoutTest, VerticalListOfSpawnedEntriesFitsItsContent) {
  SceneObject* c = canvas();
  RectTransform* list = rect(c, "list", {0, 1}, {0, 1}, {0, 1}, {0, 0}, {200, 0});
  auto* group = list->sceneObject().addComponent<VerticalLayoutGroup>();
  group->spacing = 10;
  group->padding = Vec4(5, 5, 5, 5);
  group->childForceExpand = true;
  group->fitContent = true;
  std::vector<RectTransform*> entries;
  for (int i = 0; i < 3; ++i)
    entries.push_back(rect(&list->sceneObject(), "entry", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {40, 50}));
  ui.update();
  EXPECT_NEAR(list->rect().size.y, 5 + 50 * 3 + 10 * 2 + 5, 0.01f);
  expectCorners(entries[0], {5, 545, 195, 595}, "first entry");
  expectCorners(entries[2], {5, 425, 195, 475}, "third entry");

  entries[1]->sceneObject().setActive(false);
  ui.update();
  expectCorners(entries[2], {5, 485, 195, 535}, "third entry moves up");
  EXPECT_NEAR(list->rect().size.y, 5 + 50 * 2 + 10 + 5, 0.01f);
}

TEST_F(LayoutTest, ScrollViewDragsContentWithinTheViewport) {
  SceneObject* c = canvas();
  RectTransform* view = rect(c, "view", {0, 0}, {0, 0}, {0, 0}, {100, 100}, {200, 200});
  view->sceneObject().addComponent<Image>();
  view->sceneObject().addComponent<RectMask>();
  auto* scroll = view->sceneObject().addComponent<ScrollRect>();
  RectTransform* content = rect(&view->sceneObject(), "content", {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 500});
  scroll->content.reset(content);
  RectTransform* row = rect(&content->sceneObject(), "row", {0, 0}, {1, 0}, {0.5f, 0}, {0, 0}, {0, 50});
  row->sceneObject().addComponent<Image>();
  ui.update();
  EXPECT_FLOAT_EQ(scroll->normalizedPosition().y, 1.0f);  // at the top

  // A drag upwards by 100 px shows content further down.
  frame({Pointer{0, {200, 200}, true}});
  frame({Pointer{0, {200, 250}, true}});
  frame({Pointer{0, {200, 300}, true}});
  frame({Pointer{0, {200, 300}, false}});
  EXPECT_NEAR(content->anchoredPosition().y, 100, 0.01f);
  // Far beyond the end it stops at the bottom.
  scroll->scrollBy({0, 10000});
  EXPECT_NEAR(content->anchoredPosition().y, 300, 0.01f);
  EXPECT_FLOAT_EQ(scroll->normalizedPosition().y, 0.0f);
  ui.update();
  // The bottom row is inside the viewport and catches the pointer there; outside the mask it does not.
  EXPECT_EQ(ui.raycast({150, 110}), &row->sceneObject());
  scroll->setNormalizedPosition({0, 1});
  ui.update();
  EXPECT_NE(ui.raycast({150, 110}), &row->sceneObject());
  EXPECT_EQ(ui.layers()[0].quads.size(), 1u);  // the row, scrolled out of the mask, is not drawn
}

}  // namespace
}  // namespace uitest
