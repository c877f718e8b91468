/*
 * Loads TrueType fonts with stb_truetype, rasterises glyphs on demand into a per-font atlas, and
 * decodes UTF-8 into code points. glyph looks in the cache first, then makes a bitmap, asks
 * reserve for room and copies it in; when there is no room, clearAtlas drops all cached glyphs and
 * packing starts again. A font without usable data can still be called: its metrics are defaults
 * and its glyphs empty. The epoch counter is shared by all fonts, the cache and atlas are not.
 */
#include "platform/ui/Font.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/core/Files.h"
#include "platform/core/Log.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb_truetype.h>
#pragma GCC diagnostic pop

namespace platform::ui {

namespace {
constexpr int kAtlasWidth = 512;
constexpr int kAtlasMaxHeight = 2048;
constexpr std::uint32_t kBoxKey = 0x110000;  // above every code point
// Goes up whenever a font's atlas is cleared or grows; either makes texture coordinates computed
// from the earlier atlas stale.
int g_atlasEpoch = 0;
// Size in the low 16 bits, code point above. glyph caps sizes at 1024, so the mask loses nothing.
std::uint64_t glyphKey(std::uint32_t cp, int size) { return (std::uint64_t(cp) << 16) | std::uint64_t(size & 0xffff); }

// Content names fonts by file; a missing one becomes an empty font so the label, not the whole
// load, is what fails.
struct FontLoader {
  FontLoader() {
    AssetDatabase::get().registerLoader<Font>([](const std::string& path, std::string&) {
      std::string err;
      std::string file = Font::locate(path);
      std::shared_ptr<Font> f = file.empty() ? nullptr : Font::loadFile(file, err);
      if (!f) {
        log::warning("font '" + path + "' not found" + (err.empty() ? "" : ": " + err));
        f = std::make_shared<Font>();
      }
      f->path = path;
      return f;
    });
  }
};
const FontLoader fontLoader;
}  // namespace

struct Font::Impl {
  stbtt_fontinfo info{};
  bool ok = false;
};

Font::Font() : impl_(std::make_unique<Impl>()) {
  atlas_.width = kAtlasWidth;
  atlas_.height = 256;
  atlas_.pixels.assign(static_cast<size_t>(atlas_.width) * atlas_.height * 4, 0);
  // White everywhere with alpha 0: glyph coverage goes into alpha alone, so linear filtering at
  // glyph edges does not mix in black.
  for (size_t i = 0; i < atlas_.pixels.size(); i += 4) atlas_.pixels[i] = atlas_.pixels[i + 1] = atlas_.pixels[i + 2] = 255;
  atlas_.linearFilter = true;
  atlas_.path = "(glyph atlas)";
}

Font::~Font() = default;

bool Font::valid() const { return impl_->ok; }

std::string Font::locate(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (path.empty()) return {};
  if (fs::path(path).is_absolute()) return fs::exists(path, ec) ? path : std::string();
  std::string inContent = AssetDatabase::get().resolve(path);
  if (fs::exists(inContent, ec)) return inContent;
  std::string name = fs::path(path).filename().string();
  // Last resort, the system font directory by bare file name: "fonts/Foo" tries Foo, then Foo.ttf.
  for (std::string candidate : {name, name + ".ttf"}) {
    std::string sys = std::string(PLATFORM_UI_SYSTEM_FONT_DIR) + "/" + candidate;
    if (fs::exists(sys, ec)) return sys;
  }
  return {};
}

std::shared_ptr<Font> Font::loadFile(const std::string& file, std::string& error) {
  auto f = std::make_shared<Font>();
  if (!readWholeFile(file, f->data_)) {
    error = "cannot open '" + file + "'";
    return nullptr;
  }
  int offset = f->data_.empty() ? -1 : stbtt_GetFontOffsetForIndex(f->data_.data(), 0);
  // stb_truetype keeps a pointer into data_ rather than a copy, so the buffer must stay unchanged
  // for as long as the font is used.
  if (offset < 0 || !stbtt_InitFont(&f->impl_->info, f->data_.data(), offset)) {
    error = "'" + file + "' is not a TrueType font";
    return nullptr;
  }
  f->impl_->ok = true;
  f->path = file;
  return f;
}

std::shared_ptr<Font> Font::defaultFont() {
  // Tried once per run: a failure is kept as null too, so the warning comes once.
  static std::shared_ptr<Font> font = [] {
    std::string err;
    auto f = loadFile(std::string(PLATFORM_UI_SYSTEM_FONT_DIR) + "/DejaVuSans.ttf", err);
    if (!f) log::warning("default font DejaVu Sans is missing (" + err + "); install fonts-dejavu-core");
    return f;
  }();
  return font;
}

FontMetrics Font::metrics(int pixelSize) const {
  FontMetrics m;
  if (!impl_->ok) return m;
  int a, d, g;
  stbtt_GetFontVMetrics(&impl_->info, &a, &d, &g);
  float s = stbtt_ScaleForMappingEmToPixels(&impl_->info, static_cast<float>(pixelSize));
  m.ascent = a * s;
  // The font's descent is negative below the baseline; the metric is a positive distance.
  m.descent = -d * s;
  m.lineGap = g * s;
  return m;
}

bool Font::hasGlyph(std::uint32_t cp) const {
  return impl_->ok && stbtt_FindGlyphIndex(&impl_->info, static_cast<int>(cp)) != 0;
}

float Font::kerning(std::uint32_t a, std::uint32_t b, int pixelSize) const {
  if (!impl_->ok) return 0;
  float s = stbtt_ScaleForMappingEmToPixels(&impl_->info, static_cast<float>(pixelSize));
  return stbtt_GetCodepointKernAdvance(&impl_->info, static_cast<int>(a), static_cast<int>(b)) * s;
}

int Font::atlasEpoch() { return g_atlasEpoch; }

// Ends every cached Glyph reference handed out before. Keeps the grown height, and resets alpha
// alone because the colour bytes stay white.
void Font::clearAtlas() {
  ++g_atlasEpoch;
  glyphs_.clear();
  shelfX_ = shelfY_ = 1;
  shelfH_ = 0;
  for (size_t i = 3; i < atlas_.pixels.size(); i += 4) atlas_.pixels[i] = 0;
  ++generation_;
  atlas_.markDirty();
}

// Packs left to right in shelves with a one-pixel gap. With width 512, shelfX_ 500 and w 20, 521
// passes the edge, so a new shelf starts below the tallest glyph of the old one. Growth doubles
// the height up to 2048 and leaves the width alone, so pixels already stored keep their place.
bool Font::reserve(int w, int h, int& x, int& y) {
  if (w + 2 > atlas_.width) return false;
  if (shelfX_ + w + 1 > atlas_.width) {
    shelfY_ += shelfH_ + 1;
    shelfX_ = 1;
    shelfH_ = 0;
  }
  while (shelfY_ + h + 1 > atlas_.height) {
    if (atlas_.height >= kAtlasMaxHeight) return false;
    size_t old = atlas_.pixels.size();
    atlas_.height *= 2;
    ++g_atlasEpoch;
    atlas_.pixels.resize(static_cast<size_t>(atlas_.width) * atlas_.height * 4, 0);
    for (size_t i = old; i < atlas_.pixels.size(); i += 4) atlas_.pixels[i] = atlas_.pixels[i + 1] = atlas_.pixels[i + 2] = 255;
  }
  x = shelfX_;
  y = shelfY_;
  shelfX_ += w + 1;
  shelfH_ = std::max(shelfH_, h);
  return true;
}

const Glyph& Font::glyph(std::uint32_t cp, int pixelSize) {
  static const Glyph none{};
  if (!impl_->ok || pixelSize <= 0) return none;
  pixelSize = std::min(pixelSize, 1024);
  int index = stbtt_FindGlyphIndex(&impl_->info, static_cast<int>(cp));
  // All code points the font lacks share one box per size.
  std::uint64_t key = glyphKey(index == 0 ? kBoxKey : cp, pixelSize);
  if (auto it = glyphs_.find(key); it != glyphs_.end()) return it->second;

  float s = stbtt_ScaleForMappingEmToPixels(&impl_->info, static_cast<float>(pixelSize));
  Glyph g;
  std::vector<unsigned char> bitmap;
  if (index == 0) {
    // A hollow box, so a missing glyph shows as missing rather than as nothing.
    g.missing = true;
    // At size 28 the box is 14 by 20 with a frame 2 thick, and advances 20.
    g.w = std::max(3, static_cast<int>(std::lround(pixelSize * 0.5f)));
    g.h = std::max(4, static_cast<int>(std::lround(pixelSize * 0.7f)));
    int t = std::max(1, pixelSize / 14);
    bitmap.assign(static_cast<size_t>(g.w) * g.h, 0);
    for (int y = 0; y < g.h; ++y)
      for (int x = 0; x < g.w; ++x)
        if (x < t || y < t || x >= g.w - t || y >= g.h - t) bitmap[static_cast<size_t>(y) * g.w + x] = 255;
    g.offsetX = std::round(pixelSize * 0.1f);
    g.offsetY = static_cast<float>(g.h);
    g.advance = std::round(pixelSize * 0.7f);
  } else {
    int adv, lsb, x0, y0, x1, y1;
    stbtt_GetGlyphHMetrics(&impl_->info, index, &adv, &lsb);
    stbtt_GetGlyphBitmapBox(&impl_->info, index, s, s, &x0, &y0, &x1, &y1);
    g.w = std::max(0, x1 - x0);
    g.h = std::max(0, y1 - y0);
    g.offsetX = static_cast<float>(x0);
    // stb_truetype's y runs down from the baseline: y0 = -11 means the top is 11 pixels above it.
    g.offsetY = static_cast<float>(-y0);
    g.advance = adv * s;
    if (g.w > 0 && g.h > 0) {
      bitmap.assign(static_cast<size_t>(g.w) * g.h, 0);
      stbtt_MakeGlyphBitmap(&impl_->info, bitmap.data(), g.w, g.h, g.w, s, s, index);
    }
  }
  // A space has no pixels: it takes no atlas room and is cached for its advance.
  if (g.w > 0 && g.h > 0) {
    int x, y;
    if (!reserve(g.w, g.h, x, y)) {
      // Full: start over; labels rasterise what they need again from the next draw on.
      log::message("glyph atlas of '" + path + "' is full; cleared");
      clearAtlas();
      if (!reserve(g.w, g.h, x, y)) return none;
    }
    g.x = x;
    g.y = y;
    for (int row = 0; row < g.h; ++row)
      for (int col = 0; col < g.w; ++col)
        atlas_.pixels[(static_cast<size_t>(y + row) * atlas_.width + (x + col)) * 4 + 3] =
            bitmap[static_cast<size_t>(row) * g.w + col];
    atlas_.markDirty();
  }
  // Stored after any clearAtlas above, which would otherwise wipe this entry.
  return glyphs_.emplace(key, g).first->second;
}

// Bad input does not stop decoding: a byte that starts no valid sequence becomes U+FFFD and the
// scan moves on by one byte. E2 82 AC builds up as 0x2, 0x82, 0x20AC.
std::vector<std::uint32_t> decodeUtf8(std::string_view s) {
  std::vector<std::uint32_t> out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    int len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xe ? 3 : (c >> 3) == 0x1e ? 4 : 0;
    std::uint32_t cp = len == 1 ? c : len == 2 ? (c & 0x1f) : len == 3 ? (c & 0x0f) : (c & 0x07);
    bool ok = len > 0 && i + len <= s.size();
    for (int k = 1; ok && k < len; ++k) {
      unsigned char cc = static_cast<unsigned char>(s[i + k]);
      if ((cc & 0xc0) != 0x80) ok = false;
      else cp = (cp << 6) | (cc & 0x3f);
    }
    static constexpr std::uint32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
    // Rejects overlong forms, surrogates and values past the Unicode range. C0 80 decodes to 0,
    // below the two-byte minimum of 0x80, and so yields two U+FFFD.
    if (ok && (cp < kMin[len] || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff))) ok = false;
    if (!ok) {
      out.push_back(0xfffd);
      ++i;
      continue;
    }
    out.push_back(cp);
    i += len;
  }
  return out;
}

}  // namespace platform::ui
