#include "platform/ui/UISystem.h"

#include <algorithm>
#include <typeinfo>
#include <unordered_map>

#include "platform/core/SceneObject.h"
#include "platform/ui/Font.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Slider.h"
#include "platform/ui/InputPointers.h"
#include "platform/render/Renderer.h"
#include "platform/render/Screen.h"

namespace platform::ui {

// What the UI remembers about one pointer between frames.
struct UISystem::Track {
  int id = 0;
  Vec2 position{0.0f};
  bool pressed = false;
  Vec2 pressPosition{0.0f};
  Ref<SceneObject> pressHit;
  Ref<Component> downTarget, clickTarget, dragTarget;
  std::vector<Ref<Component>> entered;
  bool dragging = false;
  bool eligibleForClick = false;
};

namespace {
PointerHandler* handlerOf(Component* c) { return c ? dynamic_cast<PointerHandler*>(c) : nullptr; }

// The nearest live handler of an event kind on the object or its ancestors.
Component* findHandler(SceneObject* o, unsigned kind) {
  for (; o; o = o->parent())
    for (auto& c : o->components())
      if (PointerHandler* h = handlerOf(c.get()); h && c->isActiveAndEnabled() && (h->pointerEvents() & kind))
        return c.get();
  return nullptr;
}

// Every handler that takes enter/exit on the object and its ancestors.
std::vector<Component*> hoverChain(SceneObject* o) {
  std::vector<Component*> out;
  for (; o; o = o->parent())
    for (auto& c : o->components())
      if (PointerHandler* h = handlerOf(c.get()); h && c->isActiveAndEnabled() && (h->pointerEvents() & kPointerEnter))
        out.push_back(c.get());
  return out;
}

// What a component is to the walk, found once per class instead of casting every node's
// components every frame.
enum Role : unsigned {
  kCanvasRole = 1,
  kGroupRole = 2,
  kRectRole = 4,
  kLayoutRole = 8,
  kSliderRole = 16,
  kSelectableRole = 32,
  kGraphicRole = 64,
  kMaskRole = 128,
  kScrollRole = 256
};

unsigned rolesOf(Component* c) {
  static std::unordered_map<const std::type_info*, unsigned> known;
  const std::type_info* t = &typeid(*c);
  if (auto it = known.find(t); it != known.end()) return it->second;
  unsigned r = 0;
  if (dynamic_cast<Canvas*>(c)) r |= kCanvasRole;
  if (dynamic_cast<CanvasGroup*>(c)) r |= kGroupRole;
  if (dynamic_cast<RectTransform*>(c)) r |= kRectRole;
  if (dynamic_cast<LayoutGroup*>(c)) r |= kLayoutRole;
  if (dynamic_cast<Slider*>(c)) r |= kSliderRole;
  if (dynamic_cast<Selectable*>(c)) r |= kSelectableRole;
  if (dynamic_cast<Graphic*>(c)) r |= kGraphicRole;
  if (dynamic_cast<RectMask*>(c)) r |= kMaskRole;
  if (dynamic_cast<ScrollRect*>(c)) r |= kScrollRole;
  known.emplace(t, r);
  return r;
}

// The roles of one object's components, looked up once per walk of it.
struct NodeRoles {
  const std::vector<std::unique_ptr<Component>>& comps;
  unsigned cached[16];
  explicit NodeRoles(const SceneObject& o) : comps(o.components()) {
    for (std::size_t i = 0; i < comps.size() && i < 16; ++i) cached[i] = rolesOf(comps[i].get());
  }
  unsigned at(std::size_t i) const { return i < 16 ? cached[i] : rolesOf(comps[i].get()); }
  // The first component with the role, as the class that has it.
  template <class T> T* first(unsigned role) const {
    for (std::size_t i = 0; i < comps.size(); ++i)
      if (at(i) & role) return static_cast<T*>(comps[i].get());
    return nullptr;
  }
};

Vec4 intersect(Vec4 a, Vec4 b) {
  if (a.z <= 0) return b;
  if (b.z <= 0) return a;
  float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  float x1 = std::min(a.x + a.z, b.x + b.z), y1 = std::min(a.y + a.w, b.y + b.w);
  // An empty intersection still clips everything: keep a tiny positive width at no area.
  return Vec4(x0, y0, std::max(x1 - x0, 1e-6f), std::max(y1 - y0, 0.0f));
}

bool insideClip(Vec4 clip, Vec2 p) {
  return clip.z <= 0 || (p.x >= clip.x && p.y >= clip.y && p.x <= clip.x + clip.z && p.y <= clip.y + clip.w);
}
}  // namespace

UISystem::UISystem() {
  source_ = pointersFromInput;
}
UISystem::~UISystem() {
  // An engine that outlives its UI system must not call into it any more.
  if (Engine* e = Engine::currentOrNull()) e->removeSystem(this);
}

UISystem* UISystem::current() {
  Engine* e = Engine::currentOrNull();
  return e ? e->system<UISystem>() : nullptr;
}

std::vector<Canvas*> UISystem::sortedCanvases() const {
  std::vector<Canvas*> out;
  for (Canvas* c : Canvas::live())
    if (c->sceneObject().activeInHierarchy() && !c->sceneObject().destroyRequested()) out.push_back(c);
  std::stable_sort(out.begin(), out.end(), [](Canvas* a, Canvas* b) { return a->sortOrder() < b->sortOrder(); });
  return out;
}

void UISystem::walk(SceneObject& o, CanvasPass& pass, DrawContext* draw, GroupState group, Vec4 clip, bool root) {
  if (!o.activeSelf()) return;
  const NodeRoles roles(o);
  const auto& comps = o.components();
  const std::size_t n = comps.size();  // layout never adds components
  if (!root) {
    if (auto* c = roles.first<Canvas>(kCanvasRole); c && c->enabled()) return;  // a canvas of its own
  }
  for (std::size_t i = 0; i < n; ++i) {
    if (!(roles.at(i) & kGroupRole)) continue;
    auto* g = static_cast<CanvasGroup*>(comps[i].get());
    if (!g->enabled()) continue;
    group.alpha *= g->alpha;
    group.interactable = group.interactable && g->interactable;
    group.blocksRaycasts = group.blocksRaycasts && g->blocksRaycasts;
  }
  RectTransform* rt = roles.first<RectTransform>(kRectRole);
  if (rt && !root) rt->applyLayout();
  for (std::size_t i = 0; i < n; ++i) {
    Component* c = comps[i].get();
    if (!c->enabled()) continue;
    if (roles.at(i) & kLayoutRole) static_cast<LayoutGroup*>(c)->arrange();
    else if (roles.at(i) & kSliderRole) static_cast<Slider*>(c)->updateVisuals();
  }
  for (std::size_t i = 0; i < n; ++i)
    if (roles.at(i) & kSelectableRole) static_cast<Selectable*>(comps[i].get())->refreshTint();
  for (std::size_t i = 0; i < n; ++i) {
    if (!(roles.at(i) & kGraphicRole)) continue;
    auto* g = static_cast<Graphic*>(comps[i].get());
    if (!g->enabled()) continue;
    pass.drawables.push_back(Drawable{Ref<Graphic>(g), clip, group.blocksRaycasts});
    if (draw) {
      draw->alpha = group.alpha;
      draw->clip = clip;
      g->populate(*draw);
    }
  }
  if (rt) {
    if (auto* m = roles.first<RectMask>(kMaskRole); m && m->enabled()) {
      Vec2 c[4];
      rt->worldCorners(c);
      Vec2 lo = c[0], hi = c[0];
      for (auto& p : c) lo = glm::min(lo, p), hi = glm::max(hi, p);
      clip = intersect(clip, Vec4(lo, hi - lo));
    }
  }
  // Children may be added by code while we walk (never by layout), so index, not iterate.
  for (size_t i = 0; i < o.children().size(); ++i) walk(*o.children()[i], pass, draw, group, clip, false);
  if (auto* sr = NodeRoles(o).first<ScrollRect>(kScrollRole); sr && sr->enabled()) sr->keepInside();
}

void UISystem::layout() {
  passes_.clear();
  for (Canvas* c : sortedCanvases()) {
    c->fitScreen(screen_);
    CanvasPass pass{Ref<Canvas>(c), {}};
    walk(c->sceneObject(), pass, nullptr, GroupState{}, Vec4(0.0f), true);
    passes_.push_back(std::move(pass));
  }
}

void UISystem::buildDrawLists() {
  // New glyphs can grow a font's atlas mid-build and leave earlier text quads pointing at the
  // wrong rows; building again then uses the final atlas.
  for (int attempt = 0; attempt < 3; ++attempt) {
    int epoch = Font::atlasEpoch();
    buildDrawListsOnce();
    if (Font::atlasEpoch() == epoch) break;
  }
}

void UISystem::buildDrawListsOnce() {
  passes_.clear();
  layers_.clear();
  for (Canvas* c : sortedCanvases()) {
    c->fitScreen(screen_);
    CanvasPass pass{Ref<Canvas>(c), {}};
    render::OverlayLayer layer;
    layer.sortOrder = c->sortOrder();
    DrawContext ctx;
    ctx.quads = &layer.quads;
    ctx.scaleFactor = c->scaleFactor();
    walk(c->sceneObject(), pass, &ctx, GroupState{}, Vec4(0.0f), true);
    passes_.push_back(std::move(pass));
    layers_.push_back(std::move(layer));
  }
}

SceneObject* UISystem::raycast(Vec2 p) const {
  for (auto pass = passes_.rbegin(); pass != passes_.rend(); ++pass) {
    for (auto d = pass->drawables.rbegin(); d != pass->drawables.rend(); ++d) {
      Graphic* g = d->graphic.get();
      if (!g || !d->blocks || !g->raycastTarget() || !g->isActiveAndEnabled()) continue;
      if (!insideClip(d->clip, p) || !g->hitTest(p)) continue;
      return &g->sceneObject();
    }
  }
  return nullptr;
}

bool UISystem::isPointerOverUI(int pointerId) const {
  std::vector<Pointer> now;
  if (source_) source_(now);
  else now = fed_;
  for (const Pointer& p : now)
    if ((pointerId < 0 || p.id == pointerId) && raycast(p.position)) return true;
  return false;
}

void UISystem::handle(Track& t, const Pointer* p) {
  Vec2 pos = p ? p->position : t.position;
  bool pressed = p && p->pressed;
  // A pointer that is gone (a lifted touch) is released where it was last seen.
  SceneObject* hit = raycast(pos);
  PointerEvent e;
  e.pointerId = t.id;
  e.position = pos;
  e.delta = pos - t.position;
  e.pressPosition = t.pressPosition;
  e.hit = hit;
  e.press = t.pressHit.get();
  e.dragging = t.dragging;
  t.position = pos;

  auto send = [&](const Ref<Component>& target, void (PointerHandler::*fn)(const PointerEvent&)) {
    if (PointerHandler* h = handlerOf(target.get())) {
      delivered_ = true;
      (h->*fn)(e);
    }
  };

  // Entering first, so a touch landing on a button is over it when it presses.
  auto enterNew = [&] {
    std::vector<Component*> chain = hoverChain(hit);
    for (auto it = t.entered.begin(); it != t.entered.end();) {
      Component* c = it->get();
      if (!c || std::find(chain.begin(), chain.end(), c) == chain.end()) {
        if (c) send(*it, &PointerHandler::onPointerExit);
        it = t.entered.erase(it);
      } else {
        ++it;
      }
    }
    for (Component* c : chain) {
      bool known = std::any_of(t.entered.begin(), t.entered.end(), [c](auto& r) { return r.get() == c; });
      if (!known) {
        t.entered.emplace_back(c);
        send(t.entered.back(), &PointerHandler::onPointerEnter);
      }
    }
  };

  if (pressed && !t.pressed) {
    enterNew();
    t.pressed = true;
    t.pressPosition = e.pressPosition = pos;
    t.pressHit.reset(hit);
    e.press = hit;
    t.downTarget.reset(findHandler(hit, kPointerDown));
    t.clickTarget.reset(findHandler(hit, kPointerClick));
    t.dragTarget.reset(findHandler(hit, kBeginDrag | kDrag));
    t.dragging = false;
    t.eligibleForClick = true;
    send(t.downTarget, &PointerHandler::onPointerDown);
    return;
  }
  if (pressed && t.pressed) {
    enterNew();
    PointerHandler* dh = handlerOf(t.dragTarget.get());
    if (dh && !t.dragging) {
      float threshold = dh->useDragThreshold() ? dragThreshold : 0.0f;
      if (glm::length(pos - t.pressPosition) > threshold) {
        t.dragging = e.dragging = true;
        if (t.dragTarget.get() != t.clickTarget.get()) t.eligibleForClick = false;
        send(t.dragTarget, &PointerHandler::onBeginDrag);
      }
    }
    if (t.dragging && e.delta != Vec2(0.0f)) send(t.dragTarget, &PointerHandler::onDrag);
    return;
  }
  if (!pressed && t.pressed) {
    t.pressed = false;
    Ref<Component> up(findHandler(t.pressHit.get(), kPointerUp));
    send(up, &PointerHandler::onPointerUp);
    if (t.eligibleForClick && t.clickTarget && findHandler(hit, kPointerClick) == t.clickTarget.get())
      send(t.clickTarget, &PointerHandler::onPointerClick);
    if (t.dragging) send(t.dragTarget, &PointerHandler::onEndDrag);
    t.dragging = false;
    t.pressHit.reset();
    t.downTarget.reset();
    t.clickTarget.reset();
    t.dragTarget.reset();
  }
  if (!p) hit = nullptr;  // gone: leaves everything it was over
  enterNew();  // hover (a mouse without a button), or the exits of a pointer that is gone
}

void UISystem::processPointers() {
  current_.clear();
  if (source_) source_(current_);
  else current_ = fed_;
  std::vector<int> seen;
  for (const Pointer& p : current_) {
    auto it = std::find_if(tracks_.begin(), tracks_.end(), [&](auto& t) { return t->id == p.id; });
    if (it == tracks_.end()) {
      tracks_.push_back(std::make_unique<Track>());
      tracks_.back()->id = p.id;
      tracks_.back()->position = p.position;
      it = tracks_.end() - 1;
    }
    handle(**it, &p);
    seen.push_back(p.id);
  }
  for (auto it = tracks_.begin(); it != tracks_.end();) {
    if (std::find(seen.begin(), seen.end(), (*it)->id) == seen.end()) {
      handle(**it, nullptr);
      it = tracks_.erase(it);
    } else {
      ++it;
    }
  }
}

void UISystem::update() {
  if (!screenSet_) screen_ = Vec2(render::Screen::width(), render::Screen::height());
  // One walk lays the UI out and builds its draw lists; the pointers hit that layout. Only a
  // frame in which a handler heard of a pointer (and may have changed the UI) walks again.
  buildDrawLists();
  delivered_ = false;
  processPointers();
  if (delivered_) buildDrawLists();
}

void UISystem::afterFrameUpdates() {
  update();
  // Only a renderer empties the draw lists; without one they would grow every frame.
  Engine* e = Engine::currentOrNull();
  if (!e || !e->system<render::RenderSystem>() || !drawOverlays) return;
  auto& lists = render::FrameDrawLists::get();
  for (auto& l : layers_) lists.overlays.push_back(l);
}

void UISystem::sceneUnloading() {
  tracks_.clear();
  passes_.clear();
  layers_.clear();
}

}  // namespace platform::ui
