/*
 * Breaks text into lines, positions its glyphs and emits a textured quad for each visible one.
 * Layout happens in whole-pixel font sizes with y pointing up from the box's bottom, and
 * populate() divides by the scale to return to local units. The finished layout is kept with a key
 * of its inputs, so unchanged text is not laid out again. Best fit runs the same layout routine at
 * several sizes and relies on its fits flag.
 */
#include "platform/ui/Text.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"

namespace platform::ui {

PLATFORM_REGISTER(Text);

namespace {
// Kerning counts only between neighbours, which is how the glyphs are placed later; the two must
// agree or aligned lines drift.
float measure(Font& font, const std::vector<std::uint32_t>& line, int size) {
  float w = 0;
  for (size_t i = 0; i < line.size(); ++i) {
    w += font.glyph(line[i], size).advance;
    if (i + 1 < line.size()) w += font.kerning(line[i], line[i + 1], size);
  }
  return w;
}
bool isSpace(std::uint32_t c) { return c == ' ' || c == '\t'; }
void trimRight(std::vector<std::uint32_t>& l) {
  while (!l.empty() && isSpace(l.back())) l.pop_back();
}
}  // namespace

TextLayout layoutText(Font& font, const std::vector<std::uint32_t>& text, const TextSettings& s, Vec2 box) {
  TextLayout out;
  int size = std::max(1, s.fontSize);
  out.pixelSize = size;
  FontMetrics m = font.metrics(size);
  float lineH = m.lineHeight() * s.lineSpacing;
  bool wrap = s.horizontalOverflow == HorizontalWrapMode::Wrap;

  // Break into lines: at newlines, and (wrapping) at the last space before the box's edge, or
  // inside a word that alone is wider than the box.
  std::vector<std::vector<std::uint32_t>> lines(1);
  float width = 0;
  bool wrapped = false;  // the current line began at a wrap, not at a newline
  for (std::uint32_t c : text) {
    auto& line = lines.back();
    if (c == '\n') {
      lines.emplace_back();
      width = 0;
      wrapped = false;
      continue;
    }
    if (c == '\r') continue;
    float adv = font.glyph(c, size).advance + (line.empty() ? 0.0f : font.kerning(line.back(), c, size));
    // Spaces never trigger a wrap; they may hang over the edge and are trimmed later. A glyph on
    // an empty line stays there even if wider than the box, so no blank line is made for it.
    if (wrap && !isSpace(c) && !line.empty() && width + adv > box.x + 0.01f) {
      auto space = std::find_if(line.rbegin(), line.rend(), isSpace);
      std::vector<std::uint32_t> next;
      // If "hello wo" overflows at the next letter, "wo" moves down and "hello" stays. Without a
      // space, next is empty and the word is split right here.
      if (space != line.rend()) {
        auto cut = space.base();  // first code point after the space
        next.assign(cut, line.end());
        line.erase(cut, line.end());
      }
      trimRight(line);
      // This can reallocate the outer vector and leave line dangling, so the code after it goes
      // through lines.back().
      lines.push_back(std::move(next));
      wrapped = true;
      width = measure(font, lines.back(), size);
      // The character now follows a different neighbour, or none, so its kerning is looked up
      // again.
      adv = font.glyph(c, size).advance + (lines.back().empty() ? 0.0f : font.kerning(lines.back().back(), c, size));
    }
    if (wrap && wrapped && isSpace(c) && lines.back().empty()) continue;  // no space opens a wrapped line
    lines.back().push_back(c);
    width += adv;
  }

  int shown = static_cast<int>(lines.size());
  float glyphH = m.ascent + m.descent;
  if (s.verticalOverflow == VerticalWrapMode::Truncate) {
    // Counts lines that fit whole: with line height 20, glyph height 18 and a box of 40, the
    // bottoms lie at 18, 38 and 58, so two are shown.
    shown = 0;
    while (shown < static_cast<int>(lines.size()) && shown * lineH + glyphH <= box.y + 0.5f) ++shown;
  }
  out.fits = shown == static_cast<int>(lines.size());
  out.lineCount = shown;
  // The last line adds its glyph height rather than a full line step: three lines of 20 with
  // glyphs of 18 take 58.
  out.height = shown > 0 ? (shown - 1) * lineH + glyphH : 0.0f;

  // The alignment value is row * 3 + column: rows run top, middle, bottom and columns left,
  // centre, right.
  int h = static_cast<int>(s.alignment) % 3, v = static_cast<int>(s.alignment) / 3;
  // Height of the text block's upper edge above the box's bottom: a box of 100 and text of 58 give
  // 100, 79 or 58.
  float top = v == 0 ? box.y : v == 1 ? (box.y + out.height) * 0.5f : out.height;
  for (int i = 0; i < shown; ++i) {
    auto& line = lines[i];
    if (wrap) trimRight(line);
    float w = measure(font, line, size);
    // Also catches overflow without wrapping, so best fit shrinks for width as well as height.
    if (w > box.x + 0.5f) out.fits = false;
    out.width = std::max(out.width, w);
    float x = h == 0 ? 0.0f : h == 1 ? (box.x - w) * 0.5f : box.x - w;
    float baseline = std::round(top - m.ascent - i * lineH);
    x = std::round(x);
    for (size_t k = 0; k < line.size(); ++k) {
      out.glyphs.push_back(PlacedGlyph{line[k], Vec2(x, baseline)});
      x += font.glyph(line[k], size).advance;
      if (k + 1 < line.size()) x += font.kerning(line[k], line[k + 1], size);
    }
  }
  return out;
}

Font* Text::resolveFont() {
  Font* f = font_ ? font_.get() : Font::defaultFont().get();
  if (f && f->valid()) return f;
  if (!warnedNoFont_) {
    warnedNoFont_ = true;
    std::string name = font_ ? font_->path : std::string("DejaVu Sans");
    log::warning("Text '" + sceneObject().path() + "': font '" + name + "' is missing; the label is not drawn");
  }
  return nullptr;
}

TextSettings Text::currentSettings(int size) const {
  TextSettings s;
  s.fontSize = size;
  s.alignment = alignment_;
  s.horizontalOverflow = hOverflow_;
  s.verticalOverflow = vOverflow_;
  s.lineSpacing = lineSpacing_;
  return s;
}

const TextLayout& Text::layout(float scale) {
  Font* font = resolveFont();
  RectTransform* rt = rectTransform();
  if (!font || !rt) {
    layout_ = TextLayout{};
    return layout_;
  }
  if (scale <= 0) scale = 1.0f;
  Vec2 box = rt->rect().size * scale;
  // Holds everything the layout below depends on; a new setting that affects it must be added
  // here, or old results are returned.
  Key k{text_, fontSize_, static_cast<int>(alignment_), static_cast<int>(hOverflow_), static_cast<int>(vOverflow_),
        bestFitMin_, bestFitMax_, bestFit_, lineSpacing_, scale, box, font};
  if (k == key_) return layout_;
  key_ = k;
  auto cps = decodeUtf8(text_);
  // Sizes are scaled before layout, so size 14 at scale 1.5 is laid out at 21 pixels.
  auto pixels = [&](int size) { return std::max(1, static_cast<int>(std::lround(size * scale))); };
  int size = fontSize_;
  if (bestFit_) {
    // The largest size in the range at which everything fits; the smallest when none does.
    int lo = std::min(bestFitMin_, bestFitMax_), hi = std::max(bestFitMin_, bestFitMax_);
    size = lo;
    // The binary search assumes that if a size fits, smaller ones do too. In 10 to 20 it tries 15
    // first, then 18 if that fits or 12 if not.
    while (lo <= hi) {
      int mid = (lo + hi) / 2;
      if (layoutText(*font, cps, currentSettings(pixels(mid)), box).fits) size = mid, lo = mid + 1;
      else hi = mid - 1;
    }
  }
  shownSize_ = size;
  layout_ = layoutText(*font, cps, currentSettings(pixels(size)), box);
  return layout_;
}

void Text::populate(DrawContext& ctx) {
  RectTransform* rt = rectTransform();
  Font* font = resolveFont();
  if (!rt || !font || text_.empty()) return;
  Vec3 lossy = transform().lossyScale();
  // The transform's real scale decides the raster size; the canvas factor stands in when it is
  // zero, which also avoids dividing by zero below.
  float scale = std::fabs(lossy.x) > 0 ? std::fabs(lossy.x) : ctx.scaleFactor;
  const TextLayout& l = layout(scale);
  Rect r = rt->rect();
  // Glyphs were rasterised for whole pixels: start the box on one, so they stay sharp.
  Vec2 origin(transform().localToWorld() * Vec4(r.min, 0.0f, 1.0f));
  // An origin at pixel 10.3 with scale 2 moves by -0.3 / 2 = -0.15 local units.
  r.min += (glm::round(origin) - origin) / scale;
  Vec4 colour = drawColour(ctx);
  render::Texture& atlas = font->atlas();
  for (const PlacedGlyph& pg : l.glyphs) {
    Glyph g = font->glyph(pg.codepoint, l.pixelSize);
    // Nothing to draw for an empty bitmap; its advance is already part of the following pens.
    if (g.w <= 0 || g.h <= 0) continue;
    float x0 = pg.pen.x + g.offsetX, top = pg.pen.y + g.offsetY;
    Vec2 p0 = r.min + Vec2(x0, top - g.h) / scale, p1 = r.min + Vec2(x0 + g.w, top) / scale;
    Vec2 local[4] = {p0, {p1.x, p0.y}, p1, {p0.x, p1.y}};
    // The atlas size is read after glyph() has run, since fetching a glyph can grow the atlas.
    float u0 = static_cast<float>(g.x) / atlas.width, u1 = static_cast<float>(g.x + g.w) / atlas.width;
    // Atlas rows run downwards while local y runs up, so the lower corners take the larger v.
    float vt = static_cast<float>(g.y) / atlas.height, vb = static_cast<float>(g.y + g.h) / atlas.height;
    Vec2 uv[4] = {{u0, vb}, {u1, vb}, {u1, vt}, {u0, vt}};
    addQuad(ctx, local, uv, colour, &atlas);
  }
}

}  // namespace platform::ui
