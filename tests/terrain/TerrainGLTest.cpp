// Terrain layers on a real GL context: each quarter of a flat terrain shows the layer its splat
// map picks, tiled by world position.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/core/Core.h"
#include "platform/render/Camera.h"
#include "platform/render/GLBackend.h"
#include "platform/render/Image.h"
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

TEST(TerrainGL, EachQuarterShowsTheLayerItsSplatPicks) {
  const char* e = std::getenv("TRAIN_GLES");
  std::string error;
  WindowConfig wc;
  wc.width = 320, wc.height = 240, wc.gles = e && *e == '1', wc.hidden = true, wc.vsync = false;
  Engine engine;
  auto window = Window::create(wc, error);
  ASSERT_TRUE(window) << error;
  auto backend = GLBackend::create(window.get(), error);
  ASSERT_TRUE(backend) << error;
  RenderSystem rs(std::move(backend));
  Screen::setSize(320, 240);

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
  rs.render();
  auto img = rs.capture();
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

}  // namespace
