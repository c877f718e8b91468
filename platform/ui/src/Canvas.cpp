/*
 * Fits canvases to the screen and adds up what the canvas groups above an object impose. fitScreen
 * derives scale, canvas size and transform from one screen size; onCreate runs it when a UI system
 * exists. Enabled canvases sit in a shared registry, which live hands out as a plain list.
 */
#include "platform/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/core/SceneObject.h"
#include "platform/ui/UISystem.h"

namespace platform::ui {

PLATFORM_REGISTER(Canvas);
PLATFORM_REGISTER(CanvasGroup);

float Canvas::scaleFactorFor(Vec2 screen) const {
  if (referenceResolution_.x <= 0 || referenceResolution_.y <= 0 || screen.x <= 0 || screen.y <= 0) return 1.0f;
  float m = math::clamp01(matchWidthOrHeight_);
  // Blending in log space keeps a 2x wider screen and a 2x narrower one symmetric.
  float w = std::log2(screen.x / referenceResolution_.x);
  float h = std::log2(screen.y / referenceResolution_.y);
  // Reference 1920x1080, screen 3840x1080, match 0.5: w = 1 and h = 0, so s = 2^0.5, about 1.41.
  // Match 0 follows the width alone, 1 the height alone.
  float s = std::exp2(w + (h - w) * m);
  // Capping at both ratios keeps the whole reference area on screen; the example above drops to 1.
  if (fitReferenceInside_)
    s = std::min({s, screen.x / referenceResolution_.x, screen.y / referenceResolution_.y});
  return s;
}

void Canvas::fitScreen(Vec2 screen) {
  screen_ = screen;
  scale_ = scaleFactorFor(screen);
  size_ = screen / scale_;
  Transform& t = transform();
  Vec3 pos(screen * 0.5f, 0.0f);
  if (t.position() != pos) t.setPosition(pos);
  if (t.rotation() != math::kIdentity) t.setRotation(math::kIdentity);
  Vec3 scale(scale_, scale_, 1.0f);
  if (t.localScale() != scale) t.setLocalScale(scale);
}

namespace {
std::vector<Ref<Canvas>>& registry() {
  static std::vector<Ref<Canvas>> canvases;
  return canvases;
}
}  // namespace

void Canvas::onEnable() { registry().emplace_back(this); }

void Canvas::onDisable() {
  std::erase_if(registry(), [this](const Ref<Canvas>& r) { return !r || r.get() == this; });
}

std::vector<Canvas*> Canvas::live() {
  auto& r = registry();
  std::erase_if(r, [](const Ref<Canvas>& c) { return !c; });
  std::vector<Canvas*> out;
  for (auto& c : r) out.push_back(c.get());
  return out;
}

void Canvas::onCreate() {
  if (UISystem* ui = UISystem::current()) fitScreen(ui->screenSize());
}

// Nested groups combine: alphas multiply (0.5 inside 0.5 gives 0.25), while one false flag at any
// level wins. The object's own groups count too.
GroupState groupStateOf(const SceneObject& o) {
  GroupState s;
  for (const SceneObject* p = &o; p; p = p->parent()) {
    for (CanvasGroup* g : p->getComponents<CanvasGroup>()) {
      if (!g->enabled()) continue;
      s.alpha *= g->alpha;
      s.interactable = s.interactable && g->interactable;
      s.blocksRaycasts = s.blocksRaycasts && g->blocksRaycasts;
    }
  }
  return s;
}

}  // namespace platform::ui
