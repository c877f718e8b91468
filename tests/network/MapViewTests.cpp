// The map view: pan gain and limits, pinch limits, snapping back, following the locomotive, and
// the desktop mouse and wheel.
#include <gtest/gtest.h>

#include "../input/QueueBackend.h"
#include "cameras/MapMarker.h"
#include "cameras/PinchZoom.h"
#include "platform/input/InputSystem.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/render/Screen.h"
#include "platform/ui/Ui.h"
#include "track/DemoUI_v3.h"
#include "train/TrainController_v3.h"

using namespace platform;
using platform::input::Touch;
using platform::input::TouchPhase;

namespace {

Touch finger(int id, Vec2 at) { return Touch{id, TouchPhase::Moved, at, {0, 0}}; }

struct MapView : ::testing::Test {
  Engine engine;
  render::Camera* cam = nullptr;
  PinchZoom* map = nullptr;

  MapView() {
    render::Screen::setSize(800, 600);
    SceneObject* camObject = engine.createObject("MapCamera");
    camObject->transform().setPosition({0, 300, 0});
    cam = camObject->addComponent<render::Camera>();
    cam->orthographic = true;
    cam->orthographicSize = 10;
    cam->targetTexture = std::make_shared<render::RenderTarget>(256, 256);
    map = engine.createObject("Map")->addComponent<PinchZoom>();
    map->_camera.reset(cam);
    map->_renderTexture = cam->targetTexture;
    map->_xMinLimit = map->_zMinLimit = -1000;
    map->_xMaxLimit = map->_zMaxLimit = 1000;
    engine.frame(0.02f);  // start: the size to return to, the texture sized to the screen
  }
  void pan(Vec2 from, Vec2 to) {
    map->PointerDown({finger(0, from)});
    map->Drag({finger(0, to)});
  }
};

TEST_F(MapView, StartTakesTheSizeAndSizesTheTextureToTheScreen) {
  EXPECT_FLOAT_EQ(map->_initialSize, 10.0f);
  EXPECT_EQ(map->_renderTexture->width, 800);
  EXPECT_EQ(map->_renderTexture->height, 600);
}

TEST_F(MapView, PanMovesAgainstTheFingerScaledByTheView) {
  // Size 10 of 20, gains 1 and 0.1, 0.02 s: 100 pixels right moves 0.1 units toward -x.
  engine.frame(0.02f);
  ASSERT_FLOAT_EQ(Time::deltaTime(), 0.02f);
  pan({300, 300}, {400, 300});
  EXPECT_NEAR(cam->transform().position().x, -0.1f, 1e-5f);
  EXPECT_NEAR(cam->transform().position().z, 0.0f, 1e-5f);
  EXPECT_FLOAT_EQ(cam->transform().position().y, 300.0f);
  map->Drag({finger(0, {400, 200})});  // down 100 pixels: toward +z
  EXPECT_NEAR(cam->transform().position().z, 0.1f, 1e-5f);
}

TEST_F(MapView, PanKeepsTheVisibleRectangleInsideTheLimits) {
  map->_xMinLimit = map->_zMinLimit = -50;
  map->_xMaxLimit = map->_zMaxLimit = 50;
  engine.frame(0.02f);
  const float a = cam->aspect();
  pan({0, 0}, {-1e6f, -1e6f});  // far east and north
  EXPECT_NEAR(cam->transform().position().x, 50 - 10 * a, 1e-3f);
  EXPECT_NEAR(cam->transform().position().z, 40.0f, 1e-3f);
  pan({0, 0}, {1e6f, 1e6f});
  EXPECT_NEAR(cam->transform().position().x, -50 + 10 * a, 1e-3f);
  EXPECT_NEAR(cam->transform().position().z, -40.0f, 1e-3f);
  // A view wider than the area: below the lower bound gives it, anything else the upper bound.
  map->_zMinLimit = -5;
  map->_zMaxLimit = 5;
  pan({0, 0}, {0, 1e6f});
  EXPECT_NEAR(cam->transform().position().z, 5.0f, 1e-3f);  // lower bound 10 - 5
  pan({0, 0}, {0, 0});
  EXPECT_NEAR(cam->transform().position().z, -5.0f, 1e-3f);  // upper bound 5 - 10
}

TEST_F(MapView, PinchZoomsWithinItsLimitsAndSnapsBackWhenTheFingersLift) {
  const Vec3 before = cam->transform().position();
  const std::vector<Touch> spread = {finger(0, {300, 300}), finger(1, {400, 300})};
  map->PointerDown(spread);
  map->Drag({finger(0, {280, 300}), finger(1, {420, 300})});  // 40 pixels wider: 4 units closer
  EXPECT_NEAR(cam->orthographicSize, 6.0f, 1e-4f);
  map->Drag({finger(0, {0, 300}), finger(1, {800, 300})});
  EXPECT_FLOAT_EQ(cam->orthographicSize, 5.0f);
  map->Drag({finger(0, {399, 300}), finger(1, {400, 300})});
  EXPECT_FLOAT_EQ(cam->orthographicSize, 20.0f);
  EXPECT_EQ(cam->transform().position(), before);  // a pinch never moves the camera
  map->PointerUp({finger(0, {399, 300})});
  EXPECT_FLOAT_EQ(cam->orthographicSize, 20.0f);  // one finger still down
  map->PointerUp({});
  EXPECT_FLOAT_EQ(cam->orthographicSize, 10.0f);
}

TEST_F(MapView, OneFingerAfterTwoPansFromTheLastOneFingerPress) {
  map->PointerDown({finger(0, {100, 100})});
  map->PointerDown({finger(0, {100, 100}), finger(1, {500, 500})});
  engine.frame(0.02f);
  map->Drag({finger(0, {600, 100})});  // jumps by the 500 pixels since the first press
  EXPECT_NEAR(cam->transform().position().x, -0.5f, 1e-4f);
}

TEST_F(MapView, FollowsTheDrivenLocomotiveUntilAPan) {
  DemoUI_v3* panel = engine.createObject("Panel")->addComponent<DemoUI_v3>();
  SceneObject* loco = engine.createObject("Loco");
  loco->addComponent<physics::Rigidbody>();
  panel->train.reset(loco->addComponent<Varnock::RailroadSystem::TrainController_v3>());
  loco->transform().setPosition({40, 2, -30});
  map->EnableFollowTarget(true);
  engine.frame(0.02f);
  EXPECT_EQ(cam->transform().position(), Vec3(40, 302, -30));
  loco->transform().setPosition({45, 2, -30});
  pan({0, 0}, {0, 0});
  EXPECT_FALSE(map->followTarget);
  engine.frame(0.02f);
  EXPECT_EQ(cam->transform().position(), Vec3(40, 302, -30));
}

// On a desktop: the mouse drags as touch 0 through the UI, the wheel zooms over the map image.
TEST_F(MapView, MouseDragsAndWheelZoomsOnTheDesktop) {
  test::QueueBackend backend;
  input::InputSystem inputSystem(&backend);
  ui::UISystem uiSystem;
  engine.addSystem(&inputSystem);
  engine.addSystem(&uiSystem);
  uiSystem.setScreenSize({800, 600});
  SceneObject* canvas = engine.createObject("Canvas");
  canvas->addComponent<ui::Canvas>()->setReferenceResolution({800, 600});
  canvas->addComponent<ui::RectTransform>();
  canvas->getComponent<ui::Canvas>()->fitScreen({800, 600});
  SceneObject* image = engine.createObject("MapImage", canvas);
  auto* rect = image->addComponent<ui::RectTransform>();
  rect->setAnchorMin({0, 0});
  rect->setAnchorMax({1, 1});
  rect->setSizeDelta({0, 0});
  image->addComponent<ui::RawImage>();
  PinchZoom* desk = image->addComponent<PinchZoom>();
  desk->_camera.reset(cam);
  desk->_xMinLimit = desk->_zMinLimit = -1000;
  desk->_xMaxLimit = desk->_zMaxLimit = 1000;
  map->setEnabled(false);
  engine.frame(0.02f);

  backend.mouseTo({400, 300}, {0, 0});
  backend.plain(input::InputEvent::Type::Wheel).queued.back().delta = {0, 1};
  engine.frame(0.02f);
  EXPECT_NEAR(cam->orthographicSize, 8.0f, 1e-4f);  // one notch: 20 pixels of pinch

  backend.button(0, true);
  engine.frame(0.02f);
  backend.mouseTo({500, 300}, {100, 0});
  engine.frame(0.02f);
  EXPECT_LT(cam->transform().position().x, 0.0f);  // dragged right: the view moves west
  backend.button(0, false);
  engine.frame(0.02f);
  EXPECT_FLOAT_EQ(cam->orthographicSize, 10.0f);  // released: the zoom is undone
  engine.removeSystem(&uiSystem);
  engine.removeSystem(&inputSystem);
}

}  // namespace

// A vehicle's map mark keeps its size zoomed in and grows with the map's size zoomed out, so the
// train stays visible over the whole world; cameras that do not draw its layer leave it alone.
TEST(MapMarkerScale, GrowsWithTheMapCamerasSizeOnlyPastItsReferenceSize) {
  Engine engine;
  render::Camera* cam = engine.createObject("Map camera")->addComponent<render::Camera>();
  cam->orthographic = true;
  cam->cullingMask = 1 << 12;
  SceneObject* mark = engine.createObject("Mark");
  mark->setLayer(12);
  auto* marker = mark->addComponent<MapMarker>();
  marker->referenceSize = 100;
  struct Case { float size; bool drawn; float scale; };
  for (const Case c : {Case{40, true, 1}, Case{100, true, 1}, Case{742.5f, true, 7.425f}, Case{500, false, 7.425f}}) {
    cam->orthographicSize = c.size;
    cam->cullingMask = c.drawn ? 1 << 12 : 1 << 3;
    engine.frame(0.02f);
    EXPECT_NEAR(mark->transform().localScale().x, c.scale, 1e-4f) << c.size;
    EXPECT_NEAR(mark->transform().localScale().z, c.scale, 1e-4f) << c.size;
    EXPECT_FLOAT_EQ(mark->transform().localScale().y, 1.0f);
  }
}
