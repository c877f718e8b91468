#pragma once
// Layout helpers: lists of entries spawned at run time, scroll views and clipping rectangles.
#include "platform/ui/PointerEvents.h"
#include "platform/ui/RectTransform.h"

namespace platform::ui {

// Stacks the active children one after the other, top to bottom or left to right, in sibling
// order; with fitContent the list's own size follows its entries.
class LayoutGroup : public Component {
 public:
  template <class B> static void describeBase(B& b) {
    b.field("padding", &LayoutGroup::padding)  // left, right, top, bottom
        .field("spacing", &LayoutGroup::spacing)
        .field("childForceExpand", &LayoutGroup::childForceExpand)
        .field("fitContent", &LayoutGroup::fitContent);
  }
  Vec4 padding{0.0f};
  float spacing = 0.0f;
  bool childForceExpand = false;  // stretch entries across the list
  bool fitContent = false;

  // Places the children now; the UI system calls it before laying out the children.
  void arrange();

 protected:
  explicit LayoutGroup(Axis axis) : axis_(axis) {}
  Axis axis_;
};

class VerticalLayoutGroup final : public LayoutGroup {
 public:
  VerticalLayoutGroup() : LayoutGroup(Axis::Vertical) {}
  static void describe(TypeBuilder<VerticalLayoutGroup>& b) { describeBase(b); }
};

class HorizontalLayoutGroup final : public LayoutGroup {
 public:
  HorizontalLayoutGroup() : LayoutGroup(Axis::Horizontal) {}
  static void describe(TypeBuilder<HorizontalLayoutGroup>& b) { describeBase(b); }
};

// Clips everything below it to its rectangle (its screen bounds when rotated).
class RectMask final : public Component {
 public:
  static void describe(TypeBuilder<RectMask>&) {}
};

// A scroll view: dragging moves `content` inside `viewport`, kept within its edges.
class ScrollRect final : public Component, public PointerHandler {
 public:
  static void describe(TypeBuilder<ScrollRect>& b) {
    b.field("content", &ScrollRect::content)
        .field("viewport", &ScrollRect::viewport)
        .field("horizontal", &ScrollRect::horizontal)
        .field("vertical", &ScrollRect::vertical);
  }
  Ref<RectTransform> content;
  Ref<RectTransform> viewport;  // empty: this object's rectangle
  bool horizontal = false;
  bool vertical = true;

  // Normalised position: 0 shows the content's bottom (left), 1 its top (right).
  Vec2 normalizedPosition() const;
  void setNormalizedPosition(Vec2 p);
  // Moves the content by a delta in canvas units, kept inside the viewport.
  void scrollBy(Vec2 delta);
  // Pulls the content back inside the viewport (after the content changed size).
  void keepInside();

  unsigned pointerEvents() const override { return kBeginDrag | kDrag | kEndDrag; }
  void onBeginDrag(const PointerEvent&) override {}
  void onDrag(const PointerEvent& e) override;

 private:
  RectTransform* viewRect() const;
  void clampContent();
};

}  // namespace platform::ui
