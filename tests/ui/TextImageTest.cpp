// Text layout with the real DejaVu font, and how images turn into quads.
#include "UiFixture.h"

#include "platform/core/Content.h"

namespace uitest {
namespace {

class TextImageTest : public UiFixture {
 protected:
  Font& font() {
    auto f = Font::defaultFont();
    EXPECT_TRUE(f && f->valid()) << "fonts-dejavu-core is needed";
    return *f;
  }
  TextSettings settings(int size, TextAnchor a = TextAnchor::UpperLeft) {
    TextSettings s;
    s.fontSize = size;
    s.alignment = a;
    return s;
  }
};

TEST_F(TextImageTest, Utf8DecodesAndMarksBrokenBytes) {
  EXPECT_EQ(decodeUtf8("Zürich"), (std::vector<std::uint32_t>{'Z', 0xfc, 'r', 'i', 'c', 'h'}));
  EXPECT_EQ(decodeUtf8("°€"), (std::vector<std::uint32_t>{0xb0, 0x20ac}));
  EXPECT_EQ(decodeUtf8("a\xff" "b"), (std::vector<std::uint32_t>{'a', 0xfffd, 'b'}));
  EXPECT_EQ(decodeUtf8("\xe2\x82"), (std::vector<std::uint32_t>{0xfffd, 0xfffd}));  // cut short
  EXPECT_EQ(decodeUtf8("\xc0\xaf"), (std::vector<std::uint32_t>{0xfffd, 0xfffd}));  // overlong
}

TEST_F(TextImageTest, WrapsAtSpacesAndTruncatesWhatDoesNotFit) {
  auto text = decodeUtf8("Coupling too fast, the mission has failed");
  TextLayout one = layoutText(font(), text, settings(20), {2000, 100});
  EXPECT_EQ(one.lineCount, 1);
  EXPECT_TRUE(one.fits);

  TextLayout wrapped = layoutText(font(), text, settings(20), {150, 1000});
  EXPECT_GT(wrapped.lineCount, 2);
  EXPECT_TRUE(wrapped.fits);
  EXPECT_LE(wrapped.width, 150.0f);
  // Every line starts at the left edge, none with the space it broke at.
  int lineStarts = 0;
  float lastY = 1e9f;
  for (auto& g : wrapped.glyphs) {
    if (g.pen.y < lastY) {
      ++lineStarts;
      EXPECT_NE(g.codepoint, ' ');
      EXPECT_FLOAT_EQ(g.pen.x, 0.0f);
      lastY = g.pen.y;
    }
  }
  EXPECT_EQ(lineStarts, wrapped.lineCount);

  // Two lines of height: the rest is dropped, and the layout says it did not fit.
  FontMetrics m = font().metrics(20);
  TextLayout cut = layoutText(font(), text, settings(20), {150, m.lineHeight() + m.ascent + m.descent + 1});
  EXPECT_EQ(cut.lineCount, 2);
  EXPECT_FALSE(cut.fits);
  for (auto& g : cut.glyphs) EXPECT_GE(g.pen.y - m.descent, -0.5f);

  // A word wider than the box breaks inside it rather than running out of the box.
  TextLayout word = layoutText(font(), decodeUtf8("Locomotive"), settings(20), {40, 1000});
  EXPECT_GT(word.lineCount, 1);
  EXPECT_LE(word.width, 40.0f);
  // Without wrapping it is one line, wider than the box.
  TextSettings over = settings(20);
  over.horizontalOverflow = HorizontalWrapMode::Overflow;
  TextLayout wide = layoutText(font(), decodeUtf8("Locomotive"), over, {40, 1000});
  EXPECT_EQ(wide.lineCount, 1);
  EXPECT_FALSE(wide.fits);
}

TEST_F(TextImageTest, AlignmentPlacesLinesInTheBox) {
  auto text = decodeUtf8("40.0");
  TextLayout left = layoutText(font(), text, settings(20, TextAnchor::UpperLeft), {200, 100});
  TextLayout right = layoutText(font(), text, settings(20, TextAnchor::LowerRight), {200, 100});
  TextLayout mid = layoutText(font(), text, settings(20, TextAnchor::MiddleCenter), {200, 100});
  EXPECT_FLOAT_EQ(left.glyphs[0].pen.x, 0.0f);
  EXPECT_NEAR(right.glyphs[0].pen.x + right.width, 200.0f, 1.0f);
  EXPECT_NEAR(mid.glyphs[0].pen.x + mid.width / 2, 100.0f, 1.0f);
  EXPECT_GT(left.glyphs[0].pen.y, mid.glyphs[0].pen.y);
  EXPECT_GT(mid.glyphs[0].pen.y, right.glyphs[0].pen.y);
  EXPECT_GE(right.glyphs[0].pen.y, font().metrics(20).descent - 1.0f);
}

TEST_F(TextImageTest, BestFitPicksTheLargestSizeThatFits) {
  SceneObject* c = canvas();
  RectTransform* r = rect(c, "label", {0, 0}, {0, 0}, {0, 0}, {0, 0}, {120, 30});
  auto* t = r->sceneObject().addComponent<Text>();
  t->setText("Weight 1234 t");
  t->setResizeTextForBestFit(true);
  t->setBestFitRange(6, 60);
  t->layout(1.0f);
  int size = t->shownFontSize();
  EXPECT_GT(size, 6);
  EXPECT_LT(size, 60);
  auto cps = decodeUtf8(t->text());
  TextSettings s;
  s.fontSize = size;
  EXPECT_TRUE(layoutText(font(), cps, s, {120, 30}).fits);
  s.fontSize = size + 1;
  EXPECT_FALSE(layoutText(font(), cps, s, {120, 30}).fits);
}

TEST_F(TextImageTest, UnknownGlyphIsABoxAndTextDrawsFromTheAtlas) {
  const Glyph& g = font().glyph(0x4e00, 32);  // a CJK character DejaVu Sans lacks
  EXPECT_TRUE(g.missing);
  EXPECT_GT(g.w, 0);
  EXPECT_GT(g.h, 0);
  EXPECT_FALSE(font().glyph('A', 32).missing);

  SceneObject* c = canvas();
  RectTransform* r = rect(c, "label", {0, 0}, {0, 0}, {0, 0}, {10, 10}, {300, 50});
  auto* t = r->sceneObject().addComponent<Text>();
  t->setFontSize(24);
  t->setText("Ab\xe4\xb8\x80");  // "Ab" and U+4E00
  ui.update();
  ASSERT_EQ(ui.layers().size(), 1u);
  const auto& quads = ui.layers()[0].quads;
  ASSERT_EQ(quads.size(), 3u);
  const render::Texture* atlas = quads[0].texture;
  ASSERT_NE(atlas, nullptr);
  // The glyphs have coverage where their quads sample the atlas, and stay inside the label.
  for (auto& q : quads) {
    int x0 = static_cast<int>(q.uv[0].x * atlas->width), x1 = static_cast<int>(q.uv[2].x * atlas->width);
    int y0 = static_cast<int>(q.uv[2].y * atlas->height), y1 = static_cast<int>(q.uv[0].y * atlas->height);
    long alphaSum = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) alphaSum += atlas->pixels[(static_cast<size_t>(y) * atlas->width + x) * 4 + 3];
    EXPECT_GT(alphaSum, 0);
    for (auto& p : q.corners) {
      EXPECT_GE(p.x, 10.0f);
      EXPECT_LE(p.x, 310.0f);
      EXPECT_GE(p.y, 10.0f);
      EXPECT_LE(p.y, 60.0f);
    }
  }
  // Typing a label out letter by letter is setting its text again.
  t->setText("A");
  ui.update();
  EXPECT_EQ(ui.layers()[0].quads.size(), 1u);
}

TEST_F(TextImageTest, AtlasGrowingMidFrameLeavesNoStaleGlyphs) {
  std::string error;
  auto fresh = Font::loadFile(Font::locate("DejaVuSans.ttf"), error);
  ASSERT_TRUE(fresh) << error;
  SceneObject* c = canvas();
  auto label = [&](const char* name, Vec2 pos, int size, const char* text) {
    RectTransform* r = rect(c, name, {0, 0}, {0, 0}, {0, 0}, pos, {800, 300});
    auto* t = r->sceneObject().addComponent<Text>();
    t->setFont(fresh);
    t->setFontSize(size);
    t->setText(text);
  };
  label("first", {0, 300}, 20, "A");  // rasterised before the atlas grows
  label("second", {0, 0}, 100, "BCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
  int height = fresh->atlas().height;
  ui.update();
  ASSERT_GT(fresh->atlas().height, height);
  const render::Texture& atlas = fresh->atlas();
  // The first quad is the "A": its texture rows are where the atlas holds that glyph now.
  const auto& quads = ui.layers()[0].quads;
  ASSERT_FALSE(quads.empty());
  Glyph a = fresh->glyph('A', 20);
  EXPECT_NEAR(quads[0].uv[2].y * atlas.height, a.y, 0.01f);
  EXPECT_NEAR(quads[0].uv[0].y * atlas.height, a.y + a.h, 0.01f);
  for (const auto& q : quads) {
    int x0 = static_cast<int>(q.uv[0].x * atlas.width), x1 = static_cast<int>(q.uv[2].x * atlas.width);
    int y0 = static_cast<int>(q.uv[2].y * atlas.height), y1 = static_cast<int>(q.uv[0].y * atlas.height);
    long sum = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) sum += atlas.pixels[(static_cast<size_t>(y) * atlas.width + x) * 4 + 3];
    EXPECT_GT(sum, 0);
  }
}

TEST_F(TextImageTest, MissingFontOrSpriteDrawsNothingAndWarns) {
  log::Capture capture;
  SceneObject* c = canvas();
  RectTransform* r = rect(c, "speedText", {0, 0}, {0, 0}, {0, 0}, {0, 0}, {100, 30});
  auto* t = r->sceneObject().addComponent<Text>();
  t->setFont(std::make_shared<Font>());  // what a font file that was not found loads as
  t->setText("12.0");
  RectTransform* ir = rect(c, "icon", {0, 0}, {0, 0}, {0, 0}, {200, 0}, {100, 30});
  auto* img = ir->sceneObject().addComponent<Image>();
  auto empty = std::make_shared<render::Texture>();
  empty->path = "ui/missing.png";
  img->setSprite(empty);
  ui.update();
  ui.update();
  EXPECT_TRUE(ui.layers()[0].quads.empty());
  EXPECT_TRUE(capture.contains(log::Level::Warning, "Canvas/speedText"));
  EXPECT_TRUE(capture.contains(log::Level::Warning, "ui/missing.png"));
  EXPECT_EQ(capture.count(log::Level::Warning), 2);  // once each, not every frame
}

TEST_F(TextImageTest, ContentNamesFontsByFileAndSurvivesAMissingOne) {
  log::Capture capture;
  json doc = json::parse(R"({"objects": [
    {"name": "Bold", "components": [{"type": "RectTransform"},
      {"type": "Text", "fields": {"text": "Bold", "font": "DejaVuSans-Bold.ttf"}}]},
    {"name": "Lost", "components": [{"type": "RectTransform"},
      {"type": "Text", "fields": {"text": "Lost", "font": "fonts/NoSuchFont.ttf"}}]}]})");
  LoadResult r = loadObjects(doc, "inline.json");
  ASSERT_TRUE(r.ok()) << r.error;
  ASSERT_EQ(r.roots.size(), 2u);
  Text* bold = r.roots[0]->getComponent<Text>();
  Text* lost = r.roots[1]->getComponent<Text>();
  ASSERT_TRUE(bold->font() && bold->font()->valid());
  EXPECT_TRUE(bold->font()->hasGlyph('B'));
  ASSERT_TRUE(lost->font());
  EXPECT_FALSE(lost->font()->valid());
  EXPECT_TRUE(capture.contains(log::Level::Warning, "fonts/NoSuchFont.ttf"));
}

TEST_F(TextImageTest, FilledAndAspectImages) {
  SceneObject* c = canvas();
  RectTransform* r = rect(c, "bar", {0, 0}, {0, 0}, {0, 0}, {100, 100}, {200, 100});
  auto* img = r->sceneObject().addComponent<Image>();
  img->setType(ImageType::Filled);
  img->setFillMethod(FillMethod::Horizontal);
  img->setFillAmount(0.25f);
  ui.update();
  auto quads = ui.layers()[0].quads;
  ASSERT_EQ(quads.size(), 1u);
  EXPECT_FLOAT_EQ(quads[0].corners[0].x, 100);
  EXPECT_FLOAT_EQ(quads[0].corners[2].x, 150);
  EXPECT_FLOAT_EQ(quads[0].uv[2].x, 0.25f);

  img->setFillOrigin(1);  // from the right
  ui.update();
  EXPECT_FLOAT_EQ(ui.layers()[0].quads[0].corners[0].x, 250);

  // Radial: a quarter from the top, clockwise, covers the upper right quarter of the box.
  img->setFillMethod(FillMethod::Radial360);
  img->setFillOrigin(2);
  ui.update();
  quads = ui.layers()[0].quads;
  ASSERT_EQ(quads.size(), 2u);  // split at the corner
  for (auto& q : quads)
    for (auto& p : q.corners) {
      EXPECT_GE(p.x, 200 - 0.01f);
      EXPECT_GE(p.y, 150 - 0.01f);
    }
  img->setFillAmount(0);
  ui.update();
  EXPECT_TRUE(ui.layers()[0].quads.empty());

  // Preserve aspect: a 2:1 picture in a 1:1 box.
  auto tex = std::make_shared<render::Texture>();
  tex->width = 20;
  tex->height = 10;
  tex->pixels.assign(20 * 10 * 4, 255);
  img->setSprite(tex);
  img->setType(ImageType::Simple);
  img->setPreserveAspect(true);
  r->setSizeDelta({100, 100});
  EXPECT_EQ(img->drawnRect().size, Vec2(100, 50));

  // A raw image shows any texture (a render target) with its uv rectangle.
  RectTransform* rr = rect(c, "map", {0, 0}, {0, 0}, {0, 0}, {400, 100}, {100, 100});
  auto* raw = rr->sceneObject().addComponent<RawImage>();
  render::Texture target;
  raw->setTexture(&target);
  raw->setUvRect({0, 0, 0.5f, 1});
  ui.update();
  const auto& last = ui.layers()[0].quads.back();
  EXPECT_EQ(last.texture, &target);
  EXPECT_FLOAT_EQ(last.uv[2].x, 0.5f);
  EXPECT_FLOAT_EQ(last.uv[0].y, 1.0f);  // bottom of the quad samples the texture's bottom row
}

TEST_F(TextImageTest, CanvasGroupFadesAndMaskClips) {
  SceneObject* c = canvas();
  RectTransform* panel = rect(c, "panel", {0, 0}, {0, 0}, {0, 0}, {100, 100}, {100, 100});
  panel->sceneObject().addComponent<CanvasGroup>()->alpha = 0.5f;
  panel->sceneObject().addComponent<RectMask>();
  panel->sceneObject().addComponent<Image>();
  RectTransform* child = rect(&panel->sceneObject(), "child", {0, 0}, {0, 0}, {0, 0}, {50, 50}, {200, 200});
  child->sceneObject().addComponent<Image>()->setColor({1, 1, 1, 0.5f});
  ui.update();
  const auto& q = ui.layers()[0].quads;
  ASSERT_EQ(q.size(), 2u);
  EXPECT_FLOAT_EQ(q[0].colour.a, 0.5f);
  EXPECT_EQ(q[0].clip, Vec4(0.0f));  // the mask clips what is below it, not itself
  EXPECT_FLOAT_EQ(q[1].colour.a, 0.25f);
  EXPECT_EQ(q[1].clip, Vec4(100, 100, 100, 100));
  EXPECT_EQ(ui.raycast({250, 250}), nullptr);  // the child outside the mask
  EXPECT_EQ(ui.raycast({180, 180}), &child->sceneObject());
}

}  // namespace
}  // namespace uitest
