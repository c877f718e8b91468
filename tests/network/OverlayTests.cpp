// The switch button overlay: visibility by camera distance and on the map, placement, pictures
// that follow the switch, and throws refused while a train occupies the switch.
#include <gtest/gtest.h>

#include <cmath>

#include "FakeLocomotive.h"
#include "platform/render/Screen.h"
#include "platform/ui/Ui.h"
#include "track/SwitchTrigger.h"
#include "track/TrackSwitchCkecker.h"
#include "track/TrackSwitchUIManager.h"

using namespace platform;
using namespace platform::ui;
using Varnock::RailroadSystem::RailroadSwitch_v3;
using nettest::contactWith;

namespace {

// Each test places switches with sign posts in a small scene, steps frames and reads the buttons
// the manager made for them. A sign post that starts makes the manager copy the button template
// into its list, so buttons are indexed in the order their junctions were made. Frames then decide
// visibility and placement from the main camera, or from the map camera while the main camera's
// object is inactive. Taps go straight to the UI system without an engine frame, so they test the
// click path alone.
struct Overlay : ::testing::Test {
  Engine engine;
  UISystem ui;
  // The template belongs to the fixture and is not an object of the engine, so it never shows up
  // in the scene itself; only its copies do.
  std::unique_ptr<SceneObject> tmpl = std::make_unique<SceneObject>("SwitchButton");
  // The tests compare these pictures by pointer, so their size and pixels do not matter.
  std::shared_ptr<render::Texture> onPicture = std::make_shared<render::Texture>(2, 2);
  std::shared_ptr<render::Texture> offPicture = std::make_shared<render::Texture>(2, 2);
  TrackSwitchUIManager* manager = nullptr;
  render::Camera* camMain = nullptr;
  render::Camera* camMap = nullptr;

  Overlay() {
    log::setEcho(false);
    engine.addSystem(&ui);
    ui.setScreenSize({800, 600});
    render::Screen::setSize(800, 600);

    SceneObject* canvas = engine.createObject("Canvas");
    // The reference resolution equals the screen size, so one canvas unit is one pixel and
    // expected positions need no scaling.
    canvas->addComponent<Canvas>()->setReferenceResolution({800, 600});
    canvas->addComponent<RectTransform>();
    canvas->getComponent<Canvas>()->fitScreen({800, 600});
    auto* parent = engine.createObject("Buttons", canvas)->addComponent<RectTransform>();
    // Anchors from 0 to 1 with a zero size delta stretch the parent over the whole canvas.
    parent->setAnchorMin({0, 0});
    parent->setAnchorMax({1, 1});
    parent->setSizeDelta({0, 0});

    // The button template, wired as content wires it: a click calls Switch on the button.
    auto* r = tmpl->addComponent<RectTransform>();
    r->setSizeDelta({40, 40});
    auto* img = tmpl->addComponent<Image>();
    auto* btn = tmpl->addComponent<Button>();
    auto* tsb = tmpl->addComponent<TrackSwitchButton>();
    tsb->imgIndicator.reset(img);
    tsb->switchActivated = onPicture;
    tsb->switchDeactivated = offPicture;
    // The call names the template's own object. A copy's click reaches its own switch only if
    // copying redirects this reference to the copy, which the tap test depends on.
    btn->onClick.calls().push_back(PersistentCall{Ref<SceneObject>(tmpl.get()), "TrackSwitchButton", "Switch", {}, false});

    camMain = engine.createObject("MainCamera")->addComponent<render::Camera>();
    SceneObject* mapObject = engine.createObject("MapCamera");
    camMap = mapObject->addComponent<render::Camera>();
    camMap->orthographic = true;
    mapObject->transform().setPosition({100, 50, 100});
    // A pitch of 90 degrees points the map camera straight down, so the map shows x and z around
    // the point (100, 100).
    mapObject->transform().setEulerAngles({90, 0, 0});

    manager = engine.createObject("Overlay")->addComponent<TrackSwitchUIManager>();
    manager->camMain.reset(camMain);
    manager->camMap.reset(camMap);
    manager->btnTemplate = Template(tmpl.get());
    manager->uiParent.reset(parent);
  }
  ~Overlay() override {
    // The engine is declared first and so destroyed last. The UI system must be taken out of it
    // here, before the member goes away.
    engine.removeSystem(&ui);
    log::setEcho(true);
  }

  // A switch with its sign post at `at`; the button comes when the sign post starts.
  RailroadSwitch_v3* junction(Vec3 at, bool activated = false) {
    auto* s = engine.createObject("Switch")->addComponent<RailroadSwitch_v3>();
    s->Activated = activated;
    SceneObject* sign = engine.createObject("Sign");
    sign->transform().setPosition(at);
    sign->addComponent<TrackSwitchSignPos>()->railroadSwitch.reset(s);
    return s;
  }
  // The checked access throws when no button was registered, so a missing button fails the test
  // instead of reading past the list.
  TrackSwitchButton* button(size_t i) { return manager->btns.at(i).btn.get(); }
  bool shown(size_t i) { return button(i)->sceneObject().activeSelf(); }
  void frame() { engine.frame(0.02f); }
  void tap(Vec2 at) {
    // Press and release need a pass each for the button to see a click. The empty list at the end
    // takes the pointer away, so the next tap starts afresh.
    ui.feedPointers({Pointer{0, at, true}});
    ui.update();
    ui.feedPointers({Pointer{0, at, false}});
    ui.update();
    ui.feedPointers({});
    ui.update();
  }
};

// The limit is 500 and exclusive: 499.9 shows, 500.0 does not. Only distance counts, so the sign
// 10 units behind shows too. Moving the camera to z = 1 brings the second sign to 499 units and
// its button appears.
TEST_F(Overlay, ButtonsShowStrictlyWithinTheRadiusOfTheMainCamera) {
  junction({0, 0, 499.9f});
  junction({0, 0, 500.0f});
  junction({0, 0, -10.0f});  // behind the camera, yet near
  frame();
  ASSERT_EQ(manager->btns.size(), 3u);
  EXPECT_TRUE(shown(0));
  EXPECT_FALSE(shown(1));
  EXPECT_TRUE(shown(2));
  camMain->transform().setPosition({0, 0, 1});
  frame();
  EXPECT_TRUE(shown(1));
}

TEST_F(Overlay, MapViewShowsEveryButtonUntilTheMainViewReturns) {
  junction({0, 0, 10});
  junction({0, 0, 2000});
  frame();
  EXPECT_FALSE(shown(1));
  // Switching off the main camera's object is what selects the map view; there the distance of
  // 2000 no longer hides the second button.
  camMain->sceneObject().setActive(false);
  frame();
  EXPECT_TRUE(shown(0));
  EXPECT_TRUE(shown(1));
  camMain->sceneObject().setActive(true);
  frame();
  EXPECT_TRUE(shown(0));
  EXPECT_FALSE(shown(1));
}

// Both signs are within the radius, so both buttons show. A point behind the camera has no usable
// projection, and its button is parked at (0, 0).
TEST_F(Overlay, ButtonSitsAtTheProjectedSignOrInTheCornerWhenBehind) {
  junction({3, 2, 10});
  junction({0, 0, -10});
  frame();
  const Vec3 p = camMain->worldToScreenPoint({3, 2, 10});
  const Vec2 at = button(0)->_iconRect->screenPosition();
  EXPECT_NEAR(at.x, p.x, 0.01f);
  EXPECT_NEAR(at.y, p.y, 0.01f);
  EXPECT_EQ(button(1)->_iconRect->screenPosition(), Vec2(0.0f));
}

// The offset from the map camera is (120 - 100, 90 - 100) = (20, -10). Times 10 over size 20 that
// gives (10, -5), and at size 10 it gives (20, -10).
TEST_F(Overlay, MapPlacementIsTheHorizontalOffsetOverTheZoom) {
  camMap->orthographicSize = 20;
  manager->camMaoZoomMultiplyier = 10;
  junction({120, 0, 90});
  camMain->sceneObject().setActive(false);
  frame();
  // The second frame makes sure the position is read after a whole frame in which the button
  // already existed.
  frame();
  EXPECT_EQ(button(0)->_iconRect->anchoredPosition(), Vec2(10, -5));
  camMap->orthographicSize = 10;  // zooming in spreads the buttons
  frame();
  EXPECT_EQ(button(0)->_iconRect->anchoredPosition(), Vec2(20, -10));
  // A map camera of no size leaves the buttons where they were instead of at infinity.
  for (float size : {0.0f, -5.0f, NAN}) {
    // NaN is among the sizes because every ordered comparison with it is false, so a guard that
    // only asks for size <= 0 would let it through into the position.
    camMap->orthographicSize = size;
    frame();
    EXPECT_EQ(button(0)->_iconRect->anchoredPosition(), Vec2(20, -10)) << size;
  }
}

// The picture is read right after each throw with no frame in between, so it has to change through
// the switch's own notification and not by polling.
TEST_F(Overlay, PictureFollowsTheSwitchFromAnySource) {
  RailroadSwitch_v3* s = junction({0, 0, 10}, true);
  frame();
  Image* img = button(0)->imgIndicator.get();
  ASSERT_NE(img, nullptr);
  ASSERT_NE(img, tmpl->getComponent<Image>());  // the copy's own picture
  EXPECT_EQ(img->sprite(), onPicture);
  s->SwitchRails();
  EXPECT_EQ(img->sprite(), offPicture);
  // A trigger volume throwing it flips the picture just the same.
  auto* trigger = engine.createObject("Trigger")->addComponent<Varnock::RailroadSystem::SwitchTrigger>();
  trigger->_railroadSwitches.emplace_back(s);
  SceneObject* loco = engine.createObject("Loco");
  loco->setTag("Locomotive");
  loco->addComponent<nettest::FakeLocomotive>();
  // The trigger is called directly, so no physics step is needed to bring the locomotive into the
  // volume.
  trigger->onTriggerEnter(contactWith(loco));
  EXPECT_TRUE(s->Activated);
  EXPECT_EQ(img->sprite(), onPicture);
}

TEST_F(Overlay, TapThrowsUnlessATrainOccupiesTheSwitch) {
  RailroadSwitch_v3* s = junction({0, 0, 10});
  auto* checker = engine.createObject("Occupancy")->addComponent<TrackSwitchCkecker>();
  checker->pSwitch.reset(s);
  frame();
  ui.update();
  // Camera and sign stay still from here on, so this one position serves all four taps.
  const Vec2 at = button(0)->_iconRect->screenPosition();
  tap(at);
  EXPECT_TRUE(s->Activated);

  SceneObject* wagon = engine.createObject("Wagon");
  wagon->setTag("Train");
  SceneObject* loco = engine.createObject("Loco");
  loco->setTag("Train");
  SceneObject* other = engine.createObject("Sign");  // untagged colliders change nothing
  checker->onTriggerStay(contactWith(other));
  EXPECT_TRUE(s->canSwitch);
  // A stay report of a tagged collider blocks the switch. The tap that follows must change neither
  // the state nor the picture.
  checker->onTriggerStay(contactWith(wagon));
  checker->onTriggerStay(contactWith(loco));
  tap(at);
  EXPECT_TRUE(s->Activated);
  EXPECT_EQ(button(0)->imgIndicator->sprite(), onPicture);
  // The first leave frees it until the next stay report of a collider still inside.
  checker->onTriggerLeave(contactWith(loco));
  EXPECT_TRUE(s->canSwitch);
  checker->onTriggerStay(contactWith(wagon));
  tap(at);
  EXPECT_TRUE(s->Activated);
  checker->onTriggerLeave(contactWith(wagon));
  tap(at);
  EXPECT_FALSE(s->Activated);
  EXPECT_EQ(button(0)->imgIndicator->sprite(), offPicture);
}

// An empty template must not leave a half-made entry in the list: the sign gets no button and the
// log gets exactly one error.
TEST_F(Overlay, BadTemplateIsReportedAndRegistersNothing) {
  manager->btnTemplate = Template();
  log::Capture logged;
  junction({0, 0, 10});
  frame();
  EXPECT_TRUE(manager->btns.empty());
  EXPECT_EQ(logged.count(log::Level::Error), 1);
}

// Stands in for an in-scene marker to show the icon registration fits it.
struct MarkerStub {
  Ref<render::Camera> camMain, camMap;
  std::shared_ptr<render::Texture> texture;
  Ref<RectTransform> icon;
};

TEST_F(Overlay, IconsGetAPictureUnderTheOverlay) {
  auto iconTmpl = std::make_unique<SceneObject>("Icon");
  iconTmpl->addComponent<RectTransform>();
  manager->iconTemplate = Template(iconTmpl.get());
  MarkerStub marker;
  marker.texture = onPicture;
  // Registration fills in the marker passed to it: it receives the map camera and its own icon,
  // which hangs under the same parent as the buttons.
  manager->RegisterIcon(marker);
  ASSERT_EQ(manager->icons.size(), 1u);
  EXPECT_EQ(manager->icons[0]->sprite(), onPicture);
  EXPECT_EQ(marker.camMap.get(), camMap);
  ASSERT_TRUE(marker.icon);
  EXPECT_EQ(marker.icon->sceneObject().parent(), &manager->uiParent->sceneObject());
}

}  // namespace
