#pragma once
// A TrueType font and its glyph atlas: glyphs are rasterised on first use and kept in one texture.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/core/SceneObject.h"  // before Asset.h, whose Template needs it whole
#include "platform/core/Asset.h"
#include "platform/core/Math.h"
#include "platform/render/Texture.h"

namespace platform::ui {

struct Glyph {
  int x = 0, y = 0, w = 0, h = 0;  // atlas pixels (row 0 at the top)
  float offsetX = 0, offsetY = 0;  // bitmap's top-left from the pen, pixels, y up
  float advance = 0;               // pixels
  bool missing = false;            // drawn as a box: the font has no such glyph
};

struct FontMetrics {
  float ascent = 0;   // pixels above the baseline
  float descent = 0;  // pixels below the baseline (positive)
  float lineGap = 0;
  float lineHeight() const { return ascent + descent + lineGap; }
};

class Font final : public Asset {
 public:
  Font();
  ~Font() override;
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  // Reads a .ttf file; null with `error` set when it cannot be read or parsed.
  static std::shared_ptr<Font> loadFile(const std::string& file, std::string& error);
  // DejaVu Sans from the system's font folder; null (warned once) when it is not installed.
  static std::shared_ptr<Font> defaultFont();
  // Finds a font file by content path, then by name in the system's DejaVu folder.
  static std::string locate(const std::string& path);

  // False for a font whose file was missing: labels using it draw nothing.
  bool valid() const;
  FontMetrics metrics(int pixelSize) const;
  bool hasGlyph(std::uint32_t codepoint) const;
  // Rasterises the glyph into the atlas on first use.
  const Glyph& glyph(std::uint32_t codepoint, int pixelSize);
  float kerning(std::uint32_t a, std::uint32_t b, int pixelSize) const;
  // The atlas texture: white, with coverage in alpha.
  render::Texture& atlas() { return atlas_; }
  // Grows whenever the atlas is cleared, which invalidates glyph positions handed out before.
  int atlasGeneration() const { return generation_; }
  int cachedGlyphCount() const { return static_cast<int>(glyphs_.size()); }
  // Grows whenever any font's atlas grows or is cleared: texture coordinates handed out before
  // that are stale, so whoever drew with them draws again.
  static int atlasEpoch();

 private:
  struct Impl;
  bool reserve(int w, int h, int& x, int& y);
  void clearAtlas();
  std::unique_ptr<Impl> impl_;
  std::vector<unsigned char> data_;
  render::Texture atlas_;
  std::unordered_map<std::uint64_t, Glyph> glyphs_;
  int shelfX_ = 1, shelfY_ = 1, shelfH_ = 0;
  int generation_ = 0;
};

// UTF-8 to code points; a malformed byte reads as U+FFFD.
std::vector<std::uint32_t> decodeUtf8(std::string_view text);

}  // namespace platform::ui
