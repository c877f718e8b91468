// Terrain layers on a real GL context: each quarter of a flat terrain shows the layer its splat
// map picks, tiled by world position.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/core/Core.h"
#include "platform/render/Camera.h"
#include "platform/render/GLBackend.h"
#include "platform/render/Image.h"
#include "platform/render/Light.h"
#include "platform/render/Quality.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/Renderer.h"
#include "platform/render/Screen.h"
#include "platform/render/Terrain.h"
#include "platform/render/Window.h"

using namespace platform;
using namespace platform::render;

namespace {

std::shared_ptr<Texture> solid(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  auto t = std::make_shared<Texture>(1, 1);
  t->pixels = {r, g, b, 255};
  return t;
}

// A hidden window of the given size with the renderer on it (GLES when TRAIN_GLES=1).
struct TerrainGL : ::testing::Test {
  Engine engine;
  std::unique_ptr<Window> window;
  std::unique_ptr<RenderSystem> rs;
  std::string error;
  bool open(int width, int height) {
    const char* e = std::getenv("TRAIN_GLES");
    WindowConfig wc;
    wc.width = width, wc.height = height, wc.gles = e && *e == '1', wc.hidden = true, wc.vsync = false;
    window = Window::create(wc, error);
    if (!window) return false;
    auto backend = GLBackend::create(window.get(), error);
    if (!backend) return false;
    rs = std::make_unique<RenderSystem>(std::move(backend));
    Screen::setSize(width, height);
    return true;
  }
};

TEST_F(TerrainGL, EachQuarterShowsTheLayerItsSplatPicks) {
  ASSERT_TRUE(open(320, 240)) << error;

  // Full white ambient light and no sun: a surface shows its layer colour exactly.
  auto* settings = engine.createObject("Settings")->addComponent<RenderSettings>();
  settings->ambientLight = Vec3(1.0f);
  auto d = std::make_shared<TerrainData>();
  d->resolution = 9, d->cellSize = 1.0f;
  d->heights.assign(81, 0.0f);
  auto* t = engine.createObject("Ground")->addComponent<Terrain>();
  t->terrainData = d;
  t->chunkCells = 4;
  // Rows of the splat map run along z, columns along x.
  auto splat = std::make_shared<Texture>(2, 2);
  splat->linearFilter = false;
  splat->pixels = {255, 0, 0, 0, 0, 255, 0, 0,    // z < 4: layer 0 | layer 1
                   0, 0, 255, 0, 0, 0, 0, 255};  // z > 4: layer 2 | layer 3
  t->splatMap = splat;
  t->layers = {{solid(255, 0, 0), 1}, {solid(0, 255, 0), 1}, {solid(0, 0, 255), 1}, {solid(255, 255, 255), 1}};

  SceneObject* c = engine.createObject("Camera");
  c->transform().setPosition(Vec3(4, 10, 4));
  c->transform().setEulerAngles(Vec3(90, 0, 0));  // straight down, +z at the top of the screen
  auto* cam = c->addComponent<Camera>();
  cam->orthographic = true;
  cam->orthographicSize = 4;
  cam->clearFlags = CameraClearFlags::SolidColor;
  cam->backgroundColor = {0, 0, 0, 1};
  rs->render();
  auto img = rs->capture();
  ASSERT_EQ(img->width, 320);
  if (std::getenv("TERRAIN_GL_DUMP")) writePng(*img, std::getenv("TERRAIN_GL_DUMP"), error);
  auto at = [&](int x, int y) {  // origin lower left
    const std::uint8_t* p = pixelAt(*img, x, img->height - 1 - y);
    return Vec3(p[0], p[1], p[2]) / 255.0f;
  };
  struct Case {
    int x, y;
    Vec3 want;
    const char* where;
  } cases[] = {{100, 60, {1, 0, 0}, "x 2, z 2"},
               {220, 60, {0, 1, 0}, "x 6, z 2"},
               {100, 180, {0, 0, 1}, "x 2, z 6"},
               {220, 180, {1, 1, 1}, "x 6, z 6"},
               {10, 120, {0, 0, 0}, "beyond the terrain"}};
  for (auto& k : cases) {
    Vec3 got = at(k.x, k.y);
    EXPECT_LT(glm::length(got - k.want), 0.08f) << k.where << ": " << got.r << " " << got.g << " " << got.b;
  }
}

// A ridge across a flat terrain throws its shadow down-sun onto the flat part, while the flat
// ground on either side, lit by the same sun, shows no shadow of its own.
TEST_F(TerrainGL, RidgeShadowsTheGroundBesideItAndFlatGroundStaysLit) {
  ASSERT_TRUE(open(320, 320)) << error;
  QualitySettings::setLevel(2);

  auto* settings = engine.createObject("Settings")->addComponent<RenderSettings>();
  settings->ambientLight = settings->ambientGroundColor = Vec3(0.5f);
  // 64 × 64 cells of 1 m, flat but for a ridge 4 m high and 2 m wide along z at x = 31 … 33.
  auto d = std::make_shared<TerrainData>();
  d->resolution = 65, d->cellSize = 1.0f;
  d->heights.assign(65 * 65, 0.0f);
  for (int z = 0; z < 65; ++z)
    for (int x = 31; x <= 33; ++x) d->heights[z * 65 + x] = 4.0f;
  auto* t = engine.createObject("Ground")->addComponent<Terrain>();
  t->terrainData = d;
  t->chunkCells = 16;
  t->layers = {{solid(255, 255, 255), 1}};
  auto splat = std::make_shared<Texture>(1, 1);
  splat->pixels = {255, 0, 0, 0};
  t->splatMap = splat;

  // The sun travels along +x, 35° above the horizon: the ridge's shadow reaches 4 / tan 35° ≈ 5.7 m.
  SceneObject* s = engine.createObject("Sun");
  s->transform().setEulerAngles({35, 90, 0});
  auto* sun = s->addComponent<Light>();
  sun->type = LightType::Directional;
  sun->shadows = LightShadows::Soft;

  SceneObject* c = engine.createObject("Camera");
  c->transform().setPosition(Vec3(32, 30, 32));
  c->transform().setEulerAngles(Vec3(90, 0, 0));  // straight down, +x to the right
  auto* cam = c->addComponent<Camera>();
  cam->orthographic = true;
  cam->orthographicSize = 16;  // 10 pixels a metre
  rs->render();
  auto img = rs->capture();
  if (std::getenv("TERRAIN_GL_DUMP")) writePng(*img, std::getenv("TERRAIN_GL_DUMP"), error);
  auto luma = [&](float worldX) {
    int x = int(160 + (worldX - 32) * 10);
    const std::uint8_t* p = pixelAt(*img, x, 160);
    return (p[0] + p[1] + p[2]) / (3 * 255.0f);
  };
  const float before = luma(22), shadow = luma(36.5f), after = luma(44);
  EXPECT_GT(rs->stats().shadowDraws, 0);
  EXPECT_LT(shadow, before * 0.7f) << "shadow " << shadow << " vs sun " << before;
  EXPECT_NEAR(after, before, 0.02f);
  // Fully lit flat ground: white under the sky's ambient and the sun at 35°.
  const float lit = std::pow(std::pow(0.5f, 2.2f) + std::sin(35.0f * math::kDeg2Rad), 1.0f / 2.2f);
  EXPECT_NEAR(before, std::min(lit, 1.0f), 0.03f);
}

}  // namespace
