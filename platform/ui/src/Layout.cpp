/*
 * Lays out UI children in a row or column and keeps scrolled content within its view. A layout
 * group reads its children's current sizes and writes anchors, size and position back through
 * RectTransform, whose setters move the transform at once. The scroll code works in the viewport's
 * local space: it measures the content, works out a shift and adds it to the content's anchored
 * position. UISystem::walk calls arrange() before it visits the children and keepInside() after
 * them, so the clamp sees content that was resized in the same pass.
 */
#include "platform/ui/Layout.h"

#include "platform/core/SceneObject.h"

namespace platform::ui {

PLATFORM_REGISTER(VerticalLayoutGroup);
PLATFORM_REGISTER(HorizontalLayoutGroup);
PLATFORM_REGISTER(RectMask);
PLATFORM_REGISTER(ScrollRect);

namespace {
// The setters run applyLayout() even for an equal value, so unchanged values are skipped;
// arrange() runs on every walk.
void setIfChanged(RectTransform& r, Vec2 aMin, Vec2 aMax, Vec2 size, Vec2 pos) {
  if (r.anchorMin() != aMin) r.setAnchorMin(aMin);
  if (r.anchorMax() != aMax) r.setAnchorMax(aMax);
  if (r.sizeDelta() != size) r.setSizeDelta(size);
  if (r.anchoredPosition() != pos) r.setAnchoredPosition(pos);
}
}  // namespace

void LayoutGroup::arrange() {
  RectTransform* self = getComponent<RectTransform>();
  if (!self) return;
  Rect area = self->rect();
  // Padding is packed as left, right, top, bottom.
  float padL = padding.x, padR = padding.y, padT = padding.z, padB = padding.w;
  int main = static_cast<int>(axis_), cross = 1 - main;
  float cursor = main == 0 ? padL : padT;
  int n = 0;
  for (auto& childObject : sceneObject().children()) {
    SceneObject& c = *childObject;
    if (!c.activeSelf() || c.destroyRequested()) continue;
    RectTransform* r = c.getComponent<RectTransform>();
    if (!r) continue;
    // Read before the anchors are rewritten, so the child keeps its present size along the main
    // axis.
    Vec2 size = r->rect().size;
    Vec2 pivot = r->pivot();
    Vec2 aMin(0.0f), aMax(0.0f), delta(0.0f), pos(0.0f);
    // Main axis: from the top (vertical) or the left (horizontal), one entry after the other.
    if (main == 0) {
      aMin.x = aMax.x = 0.0f;
      delta.x = size.x;
      // The position is that of the pivot: cursor 10, width 40 and pivot 0.5 give 30.
      pos.x = cursor + pivot.x * size.x;
    } else {
      aMin.y = aMax.y = 1.0f;
      delta.y = size.y;
      // y points up and the anchor is the top edge, so going down is negative: cursor 10, height
      // 40 and pivot 0.5 give -30.
      pos.y = -cursor - (1.0f - pivot.y) * size.y;
    }
    // Cross axis: at the left / top padding, or stretched between the paddings.
    float crossStart = cross == 0 ? padL : padT, crossEnd = cross == 0 ? padR : padB;
    if (childForceExpand) {
      aMin[cross] = 0.0f;
      aMax[cross] = 1.0f;
      delta[cross] = -(crossStart + crossEnd);
      // Undoes the pivot's share of the negative size delta. With paddings 10 and 20, pivot 0.5
      // and a parent 200 wide, the child is 170 wide and its pivot sits at 100 - 5 = 95, so its
      // left edge lands at 10.
      pos[cross] = cross == 0 ? padL - pivot.x * (padL + padR) : -padT + (1.0f - pivot.y) * (padT + padB);
    } else if (cross == 0) {
      aMin.x = aMax.x = 0.0f;
      delta.x = size.x;
      pos.x = padL + pivot.x * size.x;
    } else {
      aMin.y = aMax.y = 1.0f;
      delta.y = size.y;
      pos.y = -padT - (1.0f - pivot.y) * size.y;
    }
    setIfChanged(*r, aMin, aMax, delta, pos);
    cursor += size[main] + spacing;
    ++n;
  }
  if (fitContent) {
    // The cursor has one spacing too many after the last child. Two children of 40, spacing 8 and
    // paddings 10 and 5 give 106 - 8 + 5 = 103.
    float total = cursor - (n > 0 ? spacing : 0.0f) + (main == 0 ? padR : padB);
    if (std::abs(area.size[main] - total) > 0.001f) self->setSizeWithCurrentAnchors(axis_, total);
  }
}

RectTransform* ScrollRect::viewRect() const {
  if (RectTransform* v = viewport.get()) return v;
  return getComponent<RectTransform>();
}

namespace {
// The content's rectangle in the viewport's local space (content is a child of the viewport).
Rect contentBounds(RectTransform& content) {
  // rect() is relative to the content's own pivot; adding the local position brings it into the
  // viewport's space.
  Rect r = content.rect();
  r.min += Vec2(content.transform().localPosition());
  // A size delta past its anchors' span turns the rectangle over: measure what it covers.
  for (int a = 0; a < 2; ++a)
    if (r.size[a] < 0) r.min[a] += r.size[a], r.size[a] = -r.size[a];
  return r;
}
}  // namespace

void ScrollRect::clampContent() {
  RectTransform* c = content.get();
  RectTransform* v = viewRect();
  if (!c || !v) return;
  Rect view = v->rect(), b = contentBounds(*c);
  Vec2 shift(0.0f);
  for (int a = 0; a < 2; ++a) {
    if (b.size[a] <= view.size[a]) {
      // Smaller than the view: rests at the top (vertical) or the left (horizontal).
      shift[a] = a == 1 ? view.max().y - b.max().y : view.min.x - b.min.x;
    } else if (b.min[a] > view.min[a]) {
      // A gap has opened at the low edge: view 0..100 with content 20..220 shifts by -20. The next
      // branch closes a gap at the high edge the same way.
      shift[a] = view.min[a] - b.min[a];
    } else if (b.max()[a] < view.max()[a]) {
      shift[a] = view.max()[a] - b.max()[a];
    }
  }
  if (shift != Vec2(0.0f)) c->setAnchoredPosition(c->anchoredPosition() + shift);
}

void ScrollRect::keepInside() { clampContent(); }

void ScrollRect::scrollBy(Vec2 delta) {
  RectTransform* c = content.get();
  if (!c) return;
  if (!horizontal) delta.x = 0;
  if (!vertical) delta.y = 0;
  c->setAnchoredPosition(c->anchoredPosition() + delta);
  clampContent();
}

void ScrollRect::onDrag(const PointerEvent& e) {
  // The pointer moves in screen pixels but the content in local units, so a drag of 30 at scale
  // 1.5 scrolls by 20. An axis of zero scale is left undivided.
  Vec3 s = viewRect() ? viewRect()->transform().lossyScale() : Vec3(1.0f);
  Vec2 d = e.delta;
  if (s.x != 0) d.x /= s.x;
  if (s.y != 0) d.y /= s.y;
  scrollBy(d);
}

Vec2 ScrollRect::normalizedPosition() const {
  RectTransform* c = content.get();
  RectTransform* v = viewRect();
  if (!c || !v) return Vec2(0.0f);
  Rect view = v->rect(), b = contentBounds(*c);
  Vec2 out(0.0f);
  for (int a = 0; a < 2; ++a) {
    float room = b.size[a] - view.size[a];
    // 0 means the low edges (left, bottom) meet, 1 the high ones: view 0..100 with content
    // -50..150 gives 50 / 100 = 0.5. Without room the result matches where clampContent() rests
    // the content, top left.
    out[a] = room > 0 ? math::clamp01((view.min[a] - b.min[a]) / room) : (a == 1 ? 1.0f : 0.0f);
  }
  return out;
}

void ScrollRect::setNormalizedPosition(Vec2 p) {
  RectTransform* c = content.get();
  RectTransform* v = viewRect();
  if (!c || !v) return;
  Rect view = v->rect(), b = contentBounds(*c);
  Vec2 shift(0.0f);
  for (int a = 0; a < 2; ++a) {
    float room = b.size[a] - view.size[a];
    // The inverse of normalizedPosition(): it finds where the content's low edge belongs and
    // shifts by the difference. An axis without room stays put.
    if (room > 0) shift[a] = (view.min[a] - math::clamp01(p[a]) * room) - b.min[a];
  }
  c->setAnchoredPosition(c->anchoredPosition() + shift);
}

}  // namespace platform::ui
