/*
 * Turns anchors, pivot, offset and size delta into a rectangle and a local position, and
 * reconciles that with moves made directly on the transform. Nothing is cached: rect() recomputes
 * from the parent's rectangle, which may recurse up to a canvas. applyLayout() is the step that
 * writes to the transform, and it remembers what it wrote so that a later difference can be read
 * as an outside move. Parents must be laid out before children, as UISystem::walk does.
 */
#include "platform/ui/RectTransform.h"

#include "platform/core/SceneObject.h"
#include "platform/ui/Canvas.h"

namespace platform::ui {

PLATFORM_REGISTER(RectTransform);

// The returned rectangle is relative to the pivot, while localPivot is in the parent's space. For
// a parent at 0 of size 200, anchors 0 and 1, pivot 0.5, offset 0 and size delta -20, the size is
// 180, the rectangle runs from -90 to 90 and the pivot lies at 100.
Placement place(const Rect& parent, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot, Vec2 anchoredPosition,
                Vec2 sizeDelta) {
  Vec2 lo = parent.min + anchorMin * parent.size;
  Vec2 hi = parent.min + anchorMax * parent.size;
  Vec2 size = (hi - lo) + sizeDelta;
  Vec2 reference = lo + (hi - lo) * pivot;
  return Placement{Rect{-pivot * size, size}, reference + anchoredPosition};
}

// The parent's rectangle; a canvas without a rectangle component of its own still has one.
Rect RectTransform::parentRectValue() const {
  SceneObject* p = sceneObject().parent();
  if (!p) return Rect{};
  if (RectTransform* r = p->getComponent<RectTransform>()) return r->rect();
  if (Canvas* c = p->getComponent<Canvas>()) return Rect{-0.5f * c->size(), c->size()};
  return Rect{};
}

Placement RectTransform::placement() const {
  // A canvas takes its size from itself and is centred on its origin; anchors and parent play no
  // part.
  if (auto* canvas = getComponent<Canvas>()) {
    Vec2 size = canvas->size();
    return Placement{Rect{-0.5f * size, size}, Vec2(transform().localPosition())};
  }
  return place(parentRectValue(), anchorMin_, anchorMax_, pivot_, anchoredPosition_, sizeDelta_);
}

Rect RectTransform::rect() const { return placement().rect; }

Vec2 RectTransform::anchoredPosition() const {
  if (!hasWritten_ || getComponent<Canvas>()) return anchoredPosition_;
  Vec3 now = transform().localPosition();
  if (now.x == written_.x && now.y == written_.y) return anchoredPosition_;
  // Moved through the transform since the last layout: read the anchored position from it.
  Placement p = placement();
  // localPivot minus the stored offset is the anchor reference point, so what remains is the
  // offset that explains the present position.
  return Vec2(now) - (p.localPivot - anchoredPosition_);
}

void RectTransform::applyLayout() {
  if (getComponent<Canvas>()) return;
  // An outside move is taken over first; otherwise the write below would put the element back.
  anchoredPosition_ = anchoredPosition();
  Placement p = placement();
  Vec3 now = transform().localPosition();
  // Layout decides x and y only; the depth set on the transform survives.
  Vec3 want(p.localPivot, now.z);
  if (want != now) transform().setLocalPosition(want);
  written_ = want;
  hasWritten_ = true;
}

void RectTransform::setAnchorMin(Vec2 v) {
  anchoredPosition_ = anchoredPosition();
  anchorMin_ = v;
  applyLayout();
}
void RectTransform::setAnchorMax(Vec2 v) {
  anchoredPosition_ = anchoredPosition();
  anchorMax_ = v;
  applyLayout();
}
void RectTransform::setPivot(Vec2 v) {
  anchoredPosition_ = anchoredPosition();
  pivot_ = v;
  applyLayout();
}
void RectTransform::setAnchoredPosition(Vec2 v) {
  anchoredPosition_ = v;
  // Cleared so that anchoredPosition(), called by applyLayout(), returns the new value instead of
  // deriving one from the old transform position.
  hasWritten_ = false;  // the new value wins over any move made through the transform
  applyLayout();
}
void RectTransform::setSizeDelta(Vec2 v) {
  anchoredPosition_ = anchoredPosition();
  sizeDelta_ = v;
  applyLayout();
}

void RectTransform::setSizeWithCurrentAnchors(Axis axis, float size) {
  int i = static_cast<int>(axis);
  float parentSize = parentRectValue().size[i];
  Vec2 d = sizeDelta_;
  // Size is the anchor span plus the delta: for a parent of 200 with anchors 0 and 1, a wanted
  // size of 150 needs a delta of -50.
  d[i] = size - parentSize * (anchorMax_[i] - anchorMin_[i]);
  setSizeDelta(d);
}

void RectTransform::worldCorners(Vec2 out[4]) const {
  Rect r = rect();
  // Counter-clockwise from the lower left, in local space.
  Vec2 local[4] = {r.min, {r.max().x, r.min.y}, r.max(), {r.min.x, r.max().y}};
  for (int i = 0; i < 4; ++i) out[i] = Vec2(transform().transformPoint(Vec3(local[i], 0.0f)));
}

void RectTransform::setScreenPosition(Vec2 pixels) {
  Vec3 p = transform().position();
  transform().setPosition(Vec3(pixels, p.z));
  applyLayout();
}

Vec2 RectTransform::screenPosition() const { return Vec2(transform().position()); }

Vec2 RectTransform::screenToLocal(Vec2 pixels) const {
  // World x and y serve as screen pixels; the element's own depth keeps the point in its plane
  // when it is not rotated out of it.
  Vec3 origin = transform().position();
  return Vec2(transform().inverseTransformPoint(Vec3(pixels, origin.z)));
}

bool RectTransform::containsScreenPoint(Vec2 pixels) const { return rect().contains(screenToLocal(pixels)); }

}  // namespace platform::ui
