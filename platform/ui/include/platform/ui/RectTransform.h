#pragma once
// The rectangle of a UI element: anchors in the parent's rectangle, pivot, anchored position and
// size delta. It drives the object's transform, so rotation and scale come from the transform.
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Registry.h"

namespace platform::ui {

// An axis-aligned rectangle: lower-left corner and size.
struct Rect {
  Vec2 min{0.0f};
  Vec2 size{0.0f};
  Vec2 max() const { return min + size; }
  Vec2 center() const { return min + size * 0.5f; }
  bool contains(Vec2 p) const { return p.x >= min.x && p.y >= min.y && p.x <= min.x + size.x && p.y <= min.y + size.y; }
  bool operator==(const Rect&) const = default;
};

enum class Axis { Horizontal = 0, Vertical = 1 };

// The layout arithmetic on its own: where a child sits in its parent's local rectangle.
struct Placement {
  Rect rect;        // the child's rectangle in its own local space (origin at its pivot)
  Vec2 localPivot;  // the child's pivot in the parent's local space
};
Placement place(const Rect& parent, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot, Vec2 anchoredPosition,
                Vec2 sizeDelta);

class Canvas;

class RectTransform : public Component {
 public:
  template <class B> static void describeBase(B& b) {
    b.field("anchorMin", &RectTransform::anchorMin_)
        .field("anchorMax", &RectTransform::anchorMax_)
        .field("pivot", &RectTransform::pivot_)
        .field("anchoredPosition", &RectTransform::anchoredPosition_)
        .field("sizeDelta", &RectTransform::sizeDelta_);
  }
  static void describe(TypeBuilder<RectTransform>& b) { describeBase(b); }

  Vec2 anchorMin() const { return anchorMin_; }
  Vec2 anchorMax() const { return anchorMax_; }
  Vec2 pivot() const { return pivot_; }
  Vec2 anchoredPosition() const;
  Vec2 sizeDelta() const { return sizeDelta_; }
  // Every setter moves the element at once (its transform follows before the call returns).
  void setAnchorMin(Vec2 v);
  void setAnchorMax(Vec2 v);
  void setPivot(Vec2 v);
  void setAnchoredPosition(Vec2 v);
  void setSizeDelta(Vec2 v);
  // Sets the size along one axis in local units, whatever the anchors are.
  void setSizeWithCurrentAnchors(Axis axis, float size);

  // The rectangle in local space (origin at the pivot), from the parent's current rectangle.
  Rect rect() const;
  // Screen pixels (origin lower left): the four corners counter-clockwise from the lower left.
  void worldCorners(Vec2 out[4]) const;
  // Places the pivot at a screen position in pixels (a button beside a world position).
  void setScreenPosition(Vec2 pixels);
  Vec2 screenPosition() const;
  // True when a screen point in pixels falls inside the (possibly rotated) rectangle.
  bool containsScreenPoint(Vec2 pixels) const;
  Vec2 screenToLocal(Vec2 pixels) const;

  // Brings the transform in line with the anchors; a move made through the transform directly
  // since the last call is taken over as the new anchored position. The UI system calls it.
  void applyLayout();

  void onCreate() override { applyLayout(); }

 private:
  Rect parentRectValue() const;
  Placement placement() const;

  Vec2 anchorMin_{0.5f};
  Vec2 anchorMax_{0.5f};
  Vec2 pivot_{0.5f};
  Vec2 anchoredPosition_{0.0f};
  Vec2 sizeDelta_{100.0f};
  Vec3 written_{0.0f};  // local position this component last gave the transform
  bool hasWritten_ = false;
};

}  // namespace platform::ui
