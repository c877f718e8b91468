// The switch demo scene from content: buttons come from the template, tapping one throws its
// switch (the branch's rails and the turnout's blades swap), and the map view shows every button
// over the map.
#include <gtest/gtest.h>

#include <cmath>

#include "cameras/PinchZoom.h"
#include "platform/core/Core.h"
#include "platform/render/Screen.h"
#include "platform/ui/Ui.h"
#include "track/TrackSwitchCkecker.h"
#include "track/TrackSwitchUIManager.h"

using namespace platform;
using namespace platform::ui;
using Varnock::RailroadSystem::RailroadSwitch_v3;

namespace {

// Loads the real demo scene and drives it through engine.frame, which also runs the UI because ui
// is registered as a system.
struct DemoSwitches : ::testing::Test {
  Engine engine;
  UISystem ui;
  TrackSwitchUIManager* manager = nullptr;

  void SetUp() override {
    engine.addSystem(&ui);
    ui.setScreenSize({1280, 720});
    // The UI system and the render layer each keep their own screen size, and both are set to the
    // same 1280 x 720 before the scene loads.
    render::Screen::setSize(1280, 720);
    std::string error;
    ASSERT_TRUE(engine.loadSceneFile("scenes/demo_switches.json", error)) << error;
    // The manager is created by the scene file, so its static instance can only be read after
    // loading. The frame that follows runs before any test looks at the buttons.
    manager = TrackSwitchUIManager::instance.get();
    ASSERT_NE(manager, nullptr);
    frame();
  }
  void TearDown() override { engine.removeSystem(&ui); }
  void frame() {
    engine.frame(1.0f / 60);
  }
  // Press and release each get a frame of their own so that the UI sees both states. The empty
  // list then takes the pointer away, leaving nothing behind for the next tap.
  void tap(Vec2 at) {
    ui.feedPointers({Pointer{0, at, true}});
    frame();
    ui.feedPointers({Pointer{0, at, false}});
    frame();
    ui.feedPointers({});
    frame();
  }
  RailroadSwitch_v3* junction(const char* name) {
    return engine.find(std::string(name) + "/Switch")->getComponent<RailroadSwitch_v3>();
  }
};

TEST_F(DemoSwitches, TappingAButtonSwapsTheBranchesAndItsPicture) {
  ASSERT_EQ(manager->btns.size(), 2u);
  TrackSwitchButton* button = manager->btns[0].btn.get();
  ASSERT_EQ(button->switchRail.get(), junction("Junction A"));
  EXPECT_TRUE(button->sceneObject().activeSelf());
  // Both pictures must exist, otherwise the sprite comparisons below could pass by comparing null
  // with null.
  ASSERT_TRUE(button->switchActivated && button->switchDeactivated);
  EXPECT_EQ(button->imgIndicator->sprite(), button->switchDeactivated);

  SceneObject* straight = engine.find("Junction A/Straight");
  SceneObject* diverging = engine.find("Junction A/Diverging");
  ASSERT_TRUE(straight && diverging);
  // The turnout's blades show the position too: one set for each.
  SceneObject* straightBlades = engine.find("Junction A/Junction A turnout/Blades straight");
  SceneObject* divergingBlades = engine.find("Junction A/Junction A turnout/Blades diverging");
  ASSERT_TRUE(straightBlades && divergingBlades);
  EXPECT_TRUE(straightBlades->activeSelf());
  EXPECT_FALSE(divergingBlades->activeSelf());
  tap(button->_iconRect->screenPosition());
  EXPECT_TRUE(junction("Junction A")->Activated);
  EXPECT_FALSE(straight->activeSelf());
  EXPECT_TRUE(diverging->activeSelf());
  EXPECT_FALSE(straightBlades->activeSelf());
  EXPECT_TRUE(divergingBlades->activeSelf());
  EXPECT_EQ(button->imgIndicator->sprite(), button->switchActivated);
  // The other junction must stay as it was: a button throws only its own switch.
  EXPECT_FALSE(junction("Junction B")->Activated);
  EXPECT_TRUE(engine.find("Junction B/Junction B turnout/Blades straight")->activeSelf());
}

TEST_F(DemoSwitches, OccupiedJunctionRefusesTheTap) {
  TrackSwitchButton* button = manager->btns[1].btn.get();
  SceneObject* car = engine.createObject("Car");
  car->setTag("Train");
  TriggerContact contact;
  contact.other = car;
  // The contact is handed over directly, without a physics step, and only once. The occupied state
  // has to last until the tap lands.
  engine.find("Junction B/Occupancy")->getComponent<TrackSwitchCkecker>()->onTriggerStay(contact);
  tap(button->_iconRect->screenPosition());
  EXPECT_FALSE(junction("Junction B")->Activated);
}

TEST_F(DemoSwitches, MapViewShowsEveryButtonAtItsPlaceOnTheMap) {
  // Hides the buttons in the normal view first, so that seeing them later is due to the map view
  // and not to the camera being near.
  manager->radius = 1;  // out of reach of the main camera
  frame();
  EXPECT_FALSE(manager->btns[0].btn->sceneObject().activeSelf());
  // The main camera goes off and the map object comes on, which together make up the switch to the
  // map view.
  engine.find("Main Camera")->setActive(false);
  SceneObject* map = engine.find("Canvas")->findChild("Map");
  ASSERT_NE(map, nullptr);
  map->setActive(true);
  frame();
  frame();
  const Vec3 c = manager->camMap->transform().position();
  const float h = manager->camMap->orthographicSize;
  for (auto& entry : manager->btns) {
    ASSERT_TRUE(entry.btn->sceneObject().activeSelf());
    const Vec3 s = entry.pos->transform().position();
    // World x and z become map x and y. The camera's orthographic size h covers half the canvas
    // height, 720 / 2 = 360 units, so with h = 100 a switch 50 units along x from the camera
    // belongs at x = 180. Both axes use the same factor.
    const Vec2 want((s.x - c.x) / h * 360, (s.z - c.z) / h * 360);
    // On the map image (1280 x 720 canvas units, centred).
    EXPECT_LT(std::abs(want.x), 640.0f);
    // Half the canvas, 640 by 360, bounds the offsets, so a button outside the map picture fails
    // even if its position follows the formula.
    EXPECT_LT(std::abs(want.y), 360.0f);
    EXPECT_NEAR(entry.btn->_iconRect->anchoredPosition().x, want.x, 1e-3f);
    EXPECT_NEAR(entry.btn->_iconRect->anchoredPosition().y, want.y, 1e-3f);
  }
  EXPECT_NE(map->getComponent<PinchZoom>(), nullptr);
}

}  // namespace
