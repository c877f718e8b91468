// Whole-game runs of the wagon panel and the yard's cargo points, headless: loading a hopper under
// the chute and emptying it at the shed, the weight following at the next recompute; decoupling
// from the panel at a standstill only, driving off and backing onto the wagons again; the camera
// rigs following a wagon that leaves; a train with the second diesel; the column on two screens.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "GameRun.h"
#include "cameras/CamController.h"
#include "game/CargoFiller.h"
#include "game/LocoWagon.h"
#include "game/UIWagonButton.h"
#include "game/UIWagonManager.h"
#include "game/WagonDetails.h"
#include "platform/audio/AudioSource.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/ui/Selectable.h"
#include "platform/vcam/Vcam.h"
#include "train/Wagon_v3.h"

using namespace platform;
using Varnock::RailroadSystem::TrainController_v3;
using Varnock::RailroadSystem::Wagon_v3;

namespace {

constexpr float kChuteX = 470, kShedX = 550;  // the cargo points on the main line

struct Wagons : ::testing::Test {
  std::unique_ptr<physics::PhysicsSystem> world = std::make_unique<physics::PhysicsSystem>();
  std::unique_ptr<e2e::GameRun> run;
  TrainController_v3* loco = nullptr;
  UIWagonManager* panel = nullptr;

  Wagons() { log::setEcho(false); }
  ~Wagons() override {
    run.reset();
    log::setEcho(true);
  }
  // Seed 49: tank, hopper, box and the diesel unit at the tail; seed 56: tank, hopper, box, coach.
  void start(int seed) {
    run = std::make_unique<e2e::GameRun>(std::string(E2E_SCRIPTS) + "/idle.txt", seed, world.get());
    ASSERT_TRUE(run->ok()) << run->error;
    run->frames(2);
    loco = run->locomotive();
    ASSERT_NE(loco, nullptr);
    panel = UIWagonManager::Instance.get();
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(loco->wagons.size(), 4u);
  }
  std::string shown(const char* object) {
    return run->engine.find(object)->getComponent<ui::Text>()->text();
  }
  // The panel's button with this number, tapped as a finger would (its click event list).
  void tap(int number) {
    for (auto& b : panel->uiButtons)
      if (b && b->getComponent<UIWagonButton>()->txtNum->text() == std::to_string(number)) {
        b->getComponent<ui::Button>()->press();
        return;
      }
    ADD_FAILURE() << "no wagon button numbered " << number;
  }
  // The driver holds the speed with throttle and brake (the automatic brakes are off), so a
  // light throttle creeps.
  void throttle(float notches, float direction = 1) {
    run->panel()->automaticBrakes->setIsOn(false);
    run->panel()->directionSlider->setValue(direction);
    run->panel()->accelerationSlider->setValue(notches);
    run->panel()->brakeSlider->setValue(notches > 0 ? 0.0f : 1.0f);
  }
};

TEST_F(Wagons, AHopperFillsUnderTheChuteAndEmptiesAtTheShedTheWeightFollowingAtTheNextRecompute) {
  start(45);  // tank, hopper, box and the diesel unit
  if (HasFatalFailure()) return;
  SceneObject* hopper = nullptr;
  int unitNumber = 0;
  for (size_t i = 0; i < loco->wagons.size(); ++i) {
    SceneObject& w = loco->wagons[i]->sceneObject();
    if (w.findChild("Coal load")) hopper = &w;
    if (w.getComponent<LocoWagon>()) unitNumber = static_cast<int>(i) + 1;
  }
  ASSERT_TRUE(hopper && unitNumber);
  auto* load = hopper->getComponent<WagonDetails>();
  ASSERT_FALSE(load->HasCargo);
  ASSERT_FALSE(load->cargoObject->activeSelf());
  const float before = loco->trainTotalWeight;
  EXPECT_EQ(shown("Weight"), std::to_string(static_cast<int>(before)));

  // Creeping in under the chute: the filling starts as the hopper arrives, with noise and coal.
  auto* chute = run->engine.find("Loading volume")->getComponent<CargoFiller>();
  bool noisy = false;
  int falling = 0;
  const bool ok = run->until([&] {
    const float d = kChuteX - hopper->transform().position().x;
    const bool creep = std::fabs(d) > 5 || (std::fabs(d) > 1.5f && loco->Speed_KPH() < 1);
    throttle(creep ? 1.0f : 0.0f);
    if (chute->isFilling && !load->HasCargo) {
      noisy = noisy || chute->audioSource->isPlaying();
      falling = std::max(falling, chute->particle->particleCount());
    }
    return load->HasCargo && loco->Speed_KPH() < 0.05f;
  }, 120);
  throttle(0);
  ASSERT_TRUE(ok);
  EXPECT_TRUE(noisy);
  EXPECT_GT(falling, 50);
  EXPECT_NEAR(hopper->transform().position().x, kChuteX, 8);
  EXPECT_TRUE(load->cargoObject->activeInHierarchy());
  EXPECT_FALSE(chute->audioSource->isPlaying());
  // The totals wait for the next recompute: here leaving the diesel unit behind.
  EXPECT_FLOAT_EQ(loco->trainTotalWeight, before);
  EXPECT_EQ(shown("Weight"), std::to_string(static_cast<int>(before)));
  const float unit = loco->wagons[unitNumber - 1]->getComponent<WagonDetails>()->Weight();
  tap(unitNumber);
  run->frames(2);
  ASSERT_EQ(loco->wagons.size(), 3u);
  const float after = before - unit + load->weight_full - load->weight_empty;
  EXPECT_FLOAT_EQ(loco->trainTotalWeight, after);
  EXPECT_EQ(shown("Weight"), std::to_string(static_cast<int>(after)));

  ASSERT_TRUE(run->until([&] {
    throttle(1);
    return hopper->transform().position().x > kShedX;
  }, 60));
  EXPECT_FALSE(load->HasCargo);
  EXPECT_FALSE(load->cargoObject->activeInHierarchy());
}

TEST_F(Wagons, ThePanelDecouplesOnlyAtAStandstillAndTheWagonsRejoinWhenBackedOnto) {
  start(56);
  if (HasFatalFailure()) return;
  std::vector<Wagon_v3*> train;
  for (auto& w : loco->wagons) train.push_back(w.get());
  // The rigs follow the last wagon, which is about to leave.
  auto* cams = run->engine.findObjectOfType<CamController>();
  for (int i = 0; i < 4; ++i) cams->PreviousWagon();
  ASSERT_EQ(cams->currentWagon, 3);

  // Moving: the button numbered 2 does nothing.
  ASSERT_TRUE(run->until([&] {
    throttle(2);
    return loco->Speed_KPH() > 5;
  }, 30));
  tap(2);
  EXPECT_EQ(loco->wagons.size(), 4u);
  EXPECT_EQ(shown("Wagon count"), "4");
  ASSERT_TRUE(run->until([&] {
    throttle(0);
    return loco->Speed_KPH() < 0.01f;
  }, 30));

  // At a standstill wagons 2, 3 and 4 leave, frozen; the panel lists the one that stays.
  tap(2);
  ASSERT_EQ(loco->wagons.size(), 1u);
  EXPECT_EQ(loco->wagons[0].get(), train[0]);
  EXPECT_EQ(shown("Wagon count"), "1");
  ASSERT_EQ(panel->uiButtons.size(), 1u);
  for (int i = 1; i < 4; ++i) {
    EXPECT_FALSE(train[i]->IsConected());
    EXPECT_EQ(train[i]->getComponent<physics::Rigidbody>()->constraints, 126);
  }
  // The rigs' wagon is gone from the list: stepping and retargeting stay on the train.
  run->engine.find("NextWagon button")->getComponent<ui::Button>()->press();
  cams->SetTarget();
  for (auto& rig : cams->cams) {
    auto* vc = rig->getComponent<vcam::VirtualCameraBase>();
    if (!vc) continue;  // the free look follows nothing
    Transform* t = vc->follow.get();
    EXPECT_TRUE(t == &loco->transform() || t == &train[0]->transform());
  }

  // Driving off at once: they stay behind, and do not couple again before the timeout.
  const Vec3 left = train[1]->transform().position();
  throttle(8);
  run->frames(50);
  EXPECT_EQ(loco->wagons.size(), 1u);
  ASSERT_TRUE(run->until([&] { return loco->transform().position().x > left.x + 80; }, 60));
  EXPECT_EQ(loco->wagons.size(), 1u);
  EXPECT_LT(glm::length(train[1]->transform().position() - left), 0.05f);
  ASSERT_TRUE(run->until([&] {
    throttle(0);
    return loco->Speed_KPH() < 0.01f;
  }, 60));

  // Backing onto them below 15 km/h: all three rejoin, in their order, and show on the panel.
  float fastest = 0;
  ASSERT_TRUE(run->until([&] {
    throttle(1, -1);
    fastest = std::max(fastest, loco->Speed_KPH());
    return loco->wagons.size() == 4;
  }, 120));
  EXPECT_LT(fastest, 15);
  run->frames(2);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(loco->wagons[i].get(), train[i]);
  EXPECT_EQ(shown("Wagon count"), "4");
  EXPECT_EQ(panel->uiButtons.size(), 4u);
  EXPECT_NE(train[3]->getComponent<physics::Rigidbody>()->constraints, 126);
}

TEST_F(Wagons, ASecondDieselAddsItsPowerAndRunsItsOwnSmokeAndEngine) {
  start(49);
  if (HasFatalFailure()) return;
  Wagon_v3* unit = nullptr;
  for (auto& w : loco->wagons)
    if (w->getComponent<LocoWagon>()) unit = w.get();
  ASSERT_NE(unit, nullptr);
  auto* details = unit->getComponent<WagonDetails>();
  auto* second = unit->getComponent<LocoWagon>();
  ASSERT_NE(second, nullptr);
  EXPECT_TRUE(details->isLoco);
  EXPECT_FLOAT_EQ(loco->trainTotalPower, loco->trainPower + details->locoPower);
  EXPECT_EQ(shown("Power"), std::to_string(static_cast<int>(loco->trainTotalPower)));
  throttle(8);
  run->frames(120);
  EXPECT_TRUE(loco->smokeParticles->isEmitting());
  EXPECT_TRUE(second->smokeParticles->isEmitting());
  EXPECT_GT(second->smokeParticles->particleCount(), 0);
  EXPECT_TRUE(second->engineSFX->isPlaying());
  EXPECT_NE(second->engineSFX->clip(), loco->engineSFX->clip());  // its own engine
  EXPECT_GT(second->engineSFX->pitch(), second->idleEnginePitch);
}

// The column sits beside the driving controls on a 16:9 and a 20:9 phone screen, clear of every
// other control, and the whole of it on the screen.
TEST_F(Wagons, TheColumnStandsClearOfTheOtherControlsOnBothScreens) {
  start(49);
  if (HasFatalFailure()) return;
  for (Vec2 screen : {Vec2(1280, 720), Vec2(2400, 1080)}) {
    SCOPED_TRACE(screen.x);
    run->setScreenSize(screen);
    run->frames(2);
    auto box = [&](SceneObject* o) {
      Vec2 c[4];
      o->getComponent<ui::RectTransform>()->worldCorners(c);
      return ui::Rect{glm::min(c[0], c[2]), glm::abs(c[2] - c[0])};
    };
    SceneObject* column = run->engine.find("Wagon column");
    ASSERT_NE(column, nullptr);
    const ui::Rect mine = box(column);
    EXPECT_GE(mine.min.x, 0);
    EXPECT_GE(mine.min.y, 0);
    EXPECT_LE(mine.max().x, screen.x);
    EXPECT_LE(mine.max().y, screen.y);
    EXPECT_GT(mine.size.y, screen.y * 0.4f);
    SceneObject* canvas = column->parent();
    int others = 0;
    for (auto& o : canvas->children()) {
      const std::string& n = o->name();
      if (o.get() == column || n == "Map" || n == "Switch Buttons" || n.rfind("Wagon", 0) == 0 || !o->activeSelf()) continue;
      const ui::Rect r = box(o.get());
      const bool apart = r.max().x <= mine.min.x || mine.max().x <= r.min.x || r.max().y <= mine.min.y || mine.max().y <= r.min.y;
      EXPECT_TRUE(apart) << n;
      ++others;
    }
    EXPECT_GT(others, 15);
    // Every button lies inside the column.
    for (auto& b : panel->uiButtons) {
      const ui::Rect r = box(b.get());
      EXPECT_GE(r.min.x, mine.min.x);
      EXPECT_LE(r.max().x, mine.max().x);
      EXPECT_LE(r.max().y, mine.max().y);
    }
  }
}

}  // namespace
