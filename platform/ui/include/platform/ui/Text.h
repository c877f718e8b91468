#pragma once
// A text label: UTF-8 text in a font, size, colour and alignment, wrapped or clipped to its box.
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Font.h"
#include "platform/ui/Graphic.h"

namespace platform::ui {

enum class TextAnchor {
  UpperLeft = 0, UpperCenter, UpperRight,
  MiddleLeft, MiddleCenter, MiddleRight,
  LowerLeft, LowerCenter, LowerRight,
};
enum class HorizontalWrapMode { Wrap = 0, Overflow = 1 };
enum class VerticalWrapMode { Truncate = 0, Overflow = 1 };

struct TextSettings {
  int fontSize = 14;           // pixels at the layout's scale
  TextAnchor alignment = TextAnchor::UpperLeft;
  HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
  VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
  float lineSpacing = 1.0f;
};

struct PlacedGlyph {
  std::uint32_t codepoint;
  Vec2 pen;  // baseline origin in box pixels: x from the box's left, y up from the box's bottom
};

struct TextLayout {
  std::vector<PlacedGlyph> glyphs;
  int pixelSize = 0;
  int lineCount = 0;      // lines shown
  bool fits = true;       // every line fits the box (nothing truncated, nothing wider)
  float width = 0;        // widest shown line, pixels
  float height = 0;       // shown lines, pixels
};

// Lays text out in a box of `box` pixels. Wrapping breaks at spaces, or inside a word that is
// wider than the box; truncation drops lines that do not fit entirely.
TextLayout layoutText(Font& font, const std::vector<std::uint32_t>& text, const TextSettings& s, Vec2 box);

class Text final : public Graphic {
 public:
  static void describe(TypeBuilder<Text>& b) {
    describeBase(b);
    b.field("text", &Text::text_)
        .field("font", &Text::font_)
        .field("fontSize", &Text::fontSize_)
        .field("alignment", &Text::alignment_)
        .field("horizontalOverflow", &Text::hOverflow_)
        .field("verticalOverflow", &Text::vOverflow_)
        .field("lineSpacing", &Text::lineSpacing_)
        .field("resizeTextForBestFit", &Text::bestFit_)
        .field("resizeTextMinSize", &Text::bestFitMin_)
        .field("resizeTextMaxSize", &Text::bestFitMax_);
    b.op("SetText", &Text::setText);
  }

  const std::string& text() const { return text_; }
  // Labels typed out letter by letter just set the text again each time.
  void setText(const std::string& t) { text_ = t; }
  int fontSize() const { return fontSize_; }
  void setFontSize(int s) { fontSize_ = s; }
  TextAnchor alignment() const { return alignment_; }
  void setAlignment(TextAnchor a) { alignment_ = a; }
  HorizontalWrapMode horizontalOverflow() const { return hOverflow_; }
  void setHorizontalOverflow(HorizontalWrapMode m) { hOverflow_ = m; }
  VerticalWrapMode verticalOverflow() const { return vOverflow_; }
  void setVerticalOverflow(VerticalWrapMode m) { vOverflow_ = m; }
  bool resizeTextForBestFit() const { return bestFit_; }
  void setResizeTextForBestFit(bool on) { bestFit_ = on; }
  void setBestFitRange(int minSize, int maxSize) { bestFitMin_ = minSize, bestFitMax_ = maxSize; }
  const std::shared_ptr<Font>& font() const { return font_; }
  void setFont(std::shared_ptr<Font> f) { font_ = std::move(f); }

  // The layout of the last draw or of a fresh one at the given scale (tests, best fit readers).
  const TextLayout& layout(float scaleFactor = 1.0f);
  // The font size in canvas units that best fit chose (or fontSize without best fit).
  int shownFontSize() const { return shownSize_; }

  void populate(DrawContext& ctx) override;

 private:
  Font* resolveFont();
  TextSettings currentSettings(int size) const;

  std::string text_;
  std::shared_ptr<Font> font_;
  int fontSize_ = 14;
  TextAnchor alignment_ = TextAnchor::UpperLeft;
  HorizontalWrapMode hOverflow_ = HorizontalWrapMode::Wrap;
  VerticalWrapMode vOverflow_ = VerticalWrapMode::Truncate;
  float lineSpacing_ = 1.0f;
  bool bestFit_ = false;
  int bestFitMin_ = 10;
  int bestFitMax_ = 40;
  bool warnedNoFont_ = false;

  // Cache: the layout is redone only when something it depends on changed.
  struct Key {
    std::string text;
    int size = 0, align = 0, h = 0, v = 0, bestMin = 0, bestMax = 0;
    bool best = false;
    float spacing = 0, scale = 0;
    Vec2 box{0.0f};
    const Font* font = nullptr;
    bool operator==(const Key&) const = default;
  } key_;
  TextLayout layout_;
  int shownSize_ = 14;
};

}  // namespace platform::ui
