// Render targets, overlays, particles, debug lines and layers on a real GL context.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "platform/core/Core.h"
#include "platform/render/Camera.h"
#include "platform/render/GLBackend.h"
#include "platform/render/Image.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Quality.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/Renderer.h"
#include "platform/render/Screen.h"
#include "platform/render/Window.h"

using namespace platform;
using namespace platform::render;

namespace {

// Only the first character counts, so "1" and "10" both pick OpenGL ES, while an unset variable
// gives desktop GL.
bool useGles() {
  const char* e = std::getenv("TRAIN_GLES");
  return e && *e == '1';
}

// Colour of the pixel at screen point (x, y), origin lower left.
Vec4 at(const Texture& img, int x, int y) {
  // Image rows run down from the top, so in a 240-row capture y = 0 reads row 239. Nothing is
  // clamped here: x and y must lie inside the image.
  const std::uint8_t* p = pixelAt(img, x, img.height - 1 - y);
  return Vec4(p[0], p[1], p[2], p[3]) / 255.0f;
}
// Alpha is ignored. The limit is a distance over all three channels together, so a single channel
// may be off by about 12 of 255 steps.
bool near(const Vec4& a, const Vec4& b) { return glm::length(Vec3(a) - Vec3(b)) < 0.05f; }

OverlayQuad quad(Vec2 lo, Vec2 hi, Vec4 colour, const Texture* tex = nullptr) {
  OverlayQuad q;
  // Corners run lower left, lower right, upper right, upper left, and the uv entries below must
  // keep the same order or the picture turns or mirrors.
  q.corners[0] = lo, q.corners[1] = {hi.x, lo.y}, q.corners[2] = hi, q.corners[3] = {lo.x, hi.y};
  // v = 0 is the top row of the image.
  q.uv[0] = {0, 1}, q.uv[1] = {1, 1}, q.uv[2] = {1, 0}, q.uv[3] = {0, 0};
  q.colour = colour;
  // This is a plain pointer, so the caller must keep the texture alive until the frame has been
  // rendered.
  q.texture = tex;
  return q;
}

// Gives each test its own engine, hidden window, render system and a main camera that clears to
// black. The fixed pixel positions in the tests rely on the 320 by 240 size, whose centre is (160,
// 120). A failed ASSERT in SetUp makes GoogleTest skip the test body but still run TearDown, where
// resetting an empty pointer does nothing.
struct GL : ::testing::Test {
  Engine engine;
  std::unique_ptr<Window> window;
  std::unique_ptr<RenderSystem> rs;
  Camera* main = nullptr;
  void SetUp() override {
    std::string error;
    WindowConfig wc;
    wc.width = 320, wc.height = 240, wc.gles = useGles(), wc.hidden = true, wc.vsync = false;
    window = Window::create(wc, error);
    ASSERT_TRUE(window) << error;
    auto backend = GLBackend::create(window.get(), error);
    ASSERT_TRUE(backend) << error;
    rs = std::make_unique<RenderSystem>(std::move(backend));
    SceneObject* c = engine.createObject("Main");
    main = c->addComponent<Camera>();
    main->clearFlags = CameraClearFlags::SolidColor;
    main->backgroundColor = {0, 0, 0, 1};
  }
  void TearDown() override {
    // The backend was created on the window, so it is released while that window still exists.
    rs.reset();
    window.reset();
  }
  SceneObject* unlitBox(const Vec3& pos, const Vec3& scale, const Vec4& colour, int layer = 0) {
    SceneObject* o = engine.createObject("Box");
    o->transform().setPosition(pos);
    o->transform().setLocalScale(scale);
    o->setLayer(layer);
    auto m = std::make_shared<Material>();
    m->color = colour;
    // Unlit, so the tests can compare pixels with the material colour itself, whatever lights or
    // ambient there are.
    m->unlit = true;
    o->addComponent<MeshFilter>()->mesh = Mesh::cube();
    o->addComponent<MeshRenderer>()->materials = {m};
    return o;
  }
};

TEST_F(GL, RenderTargetIsUprightInCaptureAndOverlay) {
  // A camera looking at a white box that fills the top half of its blue picture.
  SceneObject* rc = engine.createObject("Map camera");
  rc->transform().setPosition({100, 0, 0});
  auto* cam = rc->addComponent<Camera>();
  cam->orthographic = true;
  // The size is half the view height, so the camera sees y from -1 to 1. The box spans y from 0 to
  // 1, and its width of 10 more than covers the 4 units that a 64 by 32 target shows.
  cam->orthographicSize = 1;
  cam->clearFlags = CameraClearFlags::SolidColor;
  cam->backgroundColor = {0, 0, 1, 1};
  cam->cullingMask = 1 << 5;
  auto target = std::make_shared<RenderTarget>(64, 32);
  cam->targetTexture = target;
  unlitBox({100, 0.5f, 5}, {10, 1, 1}, {1, 1, 1, 1}, 5);

  // The quad is exactly as large as the target, so screen pixel (232, 28) shows target pixel (32,
  // 28). The target must be drawn before the overlays within the same render call for this to
  // hold.
  FrameDrawLists::get().overlays.push_back({0, {quad({200, 0}, {264, 32}, Vec4(1), target.get())}});
  rs->render();
  auto img = rs->capture(target.get());
  ASSERT_EQ(img->width, 64);
  ASSERT_EQ(img->height, 32);
  EXPECT_TRUE(near(at(*img, 32, 28), {1, 1, 1, 1})) << "top of the target";
  EXPECT_TRUE(near(at(*img, 32, 4), {0, 0, 1, 1})) << "bottom of the target";
  auto screen = rs->capture();
  EXPECT_TRUE(near(at(*screen, 232, 28), {1, 1, 1, 1})) << "top of the overlay";
  EXPECT_TRUE(near(at(*screen, 232, 4), {0, 0, 1, 1})) << "bottom of the overlay";
  EXPECT_TRUE(near(at(*screen, 100, 100), {0, 0, 0, 1})) << "main camera does not draw layer 5";

  // The same target object stays attached to the camera, so the next frame has to pick up the new
  // size by itself.
  target->resize(40, 20);  // the map view follows the screen size
  rs->render();
  img = rs->capture(target.get());
  EXPECT_EQ(img->width, 40);
  EXPECT_EQ(img->height, 20);
  EXPECT_TRUE(near(at(*img, 20, 2), {0, 0, 1, 1}));
}

TEST_F(GL, OverlaysSortAndClip) {
  auto& lists = FrameDrawLists::get();
  OverlayLayer top{5, {quad({0, 0}, {100, 100}, {1, 0, 0, 1})}};
  OverlayLayer bottom{1, {quad({50, 0}, {150, 100}, {0, 1, 0, 1})}};
  OverlayQuad clipped = quad({0, 150}, {200, 200}, {0, 0, 1, 1});
  // The clip is x, y, width, height: it keeps x from 0 to 100 and y from 150 to 200. The quad
  // reaches x = 200, so the point at 150 is black only because of the clip.
  clipped.clip = {0, 150, 100, 50};
  bottom.quads.push_back(clipped);
  // The higher order is listed first on purpose: drawn in list order, green would cover red where
  // they overlap, from x = 50 to 100.
  lists.overlays = {top, bottom};
  rs->render();
  auto img = rs->capture();
  EXPECT_TRUE(near(at(*img, 75, 50), {1, 0, 0, 1})) << "higher sort order draws on top";
  EXPECT_TRUE(near(at(*img, 125, 50), {0, 1, 0, 1}));
  EXPECT_TRUE(near(at(*img, 50, 175), {0, 0, 1, 1})) << "inside the clip";
  EXPECT_TRUE(near(at(*img, 150, 175), {0, 0, 0, 1})) << "outside the clip";
  EXPECT_TRUE(lists.overlays.empty()) << "lists are cleared after drawing";
}

TEST_F(GL, ParticlesLinesAndLayers) {
  unlitBox({0, 0, 5}, {1, 1, 1}, {1, 1, 1, 1}, 12);  // a minimap mesh
  main->cullingMask = ~(1 << 12);
  auto& lists = FrameDrawLists::get();
  ParticleBatch b;
  // The particle and the line below are placed off the view axis, so neither covers the centre
  // pixel, where the box on layer 12 would appear.
  b.particles.push_back({{1.5f, 0, 10}, 2.0f, 0.0f, {1, 1, 0, 1}});
  lists.particles.push_back(b);
  lists.debugLines.push_back({{-20, -2, 10}, {20, -2, 10}, {1, 0, 1, 1}});
  rs->render();
  auto img = rs->capture();
  Vec3 p = main->worldToScreenPoint({1.5f, 0, 10});
  Vec4 centre = at(*img, int(p.x), int(p.y));
  EXPECT_GT(centre.r, 0.8f);
  EXPECT_GT(centre.g, 0.8f);
  EXPECT_LT(centre.b, 0.1f);
  EXPECT_TRUE(near(at(*img, 160, 120), {0, 0, 0, 1})) << "layer 12 is left out";
  Vec3 l = main->worldToScreenPoint({0, -2, 10});
  bool magenta = false;
  // The projected height may round to a row beside the one the thin line was drawn on, so a hit in
  // any of five rows is enough.
  for (int dy = -2; dy <= 2; ++dy) magenta |= near(at(*img, int(l.x), int(l.y) + dy), {1, 0, 1, 1});
  EXPECT_TRUE(magenta) << "debug line";
}

TEST_F(GL, BrokenShaderReportsItsLog) {
  // The capture has to exist before the compile, as the test expects two outputs: a short message
  // in error and the compiler's own text in the log.
  log::Capture logs;
  std::string error;
  EXPECT_FALSE(GLBackend::compileShader(false, "broken", "out vec4 c; void main() { c = vec4(undefinedThing); }", error));
  EXPECT_NE(error.find("broken fragment shader does not compile"), std::string::npos) << error;
  EXPECT_TRUE(logs.contains(log::Level::Error, "undefinedThing")) << "the compiler's log is in the error log";
  EXPECT_TRUE(GLBackend::compileShader(true, "fine", "void main() { gl_Position = vec4(0.0); }", error));
}

TEST_F(GL, MultisampledFramesResolveForCapture) {
  const int saved = QualitySettings::level();
  QualitySettings::setLevel(4);  // MSAA 4
  ASSERT_GT(QualitySettings::current().msaa, 1);
  unlitBox({0, 0, 5}, {1, 1, 1}, {0, 1, 0, 1});
  FrameDrawLists::get().overlays.push_back({0, {quad({0, 0}, {20, 20}, {1, 0, 0, 1})}});
  rs->render();
  auto img = rs->capture();
  // The level is static state that outlives the fixture, so leaving it at 4 would carry over to
  // later tests in the same run.
  QualitySettings::setLevel(saved);
  EXPECT_TRUE(near(at(*img, 160, 120), {0, 1, 0, 1})) << "scene";
  EXPECT_TRUE(near(at(*img, 10, 10), {1, 0, 0, 1})) << "overlay";
  EXPECT_TRUE(near(at(*img, 300, 220), {0, 0, 0, 1})) << "clear";
}

TEST_F(GL, ResizedScreenGivesResizedFrames) {
  Screen::setSize(200, 100);
  rs->render();
  auto img = rs->capture();
  EXPECT_EQ(img->width, 200);
  EXPECT_EQ(img->height, 100);
  // Goes the other way from setSize: here the window reports a new size and Screen has to follow
  // it.
  window->handleResize(320, 240);
  EXPECT_EQ(Screen::width(), window->drawableWidth());
}

}  // namespace

namespace {

SceneObject* litBox(Engine& engine, const Vec3& pos, const Vec3& scale, const Vec4& colour) {
  SceneObject* o = engine.createObject("Lit box");
  o->transform().setPosition(pos);
  o->transform().setLocalScale(scale);
  auto m = std::make_shared<Material>();
  m->color = colour;
  // No smoothness, so that no glossy reflection adds to the ambient colour being measured.
  m->smoothness = 0;
  o->addComponent<MeshFilter>()->mesh = Mesh::cube();
  o->addComponent<MeshRenderer>()->materials = {m};
  return o;
}

float display(float linear) { return std::pow(linear, 1.0f / 2.2f); }
float linear(float shown) { return std::pow(shown, 2.2f); }

// Without a sun, a white box shows the sky's ambient on top, the ground's underneath and, on its
// sides, the two added up in linear terms (brighter than their screen colours' mean).
TEST_F(GL, AmbientComesFromTheSkyAboveAndTheGroundBelow) {
  auto* settings = engine.createObject("Settings")->addComponent<RenderSettings>();
  const Vec3 sky{0.2f, 0.4f, 0.8f}, ground{0.6f, 0.3f, 0.1f};
  settings->ambientLight = sky;
  settings->ambientGroundColor = ground;
  litBox(engine, {0, 0, 0}, Vec3(2.0f), {1, 1, 1, 1});
  Vec3 side;
  // For red, 0.2 and 0.6 become about 0.029 and 0.325 in linear terms; their mean of 0.177 shows
  // as 0.455. Averaging the screen colours would give 0.4, which is outside the 0.03 tolerance.
  for (int k = 0; k < 3; ++k) side[k] = display(0.5f * (linear(sky[k]) + linear(ground[k])));
  struct Case {
    const char* what;
    float pitch;       // the camera looks down (+) or up (−) at 45° onto the front face
    Vec3 cap;          // what the top or bottom face shows
  } cases[] = {{"from above", 45, sky}, {"from below", -45, ground}};
  for (const Case& c : cases) {
    // From 4 up and 4 back at 45°, the view axis meets the box exactly on the edge between its
    // front and its top face; from below it meets the bottom edge.
    main->transform().setPosition({0, c.pitch > 0 ? 4.0f : -4.0f, -4});
    main->transform().setEulerAngles({c.pitch, 0, 0});
    rs->render();
    auto img = rs->capture();
    // That edge falls on row 120, so 25 rows to either side lie on different faces. From above,
    // the cap is the upper sample (145) and the front the lower (95); from below they swap.
    Vec3 front = Vec3(at(*img, 160, c.pitch > 0 ? 95 : 145)), cap = Vec3(at(*img, 160, c.pitch > 0 ? 145 : 95));
    EXPECT_LT(glm::length(cap - c.cap), 0.03f) << c.what << ": " << cap.x << " " << cap.y << " " << cap.z;
    EXPECT_LT(glm::length(front - side), 0.03f) << c.what << ": " << front.x << " " << front.y << " " << front.z;
  }
}

// Two wide slabs 1.5 mm apart (a sleeper on its bed, a bed on the ground), 600 to 1000 m
// away from a camera with a 0.3 m near plane: the upper one shows everywhere, though the lower
// one is drawn after it.
TEST_F(GL, DepthKeepsSurfacesApartNearTheFarPlane) {
  std::string error;
  auto* gl = dynamic_cast<GLBackend*>(&rs->backend());
  ASSERT_TRUE(gl);
  if (!gl->reversedDepth()) GTEST_SKIP() << "no clip control on this context: depth keeps the usual mapping";
  main->nearClipPlane = 0.3f;
  main->farClipPlane = 1400;
  // From 60 m up, a pitch of 4.5° meets the ground about 760 m away, which is on the slabs.
  main->transform().setPosition({0, 60, 0});
  main->transform().setEulerAngles({4.5f, 0, 0});
  // Seen at this flat angle, the 1.5 mm between the two top faces is about 2 cm along the view
  // ray. With the usual mapping and a 0.3 m near plane, one step of a 24-bit depth buffer at 800 m
  // is about 13 cm, so the slabs would share depth values and the one drawn last could show
  // through.
  unlitBox({0, -0.0015f, 801}, {400, 0.001f, 400}, {0, 0, 1, 1});  // lower, farther centre: drawn last
  unlitBox({0, 0, 800}, {400, 0.001f, 400}, {1, 0, 0, 1});
  rs->render();
  auto img = rs->capture();
  int red = 0, blue = 0;
  for (int y = 0; y < img->height; ++y)
    for (int x = 0; x < img->width; ++x) {
      Vec4 p = at(*img, x, y);
      red += p.r > 0.5f && p.b < 0.5f;
      blue += p.b > 0.5f;
    }
  // Guards the check below, which an empty picture would also pass: black background counts as
  // neither red nor blue.
  EXPECT_GT(red, 500);
  EXPECT_EQ(blue, 0);
}

}  // namespace
