/*
 * Builds the scene objects for an ad from small helpers: a canvas, rectangles placed by anchors,
 * text labels and an optional picture. Each of the two builders returns the canvas root and keeps
 * no hold on it, so the caller must destroy that root to take the ad away. The interstitial's sort
 * order is one above the banner's, so it covers a banner that is still up.
 */
#include "Overlay.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/render/Texture.h"
#include "platform/ui/Ui.h"

namespace platform::ads {
namespace {

using namespace platform::ui;

// Overlays are laid out on a 1280×720 reference screen that follows its height, like the game's
// own panels, so a banner is 50 units tall on any phone.
SceneObject* makeCanvas(const char* name, int sortOrder) {
  SceneObject* root = Engine::current().createObject(name);
  auto* canvas = root->addComponent<Canvas>();
  canvas->setReferenceResolution({1280, 720});
  // 1 scales by height alone: a screen 1080 pixels high gives 1080 / 720 = 1.5, so a 50-unit
  // banner is 75 pixels tall.
  canvas->setMatchWidthOrHeight(1.0f);
  canvas->setSortOrder(sortOrder);
  root->addComponent<RectTransform>();
  return root;
}

RectTransform* rect(SceneObject* parent, const char* name, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot,
                    Vec2 position, Vec2 size) {
  // The size is added to the span between the anchors. Where both anchors are one point it is the
  // size itself; with {0, 0} to {1, 1} it changes the parent's size, so {-8, -4} leaves 4 units
  // free at each side and 2 above and below.
  SceneObject* o = Engine::current().createObject(name, parent);
  auto* r = o->addComponent<RectTransform>();
  r->setAnchorMin(anchorMin);
  r->setAnchorMax(anchorMax);
  r->setPivot(pivot);
  r->setSizeDelta(size);
  r->setAnchoredPosition(position);
  return r;
}

Text* label(SceneObject* parent, const char* name, const std::string& s, int fontSize, Vec4 colour,
            TextAnchor align, Vec2 anchorMin, Vec2 anchorMax, Vec2 position, Vec2 size) {
  RectTransform* r = rect(parent, name, anchorMin, anchorMax, {0.5f, 0.5f}, position, size);
  auto* t = r->sceneObject().addComponent<Text>();
  t->setText(s);
  t->setFontSize(fontSize);
  t->setColor(colour);
  t->setAlignment(align);
  // Text must not catch pointers, or the "CLOSE" label would sit between the tap and its button.
  t->setRaycastTarget(false);
  return t;
}

void picture(SceneObject* parent, const Creative& c, Vec2 anchorMin, Vec2 anchorMax, Vec2 position, Vec2 size) {
  // An ad without a picture, or with one that does not load, is still shown with its texts.
  if (c.image.empty()) return;
  std::string error;
  auto tex = AssetDatabase::get().load<render::Texture>(c.image, error);
  if (!tex) {
    log::warning("Ad picture " + c.image + " not shown: " + error);
    return;
  }
  RectTransform* r = rect(parent, "Picture", anchorMin, anchorMax, {0.5f, 0.5f}, position, size);
  auto* img = r->sceneObject().addComponent<RawImage>();
  img->setTexture(tex);
  img->setRaycastTarget(false);
}

const Vec4 kInk{1, 1, 1, 1};
const Vec4 kBadge{1.0f, 0.8f, 0.2f, 1};

}  // namespace

SceneObject* makeBannerOverlay(const Creative& c, bool test, AdSize size, AdPosition position) {
  SceneObject* root = makeCanvas("Ad banner", kBannerSortOrder);
  const bool top = position == AdPosition::Top;
  // Anchor and pivot use the same edge, so the strip lies flush with the top or bottom of the
  // screen whatever its height.
  const Vec2 anchor{0.5f, top ? 1.0f : 0.0f};
  auto w = static_cast<float>(size.width), h = static_cast<float>(size.height);
  RectTransform* strip = rect(root, "Banner", anchor, anchor, {0.5f, top ? 1.0f : 0.0f}, {0, 0}, {w, h});
  strip->sceneObject().addComponent<Image>()->setColor(test ? Vec4{0.15f, 0.15f, 0.2f, 0.95f}
                                                            : Vec4{0.08f, 0.18f, 0.12f, 0.95f});
  SceneObject* s = &strip->sceneObject();
  if (test) {
    label(s, "Title", "Test ad", 22, kBadge, TextAnchor::MiddleCenter, {0, 0}, {1, 1}, {0, 0}, {-8, -4});
    return root;
  }
  // Sizes follow the strip's height. With h = 50 the picture is 75 wide and centred at x = 40, so
  // it spans 2.5 to 77.5.
  picture(s, c, {0, 0.5f}, {0, 0.5f}, {h * 0.8f, 0}, {h * 1.5f, h - 6});
  // Starts right of the picture and ends 16 units before the strip's right edge. For a 320×50
  // strip the width is 320 - 120 = 200 and the centre 160 + 44 = 204, so the title spans 104 to
  // 304.
  label(s, "Title", c.title, 18, kInk, TextAnchor::MiddleLeft, {0, 0}, {1, 1}, {h * 0.8f + 4, 6},
        {-(h * 1.6f + 40), -18});
  label(s, "Text", c.text, 12, Vec4{0.85f, 0.9f, 0.85f, 1}, TextAnchor::MiddleLeft, {0, 0}, {1, 1},
        {h * 0.8f + 4, -12}, {-(h * 1.6f + 40), -28});
  label(s, "Badge", "AD", 12, kBadge, TextAnchor::UpperRight, {1, 1}, {1, 1}, {-16, -10}, {28, 16});
  return root;
}

SceneObject* makeInterstitialOverlay(const Creative& c, bool test, std::function<void()> onClose) {
  SceneObject* root = makeCanvas("Ad interstitial", kInterstitialSortOrder);
  // The backdrop catches every pointer, so nothing under it sees a tap.
  RectTransform* back = rect(root, "Backdrop", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
  back->sceneObject().addComponent<Image>()->setColor({0.04f, 0.05f, 0.07f, 0.97f});
  SceneObject* b = &back->sceneObject();
  if (test) {
    label(b, "Title", "Test ad", 64, kBadge, TextAnchor::MiddleCenter, {0, 0}, {1, 1}, {0, 40}, {0, -200});
    label(b, "Text", "This is a test advertisement.", 28, kInk, TextAnchor::MiddleCenter, {0, 0}, {1, 1},
          {0, -60}, {0, -400});
  } else {
    // Placed to stay clear of the texts on the 720-unit height: the picture is centred at 400 and
    // spans 184 to 616, the title 82 to 138 and the text 40 to 80.
    picture(b, c, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 40}, {768, 432});
    label(b, "Title", c.title, 40, kInk, TextAnchor::MiddleCenter, {0.5f, 0}, {0.5f, 0}, {0, 110}, {1100, 56});
    label(b, "Text", c.text, 24, Vec4{0.85f, 0.88f, 0.9f, 1}, TextAnchor::MiddleCenter, {0.5f, 0}, {0.5f, 0},
          {0, 60}, {1100, 40});
  }
  label(b, "Badge", "AD", 20, kBadge, TextAnchor::UpperLeft, {0, 1}, {0, 1}, {50, -24}, {60, 28});
  // Anchor and pivot are both the top right corner, so the button keeps 16 units from both edges
  // at any screen width.
  RectTransform* close = rect(b, "Close", {1, 1}, {1, 1}, {1, 1}, {-16, -16}, {150, 64});
  close->sceneObject().addComponent<Image>()->setColor({0.9f, 0.9f, 0.92f, 1});
  auto* button = close->sceneObject().addComponent<Button>();
  // The listener owns the callback. A tap only calls it; removing the overlay is the callback's
  // work, done by InterstitialAd::close() for ads shown through show().
  button->onClick.addListener([onClose = std::move(onClose)] { onClose(); });
  label(&close->sceneObject(), "Label", "CLOSE", 26, {0.1f, 0.1f, 0.12f, 1}, TextAnchor::MiddleCenter, {0, 0},
        {1, 1}, {0, 0}, {0, 0});
  return root;
}

}  // namespace platform::ads
