// The baked demo loop in a real window: the track is drawn, and its level of detail follows the
// camera's distance until the group is culled far away. Frames are kept as PNGs for a look.
#include <gtest/gtest.h>

#include "platform/core/Core.h"
#include "platform/render/Camera.h"
#include "platform/render/GLBackend.h"
#include "platform/render/Image.h"
#include "platform/render/LODGroup.h"
#include "platform/render/Light.h"
#include "platform/render/Renderer.h"
#include "platform/render/Screen.h"
#include "platform/render/Window.h"

using namespace platform;
using namespace platform::render;

namespace {

TEST(TrackRender, DemoLoopDrawsAndSwitchesLevelsWithDistance) {
  Engine engine;
  std::string error;
  ASSERT_TRUE(engine.loadSceneFile("scenes/track_demo.json", error)) << error;
  SceneObject* camObject = engine.createObject("Camera");
  camObject->setTag("MainCamera");
  auto* cam = camObject->addComponent<Camera>();
  cam->farClipPlane = 8000.0f;
  cam->cullingMask = ~((1 << 12) | (1 << 13));  // minimap and indicator meshes are for other cameras
  SceneObject* sun = engine.createObject("Sun");
  sun->addComponent<Light>()->type = LightType::Directional;
  sun->transform().setRotation(math::euler(50, 30, 0));

  WindowConfig wc;
  wc.width = 640, wc.height = 360, wc.hidden = true, wc.vsync = false;
  auto window = Window::create(wc, error);
  ASSERT_TRUE(window) << error;
  auto backend = GLBackend::create(window.get(), error);
  ASSERT_TRUE(backend) << error;
  RenderSystem rs(std::move(backend));
  engine.addSystem(&rs);

  auto* group = engine.find("TrackLoop")->getComponent<LODGroup>();
  ASSERT_TRUE(group);
  const Vec3 centre = group->transform().transformPoint(group->localReferencePoint);
  struct View {
    const char* png;
    Vec3 position;
    int level;
  } views[] = {
      {"track_near.png", Vec3(-4, 2.5f, -6), 0},
      {"track_mid.png", centre + Vec3(0, 450, -1), 1},
      {"track_far.png", centre + Vec3(0, 1500, -1), 2},
      {"track_culled.png", centre + Vec3(0, 7000, -1), -1},
  };
  for (const View& v : views) {
    camObject->transform().setPosition(v.position);
    camObject->transform().lookAt(v.level == 0 ? Vec3(0, 0.5f, 40) : centre);
    engine.frame(1.0f / 60);
    EXPECT_EQ(group->selectLevel(*cam, 1.0f), v.level) << v.png;
    auto img = Screen::capture();
    ASSERT_TRUE(img);
    ASSERT_TRUE(writePng(*img, v.png, error)) << error;
    // Track pixels are the greys and browns of ballast, sleepers and rails; sky and fog are blue.
    int trackish = 0;
    for (size_t i = 0; i < img->pixels.size(); i += 4) {
      const int r = img->pixels[i], g = img->pixels[i + 1], b = img->pixels[i + 2];
      (void)g;
      if (b <= r + 10) ++trackish;
    }
    const int total = img->width * img->height;
    if (v.level == 0) {
      EXPECT_GT(trackish, total / 10) << v.png;
    } else if (v.level == -1) {
      EXPECT_EQ(trackish, 0) << v.png;
      EXPECT_GT(rs.stats().culled, 0);
    } else {
      EXPECT_GT(trackish, 20) << v.png;
    }
  }
  engine.removeSystem(&rs);
}

}  // namespace
