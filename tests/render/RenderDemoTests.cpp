// Renders the demo scene in a real window (Xvfb + Mesa in CI) on an OpenGL 3.3 core and an
// OpenGL ES 3.0 context, and checks the picture: not blank, shadows darker than sunlit
// ground and faces, the far end of the line fogged. The frames are kept as PNGs for a look.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "platform/core/Core.h"
#include "platform/render/Camera.h"
#include "platform/render/GLBackend.h"
#include "platform/render/Image.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/Renderer.h"
#include "platform/render/Screen.h"
#include "platform/render/Window.h"

using namespace platform;
using namespace platform::render;

namespace {

struct Rgb {
  float r = 0, g = 0, b = 0;
  float luma() const { return 0.2126f * r + 0.7152f * g + 0.0722f * b; }
  float distance(const Vec3& c) const { return std::sqrt((r - c.x) * (r - c.x) + (g - c.y) * (g - c.y) + (b - c.z) * (b - c.z)); }
};

// Mean colour (0 … 1) of a 5 × 5 patch around where a world point lands on screen.
Rgb sample(const Texture& img, const Camera& cam, const Vec3& world) {
  Vec3 s = cam.worldToScreenPoint(world);
  int cx = int(s.x), cy = img.height - 1 - int(s.y);  // screen y runs up, image rows down
  Rgb sum;
  int n = 0;
  for (int y = cy - 2; y <= cy + 2; ++y)
    for (int x = cx - 2; x <= cx + 2; ++x) {
      if (x < 0 || y < 0 || x >= img.width || y >= img.height) continue;
      const std::uint8_t* p = pixelAt(img, x, y);
      sum.r += p[0] / 255.0f, sum.g += p[1] / 255.0f, sum.b += p[2] / 255.0f;
      ++n;
    }
  if (n) sum.r /= n, sum.g /= n, sum.b /= n;
  return sum;
}

void renderDemo(bool gles, const char* png) {
  Engine engine;
  std::string error;
  ASSERT_TRUE(engine.loadSceneFile("scenes/demo_render.json", error)) << error;
  WindowConfig wc;
  wc.width = 800, wc.height = 450, wc.gles = gles, wc.hidden = true, wc.vsync = false;
  auto window = Window::create(wc, error);
  ASSERT_TRUE(window) << error;
  if (gles) {
    EXPECT_NE(window->contextVersion().find("OpenGL ES"), std::string::npos) << window->contextVersion();
  }
  auto backend = GLBackend::create(window.get(), error);
  ASSERT_TRUE(backend) << error;
  EXPECT_EQ(backend->name(), gles ? "gles" : "gl");
  {
    RenderSystem rs(std::move(backend));
    engine.addSystem(&rs);
    for (int i = 0; i < 3; ++i) engine.frame(1.0f / 60);
    auto img = Screen::capture();
    engine.removeSystem(&rs);
    ASSERT_TRUE(img);
    ASSERT_EQ(img->width, window->drawableWidth());
    ASSERT_EQ(img->height, window->drawableHeight());
    ASSERT_TRUE(writePng(*img, png, error)) << error;
    EXPECT_GT(rs.stats().draws, 10);
    EXPECT_GT(rs.stats().shadowDraws, 5);

    // Not blank: many distinct colours, and a real spread of brightness.
    std::vector<bool> seen(1 << 15);
    int distinct = 0;
    float lo = 1, hi = 0;
    for (size_t i = 0; i < img->pixels.size(); i += 4) {
      int key = (img->pixels[i] >> 3) << 10 | (img->pixels[i + 1] >> 3) << 5 | (img->pixels[i + 2] >> 3);
      if (!seen[key]) seen[key] = true, ++distinct;
      float l = img->pixels[i + 1] / 255.0f;
      lo = std::min(lo, l), hi = std::max(hi, l);
    }
    EXPECT_GT(distinct, 200) << png;
    EXPECT_GT(hi - lo, 0.4f) << png;

    const Camera& cam = *Camera::main();
    // The red box (centre (-6, 1, 2), side 2) throws its shadow along the sun over (-4.6, 0, 3);
    // the grass at (-9, 0, 4), about as far from the camera, is in full sun.
    Rgb shadowGround = sample(*img, cam, {-4.6f, 0, 3}), sunGround = sample(*img, cam, {-9, 0, 4});
    EXPECT_LT(shadowGround.luma(), sunGround.luma() * 0.7f)
        << png << ": shadow " << shadowGround.luma() << " vs sun " << sunGround.luma();
    // Its sunlit front face against its side turned away from the sun.
    Rgb front = sample(*img, cam, {-6, 1, 0.99f}), side = sample(*img, cam, {-4.99f, 1, 2});
    EXPECT_LT(side.luma(), front.luma() * 0.8f) << png << ": side " << side.luma() << " vs front " << front.luma();

    // Far down the line the picture is the fog colour; close by it is not.
    const Vec3 fog = RenderSettings::current().fogColor;
    Rgb far = sample(*img, cam, {0, 0.3f, 400});
    EXPECT_LT(far.distance(fog), 0.06f) << png << ": far end " << far.r << " " << far.g << " " << far.b;
    EXPECT_GT(sunGround.distance(fog), 0.2f) << png;
    // Boxes at growing distance fade toward the fog colour.
    Rgb near = sample(*img, cam, {6, 1.5f, 43.49f}), farther = sample(*img, cam, {6, 1.5f, 118.49f});
    EXPECT_LT(farther.distance(fog), near.distance(fog)) << png;
  }
}

// TRAIN_GLES=1 picks the OpenGL ES 3.0 context; CTest runs this program once for each.
bool useGles() {
  const char* e = std::getenv("TRAIN_GLES");
  return e && *e == '1';
}

TEST(RenderDemo, LitShadowedFogged) {
  renderDemo(useGles(), useGles() ? "demo_render_gles.png" : "demo_render_gl.png");
}

}  // namespace
