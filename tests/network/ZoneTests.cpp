// Track zones: the panel's speed limit, buffer stops, and the zones that act on a locomotive.
#include <gtest/gtest.h>

#include "FakeLocomotive.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/ui/Ui.h"
#include "track/BellZone.h"
#include "track/CustomEventZone.h"
#include "track/DemoUI_v3.h"
#include "track/HonkZone_v3.h"
#include "track/ReverseDirectionZone.h"
#include "track/SpeedChangeZone_v3.h"
#include "track/SpeedLimitBox.h"
#include "track/TrainStopperBox.h"
#include "train/TrainController_v3.h"
#include "train/Wagon_v3.h"

using namespace platform;
using namespace Varnock::RailroadSystem;
using nettest::contactWith;
using nettest::FakeLocomotive;
using platform::physics::Rigidbody;

namespace {

// Members are built in the order they are declared, and the panel and widgets are created through
// the engine in their initialisers, so the engine has to stay first.
struct Zones : ::testing::Test {
  Engine engine;
  physics::PhysicsSystem physicsSystem;
  DemoUI_v3* panel = engine.createObject("Panel")->addComponent<DemoUI_v3>();
  ui::Slider* throttle = slider("Throttle", 0, 8, 0);
  ui::Slider* reverser = slider("Reverser", -1, 1, 1);
  ui::Slider* maxSpeed = slider("Max speed", 0, 150, 70);
  ui::Text* limitLabel = engine.createObject("Limit")->addComponent<ui::Text>();
  log::Capture logged;

  // Wires the widgets to the panel by hand. The limit starts at 80 so that a test can tell an
  // untouched panel from one that a zone has changed.
  Zones() {
    engine.addSystem(&physicsSystem);
    panel->accelerationSlider.reset(throttle);
    panel->directionSlider.reset(reverser);
    panel->maxSpeedSlider.reset(maxSpeed);
    panel->txtSpeedLimit.reset(limitLabel);
    panel->speedLimit = 80;
  }
  // physicsSystem is declared after the engine and so destroyed before it; removing it here keeps
  // the engine from holding a pointer to a dead system.
  ~Zones() override { engine.removeSystem(&physicsSystem); }
  ui::Slider* slider(const char* name, float lo, float hi, float v) {
    auto* s = engine.createObject(name)->addComponent<ui::Slider>();
    // The range goes in before the value, so that a value such as 70 is set against 0 to 150 and
    // not against the range of a new slider.
    s->setMinValue(lo);
    s->setMaxValue(hi);
    s->setValue(v);
    return s;
  }

  SceneObject* tagged(const std::string& name, const std::string& tag, SceneObject* parent = nullptr) {
    SceneObject* o = engine.createObject(name, parent);
    o->setTag(tag);
    return o;
  }
  FakeLocomotive* fake(const std::string& tag = "Locomotive") {
    return tagged("Fake", tag)->addComponent<FakeLocomotive>();
  }
  // Zones get no collider, since the tests hand contacts to them directly.
  template <class Z> Z* zone() { return engine.createObject("Zone")->addComponent<Z>(); }
};

// The box carries two numbers: speedLimit (30) goes to the panel and its label, while realLimit
// (50) becomes the upper end of the max speed slider. The tagged car has no locomotive and changes
// neither.
TEST_F(Zones, SpeedLimitReachesThePanelOnlyFromTheLocomotive) {
  auto* box = zone<SpeedLimitBox>();
  box->speedLimit = 30;
  box->realLimit = 50;
  box->onTriggerEnter(contactWith(tagged("Car", "Train")));
  EXPECT_EQ(panel->speedLimit, 80);
  FakeLocomotive* loco = fake();
  loco->maxSpeed = 80;
  box->onTriggerEnter(contactWith(&loco->sceneObject()));
  EXPECT_EQ(panel->speedLimit, 30);
  EXPECT_EQ(limitLabel->text(), "30");
  EXPECT_FLOAT_EQ(maxSpeed->maxValue(), 50.0f);
  EXPECT_FLOAT_EQ(loco->maxSpeed, 80.0f);  // the box brakes nothing
}

TEST_F(Zones, SpeedLimitWithoutAPanelWarns) {
  // Only the shared reference is dropped; the panel object itself is still in the engine.
  DemoUI_v3::instance.reset();
  zone<SpeedLimitBox>()->onTriggerEnter(contactWith(&fake()->sceneObject()));
  EXPECT_EQ(logged.count(log::Level::Warning), 1);
}

// A real locomotive with one wagon, both rolling forward at 8, so that a halt shows on each body
// separately.
struct StopperBox : Zones {
  TrainController_v3* loco = nullptr;
  Wagon_v3* wagon = nullptr;
  SceneObject* wagonBody = nullptr;
  TrainStopperBox* box = nullptr;

  void SetUp() override {
    SceneObject* l = tagged("Loco", "Train");
    l->addComponent<Rigidbody>()->setVelocity({0, 0, 8});
    loco = l->addComponent<TrainController_v3>();
    loco->acceleration = 0.5f;
    SceneObject* w = tagged("Wagon", "Train");
    w->addComponent<Rigidbody>()->setVelocity({0, 0, 8});
    wagon = w->addComponent<Wagon_v3>();
    // The link is needed both ways: from the wagon to find the locomotive when the wagon enters
    // the box, and from the locomotive's list to stop the wagons with it.
    wagon->Locomotive(loco);
    loco->wagons.emplace_back(wagon);
    // Contacts with this object carry no Wagon_v3 of their own, so the box has to find it on the
    // parent.
    wagonBody = tagged("Body", "Train", w);  // the wagon's collider sits on a child object
    box = zone<TrainStopperBox>();
    panel->SetupTrain(loco);
    // Throttle 4 of 8 with the reverser at 1 agrees with the acceleration of 0.5 set above.
    throttle->setValue(4);  // driving forward
    panel->onFrame();
  }
  // Undoes a halt so that a second one can be seen. The panel's forbidden direction and the
  // wagon's velocity are left as they are.
  void restart() {
    loco->acceleration = 0.5f;
    loco->brake = 0;
    loco->getComponent<Rigidbody>()->setVelocity({0, 0, 8});
  }
};

// Entering forbids the reverser's direction, cuts the power, applies the brake and zeroes both
// velocities.
TEST_F(StopperBox, LocomotiveIsHaltedAndItsDirectionForbiddenUntilItLeaves) {
  box->onTriggerEnter(contactWith(&loco->sceneObject()));
  EXPECT_TRUE(logged.contains(log::Level::Message, "Stopping Train Loco"));
  EXPECT_EQ(panel->disalloedDirection, 1);
  EXPECT_FLOAT_EQ(loco->acceleration, 0.0f);
  EXPECT_FLOAT_EQ(loco->brake, 1.0f);
  EXPECT_EQ(loco->getComponent<Rigidbody>()->velocity(), Vec3(0.0f));
  EXPECT_EQ(wagon->getComponent<Rigidbody>()->velocity(), Vec3(0.0f));
  EXPECT_EQ(box->enteredTrain.get(), &loco->sceneObject());
  // The box remembers the locomotive, so the wagon's leaving does not lift the ban.
  box->onTriggerLeave(contactWith(wagonBody));
  EXPECT_EQ(panel->disalloedDirection, 1);
  box->onTriggerLeave(contactWith(&loco->sceneObject()));
  EXPECT_EQ(panel->disalloedDirection, 0);
}

// Full throttle would give 1 forward, which is the forbidden sign, so the panel passes 0. In
// reverse the same throttle gives -1 and goes through, and after leaving, 1 is allowed again.
TEST_F(StopperBox, ThrottleIsDeadForwardButBacksTheTrainOutThenWorksAgain) {
  box->onTriggerEnter(contactWith(&loco->sceneObject()));
  throttle->setValue(8);
  panel->onFrame();
  EXPECT_FLOAT_EQ(loco->acceleration, 0.0f);  // reverser still forward
  reverser->setValue(-1);
  panel->onFrame();
  EXPECT_FLOAT_EQ(loco->acceleration, -1.0f);
  box->onTriggerLeave(contactWith(&loco->sceneObject()));
  reverser->setValue(1);
  panel->onFrame();
  EXPECT_FLOAT_EQ(loco->acceleration, 1.0f);
}

// The box holds a single entered object and each tagged entry overwrites it, so the wagon body
// replaces the locomotive.
TEST_F(StopperBox, LastTaggedObjectInIsTheOneThatFreesTheDirection) {
  box->onTriggerEnter(contactWith(&loco->sceneObject()));
  // Without this the train would still be standing from the first entry, and the checks below
  // would pass even if the wagon halted nothing.
  restart();
  box->onTriggerEnter(contactWith(wagonBody));
  // The log names the object that has the wagon component, not the child body that made the
  // contact.
  EXPECT_TRUE(logged.contains(log::Level::Message, "Stopping Train Wagon"));
  EXPECT_EQ(box->enteredTrain.get(), wagonBody);
  EXPECT_FLOAT_EQ(loco->acceleration, 0.0f);  // the wagon halts the whole train
  EXPECT_EQ(loco->getComponent<Rigidbody>()->velocity(), Vec3(0.0f));
  box->onTriggerLeave(contactWith(&loco->sceneObject()));
  EXPECT_EQ(panel->disalloedDirection, 1);
  box->onTriggerLeave(contactWith(wagonBody));
  EXPECT_EQ(panel->disalloedDirection, 0);
}

// The bodies still move forward at 8, so the -1 shows that the forbidden direction is taken from
// the reverser and not from the motion.
TEST_F(StopperBox, BackingInForbidsReverse) {
  reverser->setValue(-1);
  box->onTriggerEnter(contactWith(wagonBody));
  EXPECT_EQ(panel->disalloedDirection, -1);
}

TEST_F(StopperBox, UntaggedAndUnknownObjects) {
  // An object without an accepted tag is not even remembered.
  box->onTriggerEnter(contactWith(tagged("Sign", "Untagged")));
  EXPECT_EQ(box->enteredTrain.get(), nullptr);
  // Tagged but neither locomotive nor wagon: remembered, nothing else.
  SceneObject* crate = tagged("Crate", "Train");
  box->onTriggerEnter(contactWith(crate));
  EXPECT_EQ(box->enteredTrain.get(), crate);
  EXPECT_EQ(panel->disalloedDirection, 0);
  EXPECT_FLOAT_EQ(loco->acceleration, 0.5f);
  // A loose wagon only has the direction forbidden.
  wagon->Locomotive(nullptr);
  // The wagon is still in the locomotive's list, but with its own link cut the box has no train to
  // halt, so the acceleration stays at 0.5.
  box->onTriggerEnter(contactWith(wagonBody));
  EXPECT_EQ(panel->disalloedDirection, 1);
  EXPECT_FLOAT_EQ(loco->acceleration, 0.5f);
}

TEST_F(Zones, LocomotiveZonesActOnTheLocomotive) {
  FakeLocomotive* loco = fake("Untagged");  // these zones do not look at tags
  SceneObject* o = &loco->sceneObject();

  auto* speed = zone<SpeedChangeZone_v3>();
  // The setter stores the magnitude, so -40 reads back as 40.
  speed->TargetSpeed(-40);
  EXPECT_FLOAT_EQ(speed->TargetSpeed(), 40.0f);
  speed->onTriggerEnter(contactWith(o));
  EXPECT_FLOAT_EQ(loco->maxSpeed, 40.0f);

  zone<HonkZone_v3>()->onTriggerEnter(contactWith(o));
  EXPECT_EQ(loco->honks, 1);

  auto* events = zone<CustomEventZone>();
  int fired = 0;
  // The counter is captured by reference, which is fine because it outlives every call made in
  // this test.
  events->CustomEvents().addListener([&] { ++fired; });
  events->onTriggerEnter(contactWith(o));
  EXPECT_EQ(fired, 1);

  // Nothing happens for an object without a locomotive.
  SceneObject* car = tagged("Car", "Locomotive");
  // A new target of 10 makes a wrong reaction visible: if the car's entry reached the locomotive,
  // its maxSpeed would no longer be 40. The car's tag alone does not make it one.
  speed->TargetSpeed(10);
  speed->onTriggerEnter(contactWith(car));
  events->onTriggerEnter(contactWith(car));
  EXPECT_FLOAT_EQ(loco->maxSpeed, 40.0f);
  EXPECT_EQ(fired, 1);
}

// The zone can only toggle, so it must compare first: a bell that is already on would be turned
// off by an Activate zone. Counting toggles also catches a double one, which would end in the
// right state.
TEST_F(Zones, BellZoneLeavesABellInTheWantedStateAlone) {
  struct Case { ZoneTriggerType type; bool before, after; int toggles; };
  for (Case c : {Case{ZoneTriggerType::Activate, false, true, 1}, Case{ZoneTriggerType::Activate, true, true, 0},
                 Case{ZoneTriggerType::Deactivate, true, false, 1}, Case{ZoneTriggerType::Deactivate, false, false, 0}}) {
    FakeLocomotive* loco = fake();
    loco->bell = c.before;
    auto* z = zone<BellZone>();
    z->TriggerType(c.type);
    z->onTriggerEnter(contactWith(&loco->sceneObject()));
    EXPECT_EQ(loco->bell, c.after);
    EXPECT_EQ(loco->bellToggles, c.toggles);
  }
}

// Direction is judged by the sign of the acceleration. Always negates it, 0.5 to -0.5 and back;
// the other two modes negate only their own sign. Zero counts as neither forward nor backwards and
// stays zero.
TEST_F(Zones, ReverseZoneByMode) {
  struct Case { ReverseDirectionMode mode; float before, after; };
  using M = ReverseDirectionMode;
  for (Case c : {Case{M::Always, 0.5f, -0.5f}, Case{M::Always, -0.3f, 0.3f}, Case{M::OnlyIfMovingForward, -0.5f, -0.5f},
                 Case{M::OnlyIfMovingForward, 0.5f, -0.5f}, Case{M::OnlyIfMovingForward, 0.0f, 0.0f},
                 Case{M::OnlyIfMovingBackwards, -0.5f, 0.5f}, Case{M::OnlyIfMovingBackwards, 0.5f, 0.5f},
                 Case{M::OnlyIfMovingBackwards, 0.0f, 0.0f}}) {
    FakeLocomotive* loco = fake();
    loco->acceleration = c.before;
    auto* z = zone<ReverseDirectionZone>();
    z->SetReverseDirectionMode(c.mode);
    z->onTriggerEnter(contactWith(&loco->sceneObject()));
    // The message gives mode and starting value, since a bare failure in the loop would not tell
    // which case it was.
    EXPECT_FLOAT_EQ(loco->acceleration, c.after) << int(c.mode) << " " << c.before;
  }
}

}  // namespace
