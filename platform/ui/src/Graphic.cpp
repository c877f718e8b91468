/*
 * Turns a graphic's rectangle into coloured, textured quads in the draw list. addRect works out
 * corners and texture coordinates and passes them to addQuad, which transforms the corners, skips
 * what cannot show and appends the rest. drawColour combines the graphic's colour and tint with
 * the alpha carried by the context.
 */
#include "platform/ui/Graphic.h"

#include "platform/core/SceneObject.h"

namespace platform::ui {

RectTransform* Graphic::rectTransform() const { return getComponent<RectTransform>(); }

bool Graphic::hitTest(Vec2 pixels) const {
  RectTransform* r = rectTransform();
  return r && r->containsScreenPoint(pixels);
}

Vec4 Graphic::drawColour(const DrawContext& ctx) const {
  Vec4 c = color_ * tint_;
  c.a *= ctx.alpha;
  return c;
}

void Graphic::addQuad(DrawContext& ctx, const Vec2 local[4], const Vec2 uv[4], Vec4 colour,
                      const render::Texture* texture) const {
  // A context without a quad list is allowed and draws nothing.
  if (!ctx.quads || colour.a <= 0.0f) return;
  render::OverlayQuad q;
  const Mat4& m = transform().localToWorld();
  for (int i = 0; i < 4; ++i) {
    q.corners[i] = Vec2(m * Vec4(local[i], 0.0f, 1.0f));
    q.uv[i] = uv[i];
  }
  // clip is x, y, width, height. A width of 0 or less skips this test, while a height of 0 under a
  // positive width hides everything.
  if (ctx.clip.z > 0) {
    // Entirely outside its mask (a scrolled-away list entry): not worth a draw.
    Vec2 lo = q.corners[0], hi = q.corners[0];
    for (auto& c : q.corners) lo = glm::min(lo, c), hi = glm::max(hi, c);
    if (hi.x <= ctx.clip.x || hi.y <= ctx.clip.y || lo.x >= ctx.clip.x + ctx.clip.z || lo.y >= ctx.clip.y + ctx.clip.w ||
        ctx.clip.w <= 0)
      return;
  }
  q.colour = colour;
  q.texture = texture;
  q.clip = ctx.clip;
  ctx.quads->push_back(q);
}

void Graphic::addRect(DrawContext& ctx, const Rect& r, const Vec4& uvRect, Vec4 colour,
                      const render::Texture* texture) const {
  Vec2 local[4] = {r.min, {r.max().x, r.min.y}, r.max(), {r.min.x, r.max().y}};
  // uvRect counts v up from the texture's bottom; the quad's v runs down from its top row.
  float u0 = uvRect.x, u1 = uvRect.x + uvRect.z;
  // For uvRect y 0 and height 0.25, vb is 1 and vt 0.75: the texture's bottom quarter.
  float vb = 1.0f - uvRect.y, vt = 1.0f - (uvRect.y + uvRect.w);
  Vec2 uv[4] = {{u0, vb}, {u1, vb}, {u1, vt}, {u0, vt}};
  addQuad(ctx, local, uv, colour, texture);
}

}  // namespace platform::ui
