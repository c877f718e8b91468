// Draws a panel (a label, a button, a slider, a picture) through the OpenGL renderer in a
// hidden window and checks the captured picture where each widget must be.
#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/render/GLBackend.h"
#include "platform/render/Renderer.h"
#include "platform/render/Screen.h"
#include "platform/render/Window.h"
#include "platform/ui/Ui.h"

namespace {

using namespace platform;
using namespace platform::ui;

// Sets up a hidden 800 by 600 window with an engine, the UI and a renderer, then samples single
// pixels of a captured frame. The test builds the widget tree through rect(), runs the engine so
// that the tree is laid out and drawn, and reads colours back through pixel(). Both helpers count
// from the lower left, so a sample point is the sum of the nested widget positions. Without a
// display the test is skipped.
class RenderPanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    render::WindowConfig wc;
    wc.width = 800;
    wc.height = 600;
    wc.hidden = true;
    std::string error;
    window = render::Window::create(wc, error);
    // The skip leaves SetUp here and the test body does not run, but TearDown still does, with
    // renderer null; hence its check.
    if (!window) GTEST_SKIP() << "no display: " << error;
    auto backend = render::GLBackend::create(window.get(), error);
    ASSERT_TRUE(backend) << error;
    renderer = std::make_unique<render::RenderSystem>(std::move(backend));
    engine.addSystem(&ui);
    engine.addSystem(renderer.get());
  }
  void TearDown() override {
    if (renderer) engine.removeSystem(renderer.get());
    engine.removeSystem(&ui);
  }

  // With anchors and pivot all at zero, pos is the offset of the lower left corner from the
  // parent's. The label at (20, 320) in a panel at (20, 20) therefore starts at pixel (40, 340).
  RectTransform* rect(SceneObject* parent, const char* name, Vec2 pos, Vec2 size) {
    SceneObject* o = engine.createObject(name, parent);
    auto* r = o->addComponent<RectTransform>();
    r->setAnchorMin({0, 0});
    r->setAnchorMax({0, 0});
    r->setPivot({0, 0});
    r->setSizeDelta(size);
    r->setAnchoredPosition(pos);
    return r;
  }

  // Pixel at x, y with the origin at the lower left, as the UI counts.
  Vec4 pixel(const render::Texture& shot, int x, int y) {
    // The capture stores its top row first, so y is flipped: in a picture 600 rows high, y = 10
    // reads row 589.
    int row = shot.height - 1 - y;
    const std::uint8_t* p = &shot.pixels[(static_cast<size_t>(row) * shot.width + x) * 4];
    return Vec4(p[0], p[1], p[2], p[3]) / 255.0f;
  }

  Engine engine{EngineConfig{}};
  UISystem ui;
  std::unique_ptr<render::Window> window;
  // Members are destroyed in reverse order, so the renderer, whose backend was created from the
  // window, goes before the window does.
  std::unique_ptr<render::RenderSystem> renderer;
};

TEST_F(RenderPanelTest, PanelShowsEachWidgetWhereItStands) {
  SceneObject* root = engine.createObject("Canvas");
  auto* canvas = root->addComponent<Canvas>();
  // The reference equals the real screen size, which keeps the canvas scale at 1; the pixel
  // positions checked below rely on that.
  canvas->setReferenceResolution({static_cast<float>(render::Screen::width()),
                                  static_cast<float>(render::Screen::height())});
  root->addComponent<RectTransform>();

  // Grey panel with: a white label, a red button, a slider half filled in green, a blue picture.
  RectTransform* panel = rect(root, "Panel", {20, 20}, {600, 400});
  panel->sceneObject().addComponent<Image>()->setColor({0.3f, 0.3f, 0.3f, 1});

  RectTransform* label = rect(&panel->sceneObject(), "Label", {20, 320}, {300, 60});
  auto* text = label->sceneObject().addComponent<Text>();
  text->setText("MMMM");
  text->setFontSize(48);
  text->setColor({1, 1, 1, 1});

  RectTransform* button = rect(&panel->sceneObject(), "Button", {20, 200}, {160, 80});
  button->sceneObject().addComponent<Image>()->setColor({1, 0, 0, 1});
  button->sceneObject().addComponent<Button>();

  RectTransform* slider = rect(&panel->sceneObject(), "Slider", {20, 100}, {400, 40});
  slider->sceneObject().addComponent<Image>()->setColor({0, 0, 0, 1});
  SceneObject* fillObject = engine.createObject("Fill", &slider->sceneObject());
  auto* fill = fillObject->addComponent<RectTransform>();
  fillObject->addComponent<Image>()->setColor({0, 1, 0, 1});
  auto* s = slider->sceneObject().addComponent<Slider>();
  // The slider spans x 40 to 440, so at value 0.5 the fill should end at x = 240; the samples at
  // 120 and 380 lie well to either side.
  s->setFillRect(fill);
  s->setValue(0.5f);

  RectTransform* picture = rect(&panel->sceneObject(), "Picture", {400, 200}, {150, 150});
  auto tex = std::make_shared<render::Texture>();
  tex->width = tex->height = 4;
  tex->pixels.assign(4 * 4 * 4, 255);
  // Each pixel is four bytes, red first; clearing the first two leaves blue and alpha at 255.
  for (size_t i = 0; i < tex->pixels.size(); i += 4) tex->pixels[i] = tex->pixels[i + 1] = 0;  // blue
  picture->sceneObject().addComponent<Image>()->setSprite(tex);

  engine.frame(1.0f / 60);
  engine.frame(1.0f / 60);
  auto shot = renderer->capture();
  ASSERT_TRUE(shot);
  ASSERT_EQ(shot->width, render::Screen::width());

  // Alpha is ignored, and the tolerance of 0.08 allows a single channel to be off by about 20
  // steps of 255.
  auto near = [](Vec4 a, Vec4 b) { return glm::length(Vec3(a) - Vec3(b)) < 0.08f; };
  EXPECT_TRUE(near(pixel(*shot, 10, 10), {0, 0, 0, 1})) << "outside the panel";
  EXPECT_TRUE(near(pixel(*shot, 30, 30), {0.3f, 0.3f, 0.3f, 1})) << "panel";
  EXPECT_TRUE(near(pixel(*shot, 120, 260), {1, 0, 0, 1})) << "button";
  EXPECT_TRUE(near(pixel(*shot, 120, 140), {0, 1, 0, 1})) << "slider fill, left half";
  EXPECT_TRUE(near(pixel(*shot, 380, 140), {0, 0, 0, 1})) << "slider, right half";
  EXPECT_TRUE(near(pixel(*shot, 495, 295), {0, 0, 1, 1})) << "picture";
  // The label: white strokes inside its box, the panel's grey between its lines and above.
  int white = 0;
  // The loop covers exactly the label's box, 300 by 60 pixels. Counting nearly white pixels shows
  // that text was drawn without depending on exact glyph shapes.
  for (int y = 340; y < 400; ++y)
    for (int x = 40; x < 340; ++x)
      if (near(pixel(*shot, x, y), {1, 1, 1, 1})) ++white;
  EXPECT_GT(white, 300);
  // This point is right of the label, which ends at x = 340, and above the picture, which ends at
  // y = 370, but still inside the panel.
  EXPECT_TRUE(near(pixel(*shot, 500, 380), {0.3f, 0.3f, 0.3f, 1})) << "right of the label";
}

}  // namespace
