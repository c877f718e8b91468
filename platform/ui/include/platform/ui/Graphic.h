#pragma once
// Base of everything the UI draws: a colour, whether it catches the pointer, and its quads.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Registry.h"
#include "platform/render/DrawLists.h"
#include "platform/ui/RectTransform.h"

namespace platform::ui {

// Where a graphic puts its quads this frame.
struct DrawContext {
  std::vector<render::OverlayQuad>* quads = nullptr;
  float alpha = 1.0f;           // canvas groups above, multiplied
  Vec4 clip{0.0f};              // pixels; zero width: no clip
  float scaleFactor = 1.0f;     // screen pixels per canvas unit
};

class Graphic : public Component {
 public:
  template <class B> static void describeBase(B& b) {
    b.field("color", &Graphic::color_).field("raycastTarget", &Graphic::raycastTarget_);
  }

  Vec4 color() const { return color_; }
  void setColor(Vec4 c) { color_ = c; }
  bool raycastTarget() const { return raycastTarget_; }
  void setRaycastTarget(bool on) { raycastTarget_ = on; }
  // A button's state colour, multiplied with `color` when drawn.
  Vec4 stateTint() const { return tint_; }
  void setStateTint(Vec4 t) { tint_ = t; }

  RectTransform* rectTransform() const;
  // Appends this graphic's quads; nothing when it has no rectangle.
  virtual void populate(DrawContext& ctx) = 0;
  // True when the pointer at these pixels is over this graphic.
  virtual bool hitTest(Vec2 pixels) const;

 protected:
  Vec4 drawColour(const DrawContext& ctx) const;
  // Adds one quad given in local coordinates (corners counter-clockwise from lower left).
  void addQuad(DrawContext& ctx, const Vec2 local[4], const Vec2 uv[4], Vec4 colour,
               const render::Texture* texture) const;
  void addRect(DrawContext& ctx, const Rect& local, const Vec4& uvRect, Vec4 colour,
               const render::Texture* texture) const;

  Vec4 color_{1.0f};
  bool raycastTarget_ = true;
  Vec4 tint_{1.0f};
};

}  // namespace platform::ui
