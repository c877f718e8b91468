#include "platform/ui/Image.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"

namespace platform::ui {

PLATFORM_REGISTER(Image);
PLATFORM_REGISTER(RawImage);

void Image::setFillAmount(float f) { fillAmount_ = math::clamp01(f); }

bool Image::spriteUsable() {
  if (!sprite_) return true;  // plain colour
  // No pixels at a real size is an image that lives on the GPU only (a render target).
  bool ok = sprite_->width > 0 && sprite_->height > 0 &&
            (sprite_->pixels.empty() ||
             sprite_->pixels.size() >= static_cast<size_t>(sprite_->width) * sprite_->height * 4);
  if (!ok && !warned_) {
    warned_ = true;
    log::warning("Image '" + sceneObject().path() + "': sprite '" + sprite_->path +
                 "' has no pixels; the image is not drawn");
  }
  return ok;
}

Rect Image::drawnRect() const {
  RectTransform* rt = rectTransform();
  if (!rt) return {};
  Rect r = rt->rect();
  if (!preserveAspect_ || !sprite_ || sprite_->width <= 0 || sprite_->height <= 0 || r.size.x <= 0 ||
      r.size.y <= 0)
    return r;
  float aspect = static_cast<float>(sprite_->width) / sprite_->height;
  Vec2 size = r.size;
  if (size.x / size.y > aspect) size.x = size.y * aspect;
  else size.y = size.x / aspect;
  // Shrinks about the pivot, as the rectangle itself would.
  Vec2 pivot = rt->pivot();
  Vec2 min = r.min + (r.size - size) * pivot;
  return Rect{min, size};
}

namespace {
// The point where a ray from the centre of the square [-1,1]^2 at `deg` (0 = up, clockwise)
// meets its edge.
Vec2 squareEdge(float deg) {
  float a = deg * math::kDeg2Rad;
  Vec2 d(std::sin(a), std::cos(a));
  float m = std::max(std::fabs(d.x), std::fabs(d.y));
  return d / m;
}
}  // namespace

void Image::populate(DrawContext& ctx) {
  if (!rectTransform() || !spriteUsable()) return;
  const render::Texture* tex = sprite_.get();
  Vec4 colour = drawColour(ctx);
  Rect r = drawnRect();
  if (type_ == ImageType::Simple || fillAmount_ >= 1.0f) {
    addRect(ctx, r, Vec4(0, 0, 1, 1), colour, tex);
    return;
  }
  float f = math::clamp01(fillAmount_);
  if (f <= 0.0f) return;
  if (fillMethod_ == FillMethod::Horizontal || fillMethod_ == FillMethod::Vertical) {
    int axis = fillMethod_ == FillMethod::Horizontal ? 0 : 1;
    bool fromFar = fillOrigin_ == 1;  // right or top
    Rect part = r;
    part.size[axis] = r.size[axis] * f;
    if (fromFar) part.min[axis] = r.min[axis] + r.size[axis] * (1.0f - f);
    Vec4 uv(0, 0, 1, 1);
    uv[axis] = fromFar ? 1.0f - f : 0.0f;
    uv[axis + 2] = f;
    addRect(ctx, part, uv, colour, tex);
    return;
  }
  // Radial: triangles from the centre; splitting at the square's corners keeps each edge straight.
  float start = 180.0f - 90.0f * static_cast<float>(((fillOrigin_ % 4) + 4) % 4);  // 0 bottom → 180°
  float sweep = 360.0f * f * (fillClockwise_ ? 1.0f : -1.0f);
  std::vector<float> cuts{start};
  float end = start + sweep;
  for (int k = -8; k <= 8; ++k) {
    float c = 45.0f + 90.0f * k;
    if ((sweep > 0 && c > start && c < end) || (sweep < 0 && c < start && c > end)) cuts.push_back(c);
  }
  std::sort(cuts.begin(), cuts.end(), [&](float a, float b) { return sweep > 0 ? a < b : a > b; });
  cuts.push_back(end);
  auto toLocal = [&](Vec2 n) { return r.min + (n * 0.5f + 0.5f) * r.size; };
  auto toUv = [&](Vec2 n) { return Vec2(n.x * 0.5f + 0.5f, 1.0f - (n.y * 0.5f + 0.5f)); };
  for (size_t i = 0; i + 1 < cuts.size(); ++i) {
    Vec2 a = squareEdge(cuts[i]), b = squareEdge(cuts[i + 1]);
    if (sweep < 0) std::swap(a, b);
    // A triangle as a quad whose last two corners coincide; counter-clockwise: centre, b, a.
    Vec2 n[4] = {Vec2(0.0f), b, a, a};
    Vec2 local[4], uv[4];
    for (int j = 0; j < 4; ++j) local[j] = toLocal(n[j]), uv[j] = toUv(n[j]);
    addQuad(ctx, local, uv, colour, tex);
  }
}

void RawImage::populate(DrawContext& ctx) {
  RectTransform* rt = rectTransform();
  if (!rt) return;
  addRect(ctx, rt->rect(), uvRect_, drawColour(ctx), texture());
}

}  // namespace platform::ui
