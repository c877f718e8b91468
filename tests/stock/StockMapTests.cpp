// On a real GL context: the map camera, drawing only the map layer from overhead, shows each
// locomotive as an arrow pointing the way it faces and each wagon as a block; a camera that
// leaves the map layer out sees none of it.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/audio/AudioSystem.h"
#include "platform/core/Core.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/render/Camera.h"
#include "platform/render/GLBackend.h"
#include "platform/render/Image.h"
#include "platform/render/Renderer.h"
#include "platform/render/Window.h"

using namespace platform;
using namespace platform::render;

namespace {

constexpr int kMapLayer = 12;

struct MapView : ::testing::Test {
  Engine engine;
  physics::PhysicsSystem physics{physics::Settings{.gravity = {0, 0, 0}}};
  audio::AudioSystem audio{audio::AudioSystem::Output::Silent};
  std::unique_ptr<Window> window;
  std::unique_ptr<RenderSystem> rs;
  Camera* cam = nullptr;

  void SetUp() override {
    engine.addSystem(&physics);
    engine.addSystem(&audio);
    std::string error;
    WindowConfig wc;
    const char* gles = std::getenv("TRAIN_GLES");
    wc.width = 320, wc.height = 240, wc.gles = gles && *gles == '1', wc.hidden = true, wc.vsync = false;
    window = Window::create(wc, error);
    ASSERT_TRUE(window) << error;
    auto backend = GLBackend::create(window.get(), error);
    ASSERT_TRUE(backend) << error;
    rs = std::make_unique<RenderSystem>(std::move(backend));
    // Straight down from high above, world +z up the picture, 40 m by 30 m in view.
    SceneObject* c = engine.createObject("Camera");
    c->transform().setPosition({0, 100, 0});
    c->transform().setRotation(math::lookRotation({0, -1, 0}, {0, 0, 1}));
    cam = c->addComponent<Camera>();
    cam->orthographic = true;
    cam->orthographicSize = 15;
    cam->farClipPlane = 300;
    cam->clearFlags = CameraClearFlags::SolidColor;
    cam->backgroundColor = {0, 0, 0, 1};
  }
  void TearDown() override {
    engine.removeSystem(&audio);
    engine.removeSystem(&physics);
  }
  SceneObject* place(const std::string& file) {
    std::string error;
    auto t = AssetDatabase::get().load<TemplateAsset>("templates/" + file, error);
    EXPECT_TRUE(t && t->root) << error;
    if (!t || !t->root) return nullptr;
    return engine.instantiate(Template(t), Pose{Vec3(0.0f), math::kIdentity});
  }
  // The colour drawn at a world point on the ground plane.
  Vec3 seen(const Texture& img, float x, float z) {
    const Vec3 p = cam->worldToScreenPoint({x, 0, z});
    const std::uint8_t* px = pixelAt(img, int(p.x), img.height - 1 - int(p.y));
    return Vec3(px[0], px[1], px[2]) / 255.0f;
  }
  static bool isColour(const Vec3& c, const Vec3& want) { return glm::length(c - want) < 0.08f; }
};

const Vec3 kArrow(1, 0.78f, 0.1f), kBlock(0.88f, 0.9f, 0.84f), kBlack(0.0f);

TEST_F(MapView, EachVehicleShowsItsMarkOnTheMapLayerOnly) {
  struct Case {
    const char* file;
    Vec3 colour;
    bool arrow;
  };
  for (const Case& c : {Case{"locomotive.json", kArrow, true}, Case{"electric_locomotive.json", kArrow, true},
                        Case{"steam_locomotive.json", kArrow, true}, Case{"box_wagon.json", kBlock, false},
                        Case{"coach.json", kBlock, false}, Case{"tender.json", kBlock, false}}) {
    SCOPED_TRACE(c.file);
    SceneObject* v = place(c.file);
    ASSERT_NE(v, nullptr);
    cam->cullingMask = 1 << kMapLayer;
    rs->render();
    auto map = rs->capture();
    EXPECT_TRUE(isColour(seen(*map, 0, 0), c.colour));
    EXPECT_TRUE(isColour(seen(*map, 0, 5), c.colour));   // towards the front
    EXPECT_TRUE(isColour(seen(*map, 0, -5), c.colour));  // towards the back
    EXPECT_TRUE(isColour(seen(*map, 0, 12), kBlack));     // nothing of the body itself
    EXPECT_TRUE(isColour(seen(*map, 6, 0), kBlack));
    if (c.arrow) {
      // The head is wide ahead of the middle, the shaft narrow behind it: it points forwards.
      EXPECT_TRUE(isColour(seen(*map, 2.2f, 2.5f), c.colour));
      EXPECT_TRUE(isColour(seen(*map, 2.2f, -3.0f), kBlack));
    }
    cam->cullingMask = ~(1 << kMapLayer);
    rs->render();
    auto view = rs->capture();
    EXPECT_FALSE(isColour(seen(*view, 0, 0), c.colour)) << "the marker shows in a normal view";
    engine.destroyImmediate(v);
  }
}

}  // namespace
