// The wagon panel (buttons, count, decoupling), loading points and a locomotive running as a
// wagon, on a small train of bodies in a world without gravity.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "game/CargoFiller.h"
#include "game/LocoWagon.h"
#include "game/RBStopper.h"
#include "game/UIWagonButton.h"
#include "game/UIWagonManager.h"
#include "game/WagonDetails.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Content.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Selectable.h"
#include "track/TrainStopperBox.h"
#include "train/TrainCarCoupler.h"
#include "train/TrainController_v3.h"
#include "train/Wagon_v3.h"

using namespace platform;
using namespace Varnock::RailroadSystem;
using physics::Rigidbody;

namespace {

std::shared_ptr<audio::AudioClip> clipOf(double seconds) {
  auto c = std::make_shared<audio::AudioClip>();
  c->channels = 1;
  c->sampleRate = 1000;
  c->samples.assign(static_cast<std::size_t>(seconds * 1000), 100);
  return c;
}

struct WagonPanel : ::testing::Test {
  Engine engine;
  physics::PhysicsSystem world{physics::Settings{.gravity = {0, 0, 0}}};
  audio::AudioSystem audio{audio::AudioSystem::Output::Silent};
  std::unique_ptr<SceneObject> rig = std::make_unique<SceneObject>("Rig");
  std::unique_ptr<SceneObject> buttonPlan;
  UIWagonManager* panel = nullptr;
  ui::RectTransform* holder = nullptr;

  WagonPanel() {
    engine.addSystem(&world);
    engine.addSystem(&audio);
    log::setEcho(false);
    SceneObject* p = engine.createObject("Wagon panel");
    panel = p->addComponent<UIWagonManager>();
    holder = engine.createObject("Holder", p)->addComponent<ui::RectTransform>();
    holder->setSizeDelta({130, 0});
    panel->uiParent.reset(holder);
    // The button template: background image and button, a number and a picture below it.
    buttonPlan = std::make_unique<SceneObject>("Wagon button");
    buttonPlan->addComponent<ui::RectTransform>();
    buttonPlan->addComponent<ui::Image>();
    auto* b = buttonPlan->addComponent<UIWagonButton>();
    b->txtNum.reset(engine.createObject("Number", buttonPlan.get())->addComponent<ui::Text>());
    SceneObject* pic = engine.createObject("Picture", buttonPlan.get());
    pic->addComponent<ui::RawImage>();
    panel->uiTemplate = Template(buttonPlan.get());
    panel->txtWagonNymbers = engine.createObject("Count", p)->addComponent<ui::Text>();
  }
  ~WagonPanel() override {
    engine.removeSystem(&audio);
    engine.removeSystem(&world);
    log::setEcho(true);
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) engine.frame(0.02f);
  }

  SceneObject* child(SceneObject* parent, const std::string& name, Vec3 local) {
    SceneObject* o = engine.createObject(name, parent);
    o->transform().setLocalPosition(local);
    return o;
  }
  Rigidbody* coupler(SceneObject* vehicle, const std::string& name, float z, CarCouplerType type) {
    SceneObject* o = child(vehicle, name, {0, 0, z});
    o->setTag("Train");
    o->addComponent<TrainCarCoupler>()->couplerType = type;
    return o->addComponent<Rigidbody>();
  }
  TrainController_v3* plannedLoco = nullptr;
  // A locomotive and `n` wagons listed in it, each wagon with its own picture.
  void planTrain(int n) {
    SceneObject* o = child(rig.get(), "Loco", {0, 0, 0});
    o->setTag("Train");
    o->addComponent<Rigidbody>()->constraints = physics::kFreezePositionY;
    auto* t = plannedLoco = o->addComponent<TrainController_v3>();
    t->frontJoint.reset(coupler(o, "Front", 6, CarCouplerType::FrontCoupler));
    t->backJoint.reset(coupler(o, "Back", -6, CarCouplerType::BackCoupler));
    t->bogie_front.reset(&child(o, "BogieFront", {0, 0, 4})->transform());
    t->bogie_back.reset(&child(o, "BogieBack", {0, 0, -4})->transform());
    t->trainWeight = 100;
    t->trainPower = 3000;
    t->HPT = FloatCurve::linear(0, 1, 0.5f, 0.5f);
    t->enginesOn = true;
    for (int i = 0; i < n; ++i) t->wagons.emplace_back(planWagon("W" + std::to_string(i), -12.0f * (i + 1)));
  }
  Wagon_v3* planWagon(const std::string& name, float z, bool details = true) {
    SceneObject* o = child(rig.get(), name, {0, 0, z});
    o->setTag("Train");
    o->addComponent<Rigidbody>();
    o->addComponent<RBStopper>();
    o->addComponent<physics::HingeJoint>();
    if (details) {
      auto* d = o->addComponent<WagonDetails>();
      d->UIIcon = std::make_shared<render::Texture>();
      SceneObject* load = child(o, "Load", {0, 1, 0});
      load->setActive(false);
      d->cargoObject.reset(load);
    }
    SceneObject* cargo = child(o, "Cargo collider", {0, 1, 0});
    cargo->setTag("CargoCar");
    auto* w = o->addComponent<Wagon_v3>();
    w->frontJoint.reset(coupler(o, "Front", 5, CarCouplerType::FrontCoupler));
    w->backJoint.reset(coupler(o, "Back", -5, CarCouplerType::BackCoupler));
    w->jointAnchor.reset(child(o, "Anchor", {0, 0, 5})->addComponent<Rigidbody>());
    return w;
  }
  SceneObject* root = nullptr;
  TrainController_v3* place() {
    root = engine.instantiate(*rig);
    return root->findChild("Loco") ? root->findChild("Loco")->getComponent<TrainController_v3>() : nullptr;
  }
  SceneObject* wagonObject(const std::string& name) { return root->findChild(name); }

  struct Shown {
    float y;
    std::string number;
    int wagonID;
    const render::Texture* picture;
  };
  std::vector<Shown> shown() {
    std::vector<Shown> out;
    for (auto& b : panel->uiButtons) {
      auto* button = b->getComponent<UIWagonButton>();
      out.push_back({b->getComponent<ui::RectTransform>()->anchoredPosition().y, button->txtNum->text(), button->wagonID,
                     b->getComponentInChildren<ui::RawImage>(true)->texture()});
    }
    return out;
  }
};

TEST_F(WagonPanel, ListsTheWagonsBottomUpWithNumbersPicturesCountAndHolderSize) {
  for (int n : {3, 0}) {
    SCOPED_TRACE(n);
    rig = std::make_unique<SceneObject>("Rig");
    planTrain(n);
    TrainController_v3* t = place();
    panel->train.reset(t);
    panel->DrawUIIcons();
    const auto wagons = t->ConnectedWagons();
    auto s = shown();
    ASSERT_EQ(s.size(), static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
      EXPECT_FLOAT_EQ(s[i].y, 50.0f + 50.0f * i);
      EXPECT_EQ(s[i].wagonID, n - 1 - i);
      EXPECT_EQ(s[i].number, std::to_string(n - i));  // 3, 2, 1 from the bottom
      EXPECT_EQ(s[i].picture, wagons[n - 1 - i]->getComponent<WagonDetails>()->UIIcon.get());
      EXPECT_EQ(panel->uiButtons[i]->parent(), &holder->sceneObject());
    }
    EXPECT_EQ(panel->txtWagonNymbers->text(), std::to_string(n));
    EXPECT_EQ(holder->sizeDelta(), Vec2(130, -50.0f * (n + 1)));
    engine.destroyImmediate(root);
  }
}

// The holder hangs from the top of a scrolling column: its negative height is the rows' extent,
// so a long train scrolls between its first wagon at the top and its last at the foot.
TEST_F(WagonPanel, ALongTrainScrollsInItsColumnAndAShortOneRestsAtTheTop) {
  SceneObject* column = engine.createObject("Column");
  auto* view = column->addComponent<ui::RectTransform>();
  view->setPivot({0.5f, 0});
  view->setSizeDelta({130, 300});
  SceneObject* h = engine.createObject("Holder", column);
  holder = h->addComponent<ui::RectTransform>();
  holder->setAnchorMin({0, 1});
  holder->setAnchorMax({1, 1});
  holder->setPivot({0.5f, 0});
  auto* scroll = column->addComponent<ui::ScrollRect>();
  scroll->content.reset(holder);
  panel->uiParent.reset(holder);
  for (int n : {10, 3}) {
    SCOPED_TRACE(n);
    rig = std::make_unique<SceneObject>("Rig");
    planTrain(n);
    panel->train.reset(place());
    panel->DrawUIIcons();
    scroll->keepInside();
    // The first wagon's button (number 1) 50 below the column's top edge.
    auto top = [&] { return holder->transform().localPosition().y - 50.0f * (n + 1) + shown().back().y; };
    EXPECT_EQ(shown().back().number, "1");
    EXPECT_FLOAT_EQ(top(), 300 - 50);
    scroll->scrollBy({0, 1000});
    const float room = std::max(0.0f, 50.0f * (n + 1) - 300);
    EXPECT_FLOAT_EQ(top(), 300 - 50 + room);  // scrolled as far as the last wagon's button
    EXPECT_FLOAT_EQ(holder->transform().localPosition().y - 50.0f * (n + 1) + shown().front().y, n > 5 ? 50 : 300 - 50 * n);
    scroll->scrollBy({0, -1000});
    EXPECT_FLOAT_EQ(top(), 300 - 50);
    engine.destroyImmediate(root);
  }
}

TEST_F(WagonPanel, ARebuildReplacesTheOldButtons) {
  planTrain(3);
  TrainController_v3* t = place();
  panel->train.reset(t);
  panel->DrawUIIcons();
  Ref<SceneObject> old = panel->uiButtons[0];
  panel->DrawUIIcons();
  frames(1);  // destruction lands at the end of the frame
  EXPECT_FALSE(old);
  EXPECT_EQ(holder->sceneObject().children().size(), 3u);
}

TEST_F(WagonPanel, TappingAButtonAtStandstillDecouplesFromThatWagonBack) {
  planTrain(3);
  TrainController_v3* t = place();
  panel->train.reset(t);
  panel->DrawUIIcons();
  // Moving at 1 km/h: the tap is ignored, without a message.
  t->_speed_KPH = 1;
  log::Capture cap;
  panel->uiButtons[1]->getComponent<UIWagonButton>()->Decouple();  // the button numbered 2
  EXPECT_EQ(t->wagons.size(), 3u);
  EXPECT_EQ(panel->uiButtons.size(), 3u);
  EXPECT_FALSE(cap.contains(log::Level::Warning, ""));
  t->_speed_KPH = 0.99f;
  UIWagonButton* two = panel->uiButtons[1]->getComponent<UIWagonButton>();
  ASSERT_EQ(two->txtNum->text(), "2");
  two->Decouple();
  ASSERT_EQ(t->wagons.size(), 1u);
  EXPECT_EQ(&t->wagons[0]->sceneObject(), wagonObject("W0"));
  for (const char* gone : {"W1", "W2"}) EXPECT_FALSE(wagonObject(gone)->getComponent<Wagon_v3>()->IsConected());
  auto s = shown();
  ASSERT_EQ(s.size(), 1u);
  EXPECT_FLOAT_EQ(s[0].y, 50);
  EXPECT_EQ(s[0].number, "1");
  EXPECT_EQ(panel->txtWagonNymbers->text(), "1");
  // An index past the wagons does nothing.
  panel->DecoupleWagon(4);
  EXPECT_EQ(t->wagons.size(), 1u);
}

TEST_F(WagonPanel, RebuildsAfterACouplingAndAfterAStopperHalt) {
  planTrain(1);
  planWagon("Loose", -24);
  TrainController_v3* t = place();
  panel->train.reset(t);
  panel->DrawUIIcons();
  ASSERT_EQ(panel->uiButtons.size(), 1u);
  // The loose wagon's front coupler touches the train's last coupler.
  auto* mine = wagonObject("Loose")->findChild("Front")->getComponent<TrainCarCoupler>();
  SceneObject* theirs = wagonObject("W0")->findChild("Back");
  mine->onTriggerEnter(TriggerContact{theirs, nullptr, theirs->getComponent<Rigidbody>()});
  ASSERT_EQ(t->wagons.size(), 2u);
  EXPECT_EQ(panel->txtWagonNymbers->text(), "2");
  EXPECT_EQ(shown()[0].number, "2");

  // A stopper zone halts the train: the panel is rebuilt from the list as it now stands.
  t->wagons.pop_back();
  auto* stopper = engine.createObject("Stopper")->addComponent<TrainStopperBox>();
  stopper->onTriggerEnter(TriggerContact{&t->sceneObject(), nullptr, nullptr});
  EXPECT_EQ(panel->uiButtons.size(), 1u);
  EXPECT_EQ(panel->txtWagonNymbers->text(), "1");
}

TEST_F(WagonPanel, WithoutATrainOrWagonDetailsItWarnsAndCarriesOn) {
  log::Capture cap;
  panel->DrawUIIcons();
  frames(1);  // the warning waits for the end of the frame, in case the train is on its way
  EXPECT_TRUE(cap.contains(log::Level::Warning, "no train"));
  EXPECT_TRUE(panel->uiButtons.empty());
  EXPECT_EQ(panel->txtWagonNymbers->text(), "0");
  EXPECT_EQ(holder->sizeDelta(), Vec2(130, -50));

  planTrain(0);
  plannedLoco->wagons.emplace_back(planWagon("Bare", -12, false));
  TrainController_v3* t = place();
  panel->train.reset(t);
  panel->DrawUIIcons();
  ASSERT_EQ(panel->uiButtons.size(), 1u);
  EXPECT_EQ(shown()[0].picture, nullptr);
  EXPECT_TRUE(cap.contains(log::Level::Warning, "Bare"));
}

TEST_F(WagonPanel, AfterLoadingTheWeightChangesAtTheNextRecomputeAndTheTrainAcceleratesLess) {
  planTrain(1);
  TrainController_v3* t = place();
  auto* d = wagonObject("W0")->getComponent<WagonDetails>();
  frames(1);
  EXPECT_FLOAT_EQ(t->trainTotalWeight, 120);
  const float lightRate = t->accelerationRate;
  d->EnableCargo(true);
  frames(1);
  EXPECT_FLOAT_EQ(t->trainTotalWeight, 120);  // not yet: the totals wait for a recompute
  t->SetVolacityToZero();                      // as a stopper halt or a coupling does
  EXPECT_FLOAT_EQ(t->trainTotalWeight, 200);
  frames(1);
  EXPECT_NEAR(t->accelerationRate, lightRate * 120 / 200, 1e-4f);
}

// A long train needs more than one diesel: the lead locomotive and the diesel units, with the
// power and weights their templates give them, pull 50 empty box wagons on the level at full
// throttle. Prints the seconds each combination takes to 40 km/h.
TEST_F(WagonPanel, FiftyWagonsReachFortyKmhWithinTwoMinutesBehindSixDiesels) {
  const char* dir = std::getenv("TRAIN_CONTENT_DIR");
  ASSERT_NE(dir, nullptr);
  auto fieldsOf = [&](const char* file, const char* type) {
    json doc;
    std::string error;
    EXPECT_TRUE(readJsonFile(std::string(dir) + "/" + file, doc, error)) << error;
    for (auto& c : doc["objects"][0]["components"])
      if (c["type"] == type) return c["fields"];
    return json();
  };
  const json lead = fieldsOf("templates/locomotive.json", "TrainController_v3");
  const json unit = fieldsOf("templates/diesel_unit.json", "WagonDetails");
  const json box = fieldsOf("templates/box_wagon.json", "WagonDetails");
  ASSERT_TRUE(unit["isLoco"].get<bool>());
  auto secondsTo40 = [&](int units) {
    rig = std::make_unique<SceneObject>("Rig");
    planTrain(0);
    plannedLoco->trainWeight = lead["trainWeight"];
    plannedLoco->trainPower = lead["trainPower"];
    float level = 0;  // the power curve on the level (slope 0)
    for (auto& key : lead["HPT"])
      if (key[0].get<float>() == 0) level = key[1];
    plannedLoco->HPT = FloatCurve::linear(-1, level, 1, level);
    plannedLoco->maxSpeed = lead["maxSpeed"];
    for (int i = 0; i < units + 50; ++i) {
      Wagon_v3* w = planWagon("W" + std::to_string(i), -12.0f * (i + 1));
      auto* d = w->getComponent<WagonDetails>();
      const json& f = i < units ? unit : box;
      d->weight_empty = f["weight_empty"];
      d->locoPower = f.value("locoPower", 0.0f);
      plannedLoco->wagons.emplace_back(w);
    }
    TrainController_v3* t = place();
    t->Acceleration(1);
    float seconds = 0;
    while (t->Speed_KPH() < 40 && seconds < 300) frames(50), seconds += 1;
    engine.destroyImmediate(root);
    return seconds;
  };
  std::printf("seconds from standstill to 40 km/h, 50 empty box wagons on the level:\n");
  for (int units : {0, 3, 4, 5, 6}) std::printf("  lead diesel + %d units: %.0f s\n", units, secondsTo40(units));
  EXPECT_LE(secondsTo40(5), 120);
  EXPECT_GT(secondsTo40(4), 120);  // so six diesels in all are what it takes
}

// ---- loading points ----

struct Loading : WagonPanel {
  CargoFiller* filler = nullptr;
  audio::AudioSource* noise = nullptr;
  fx::ParticleEmitter* falling = nullptr;
  Loading() {
    SceneObject* point = engine.createObject("Coal chute");
    filler = point->addComponent<CargoFiller>();
    noise = point->addComponent<audio::AudioSource>();
    falling = point->addComponent<fx::ParticleEmitter>();
    falling->setMaxParticles(10000);
    filler->audioSource.reset(noise);
    filler->particle.reset(falling);
    filler->dirtClips = {clipOf(0.3), clipOf(0.5), clipOf(0.7)};
    filler->setStatusTo = WagonCargoStatus::Full;
  }
  static TriggerContact contactOf(SceneObject* wagon) { return TriggerContact{wagon->findChild("Cargo collider"), nullptr, nullptr}; }
  // `seconds` of frames with the wagon in the volume (a stay every physics step).
  void stay(SceneObject* wagon, float seconds) {
    for (int i = 0; i < static_cast<int>(seconds / 0.02f + 0.5f); ++i) {
      filler->onTriggerStay(contactOf(wagon));
      engine.frame(0.02f);
    }
  }
};

TEST_F(Loading, FillsAfterFilltimeWithNoiseAndFallingLoadAndLosesProgressOnLeaving) {
  planTrain(1);
  place();
  SceneObject* w = wagonObject("W0");
  auto* d = w->getComponent<WagonDetails>();
  stay(w, 0.9f);
  EXPECT_FALSE(d->HasCargo);
  EXPECT_TRUE(noise->isPlaying());
  EXPECT_EQ(falling->particleCount(), 3 * 45);
  filler->onTriggerLeave(contactOf(w));
  EXPECT_FALSE(filler->isFilling);
  EXPECT_EQ(filler->tim, 0);
  // Re-entry starts from 0: another 0.9 s is not enough either.
  stay(w, 0.9f);
  EXPECT_FALSE(d->HasCargo);
  stay(w, 0.2f);
  EXPECT_TRUE(d->HasCargo);
  EXPECT_TRUE(d->cargoObject->activeSelf());
  EXPECT_FALSE(noise->isPlaying());
  // Loaded: staying on changes nothing, and makes no noise.
  stay(w, 2);
  EXPECT_FALSE(noise->isPlaying());
}

TEST_F(Loading, ALoadedWagonIsUntouchedWhereLoadingAndEmptiedAtOnceWhereUnloading) {
  planTrain(1);
  place();
  SceneObject* w = wagonObject("W0");
  auto* d = w->getComponent<WagonDetails>();
  d->EnableCargo(true);
  stay(w, 0.5f);
  EXPECT_TRUE(d->HasCargo);
  EXPECT_FALSE(noise->isPlaying());
  EXPECT_EQ(falling->particleCount(), 0);

  filler->setStatusTo = WagonCargoStatus::Empty;
  filler->onTriggerStay(contactOf(w));  // within the same step
  EXPECT_FALSE(d->HasCargo);
  EXPECT_FALSE(d->cargoObject->activeSelf());
  EXPECT_FLOAT_EQ(d->Weight(), d->weight_empty);

  // A watching point does nothing; a collider without the tag, or with no details above it, is ignored.
  d->EnableCargo(true);
  filler->setStatusTo = WagonCargoStatus::NoChange;
  stay(w, 0.5f);
  EXPECT_TRUE(d->HasCargo);
  filler->setStatusTo = WagonCargoStatus::Empty;
  filler->onTriggerStay(TriggerContact{w, nullptr, nullptr});  // the body, tagged "Train"
  EXPECT_TRUE(d->HasCargo);
  SceneObject* stray = engine.createObject("Stray");
  stray->setTag("CargoCar");
  filler->onTriggerStay(TriggerContact{stray, nullptr, nullptr});
  EXPECT_EQ(filler->wagon.get(), d);
}

TEST_F(Loading, OfTwoWagonsInTheVolumeTheOneReportedLastFills) {
  planTrain(2);
  place();
  SceneObject* a = wagonObject("W0");
  SceneObject* b = wagonObject("W1");
  for (int i = 0; i < 60; ++i) {
    filler->onTriggerStay(contactOf(a));
    filler->onTriggerStay(contactOf(b));
    engine.frame(0.02f);
  }
  EXPECT_FALSE(a->getComponent<WagonDetails>()->HasCargo);
  EXPECT_TRUE(b->getComponent<WagonDetails>()->HasCargo);
  // The first one leaving is not the wagon being filled: nothing is reset.
  b->getComponent<WagonDetails>()->EnableCargo(false);
  stay(b, 0.5f);
  filler->onTriggerLeave(contactOf(a));
  EXPECT_TRUE(filler->isFilling);
  EXPECT_GT(filler->tim, 0.4f);
}

TEST_F(Loading, WithoutNoiseClipsItWarnsOnceAndFillsSilently) {
  filler->dirtClips.clear();
  planTrain(1);
  panel->train.reset(place());
  SceneObject* w = wagonObject("W0");
  log::Capture cap;
  stay(w, 1.1f);
  EXPECT_TRUE(w->getComponent<WagonDetails>()->HasCargo);
  EXPECT_FALSE(noise->isPlaying());
  EXPECT_EQ(cap.count(log::Level::Warning), 1);
  EXPECT_TRUE(cap.contains(log::Level::Warning, "Coal chute"));
}

// ---- a locomotive running as a wagon ----

TEST_F(WagonPanel, ALocomotiveWagonRunsItsSoundAndSparksFromTheLeaderOrIdlesLoose) {
  planTrain(0);
  Wagon_v3* unitPlan = planWagon("Unit", -12);
  SceneObject* u = &unitPlan->sceneObject();
  auto* engineSound = child(u, "Engine", {})->addComponent<audio::AudioSource>();
  engineSound->setClip(clipOf(5));
  engineSound->setLoop(true);
  auto* sparks = child(u, "Sparks", {})->addComponent<fx::ParticleEmitter>();
  auto* smoke = child(u, "Smoke", {})->addComponent<fx::ParticleEmitter>();
  auto* lw = u->addComponent<LocoWagon>();
  lw->wagon.reset(unitPlan);
  lw->engineSFX.reset(engineSound);
  lw->smokeParticles.reset(smoke);
  lw->brakingSparksParticles.emplace_back(sparks);
  plannedLoco->wagons.emplace_back(unitPlan);
  TrainController_v3* t = place();
  SceneObject* unit = wagonObject("Unit");
  auto* live = unit->getComponent<LocoWagon>();
  audio::AudioSource* sound = live->engineSFX.get();
  fx::ParticleEmitter* liveSparks = live->brakingSparksParticles[0].get();
  fx::ParticleEmitter* liveSmoke = live->smokeParticles.get();
  ASSERT_NE(sound, engineSound);  // the copy's own
  liveSmoke->stop();

  // Coupled: the leader's engine and throttle drive its engine sound.
  t->Acceleration(1);
  frames(100);
  EXPECT_TRUE(sound->isPlaying());
  EXPECT_GT(sound->pitch(), 0.75f);
  EXPECT_FALSE(liveSmoke->isEmitting());  // smoke is the content's, never switched here
  // Braking from speed shows the sparks.
  t->Acceleration(0);
  t->AutomaticBrakes(false);
  t->Brake(1);
  frames(1);
  EXPECT_TRUE(liveSparks->isEmitting());
  t->enginesOn = false;
  frames(1);
  EXPECT_FALSE(sound->isPlaying());

  // Loose: idling with its own engine on, no sparks.
  t->DecoupleWagon(0);
  frames(1);
  EXPECT_TRUE(sound->isPlaying());
  EXPECT_FALSE(liveSparks->isEmitting());
  frames(300);
  EXPECT_NEAR(sound->pitch(), live->idleEnginePitch, 0.02f);
}

}  // namespace
