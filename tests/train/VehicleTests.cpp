// The locomotive, its wagons and couplers on the physics library's bodies, in a world without gravity.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "game/RBStopper.h"
#include "game/DescriptionUIText.h"
#include "game/TaskManager.h"
#include "game/UIWagonManager.h"
#include "game/WagonDetails.h"
#include "platform/audio/AudioSystem.h"
#include "platform/physics/PhysicsSystem.h"
#include "train/TrainCarCoupler.h"
#include "train/TrainController_v3.h"
#include "train/Wagon_v3.h"
#include "track/Route.h"
#include "world/Spline.h"

using namespace platform;
using namespace Varnock::RailroadSystem;
using platform::physics::HingeJoint;
using platform::physics::Rigidbody;

namespace {

// Stands in for a lamp: lights are toggled through their enabled flag.
class LampStub : public Component {
 public:
  // Nothing to describe, since the light tests read only the enabled flag that comes from
  // Component.
  static void describe(TypeBuilder<LampStub>&) {}
};
PLATFORM_REGISTER(LampStub);

// Builds vehicles out of the scene, then copies them in, so creation sees every field set.
struct Yard {
  // The rig stays with the yard and is never run itself. loco() and wagon() return pointers into
  // it, which are good for setting fields before place(); afterwards a test has to look up the
  // live copies by name.
  std::unique_ptr<SceneObject> rig = std::make_unique<SceneObject>("Rig");
  Engine& engine;
  explicit Yard(Engine& e) : engine(e) {}

  SceneObject* child(SceneObject* parent, const std::string& name, Vec3 local) {
    SceneObject* o = engine.createObject(name, parent);
    o->transform().setLocalPosition(local);
    return o;
  }
  // Each coupler has a Rigidbody of its own, returned so that a vehicle's joint fields can refer
  // to it. These bodies are counted in the "RBs" figures that the stop messages report.
  Rigidbody* coupler(SceneObject* vehicle, const std::string& name, float z, CarCouplerType type) {
    SceneObject* o = child(vehicle, name, {0, 0, z});
    o->setTag("Train");
    o->addComponent<TrainCarCoupler>()->couplerType = type;
    return o->addComponent<Rigidbody>();
  }
  // The numbers are chosen for easy sums: 3000 / 100 / 10 gives an acceleration rate of 3, and the
  // curve falls in a straight line, so a height of 0.24 between the bogies gives 0.76. The
  // couplers sit at 6 and −5.5, unequal so that a mix-up of the two ends shows in the distances.
  TrainController_v3* loco(const std::string& name = "Loco") {
    SceneObject* o = child(rig.get(), name, {0, 0, 0});
    o->setTag("Train");
    // Held at its height, as rails would: nothing here takes the downforce that presses it onto them.
    o->addComponent<Rigidbody>()->constraints = physics::kFreezePositionY;
    auto* t = o->addComponent<TrainController_v3>();
    t->frontJoint.reset(coupler(o, "Front", 6, CarCouplerType::FrontCoupler));
    t->backJoint.reset(coupler(o, "Back", -5.5f, CarCouplerType::BackCoupler));
    t->bogie_front.reset(&child(o, "BogieFront", {0, 0, 4})->transform());
    t->bogie_back.reset(&child(o, "BogieBack", {0, 0, -4})->transform());
    t->trainWeight = 100;
    t->trainPower = 3000;
    t->HPT = FloatCurve::linear(0, 1, 0.5f, 0.5f);
    t->enginesOn = true;
    return t;
  }
  // With couplers at 5 and −5 a wagon takes up 10 units of train. The default z of −20 leaves its
  // front coupler at −15, clear of the locomotive's rear one at −5.5, so it starts loose.
  Wagon_v3* wagon(const std::string& name, float z = -20) {
    SceneObject* o = child(rig.get(), name, {0, 0, z});
    o->setTag("Train");
    o->addComponent<Rigidbody>();
    o->addComponent<RBStopper>();
    o->addComponent<HingeJoint>();
    o->addComponent<WagonDetails>();
    auto* w = o->addComponent<Wagon_v3>();
    w->frontJoint.reset(coupler(o, "Front", 5, CarCouplerType::FrontCoupler));
    w->backJoint.reset(coupler(o, "Back", -5, CarCouplerType::BackCoupler));
    // The hinge is connected to this body once the wagon has been decoupled, in place of the car
    // ahead.
    w->jointAnchor.reset(child(o, "Anchor", {0, 0, 5})->addComponent<Rigidbody>());
    w->sensors.leftSensor.reset(child(o, "Left", {-1, 0, 0})->addComponent<RailSensor>());
    w->sensors.rightSensor.reset(child(o, "Right", {1, 0, 0})->addComponent<RailSensor>());
    return w;
  }
  // Copies the rig into the scene; the returned root holds the live vehicles by name.
  SceneObject* place() { return engine.instantiate(*rig); }
};

struct Vehicles : ::testing::Test {
  Engine engine;
  // No ground under these vehicles: the world has no gravity, so they run on the level.
  physics::PhysicsSystem world{physics::Settings{.gravity = {0, 0, 0}}};
  audio::AudioSystem audio{audio::AudioSystem::Output::Silent};
  Vehicles() {
    engine.addSystem(&world);
    engine.addSystem(&audio);
    log::setEcho(false);
  }
  ~Vehicles() override {
    // Both systems are declared after the engine and are destroyed before it, so they have to
    // leave it first.
    engine.removeSystem(&audio);
    engine.removeSystem(&world);
    log::setEcho(true);
  }
  // Fifty steps make one second, which is why the tests write their times as 50 * seconds.
  void steps(int n) {
    for (int i = 0; i < n; ++i) engine.frame(0.02f);
  }
  // The name must exist below root and carry a T: a missing child is dereferenced here, and a
  // missing component comes back as null.
  template <class T> T* live(SceneObject* root, const std::string& name) {
    return root->findChild(name)->getComponent<T>();
  }
  static Rigidbody* body(Component* c) { return c->getComponent<Rigidbody>(); }
  // The end is "Front" or "Back", the names the yard gives its couplers.
  static TrainCarCoupler* couplerOf(Component* vehicle, const std::string& end) {
    return vehicle->sceneObject().findChild(end)->getComponent<TrainCarCoupler>();
  }
  // A mission under way, its failure panel hidden until a coupling fails it.
  TaskManager* missionWithFailurePanel() {
    auto* tasks = engine.createObject("Tasks")->addComponent<TaskManager>();
    SceneObject* failure = engine.createObject("Failure panel");
    failure->setActive(false);
    tasks->ui_FailurePanel.reset(failure);
    tasks->txt_FailureMSG.reset(engine.createObject("Failure text")->addComponent<DescriptionUIText>());
    return tasks;
  }
  // Hands the contact to the coupler directly, so a test decides when and between which ends it
  // happens, wherever the vehicles stand. With enter false it is a contact that continues from an
  // earlier step, as needed for recoupling without separating first.
  static void touch(TrainCarCoupler* mine, TrainCarCoupler* theirs, bool enter = true) {
    TriggerContact c{&theirs->sceneObject(), nullptr, theirs->getComponent<Rigidbody>()};
    if (enter)
      mine->onTriggerEnter(c);
    else
      mine->onTriggerStay(c);
  }
};

TEST_F(Vehicles, AloneItAcceleratesToItsCeilingCoastsAndBrakesToRest) {
  Yard y(engine);
  y.loco();
  SceneObject* root = y.place();
  auto* t = live<TrainController_v3>(root, "Loco");
  ILocomotive& loco = *t;
  steps(1);
  // Worked step: power 3000 over weight 100, curve 1 on the level.
  EXPECT_FLOAT_EQ(t->accelerationRate, 3);
  EXPECT_FLOAT_EQ(t->maxSpeed, 70);
  // With no wagons the rate is not divided, so both figures agree.
  EXPECT_FLOAT_EQ(t->PhysicalAccelerationRate(), 3);

  loco.Acceleration(1);
  steps(1);
  EXPECT_NEAR(t->_currentSpeed, 0.06f, 1e-5f);  // 3 m/s² for one step
  EXPECT_FLOAT_EQ(loco.Brake(), 0);             // automatic brakes follow the throttle
  // 70 km/h is 19.44 m/s, reached at 3 m/s² after about 6.5 s or 324 steps; 500 leave time to
  // settle on the ceiling.
  steps(500);
  const float ceiling = 70 / 3.6f;
  EXPECT_NEAR(loco.Speed_MPS(), ceiling, 1e-3f);
  const float measured = glm::length(body(t)->velocity());
  EXPECT_NEAR(loco.Speed_MPS(), measured, 1e-4f);
  EXPECT_NEAR(loco.Speed_KPH(), measured * 3.6f, 1e-3f);
  EXPECT_NEAR(loco.Speed_MPH(), measured * 2.23694f, 1e-3f);
  // About 63 m go by while it speeds up and a further 69 m at the ceiling, so 100 is passed with
  // room to spare.
  EXPECT_GT(t->transform().position().z, 100);

  // Coasting: no throttle, no brake, slows at the coasting rate (3 km/h per second).
  loco.AutomaticBrakes(false);
  loco.Acceleration(0);
  loco.Brake(0);
  steps(51);
  EXPECT_NEAR(loco.Speed_KPH(), 70 - 3, 0.1f);
  // Braking at 5 km/h per second comes to rest and stays there.
  loco.Brake(1);
  // From 67 km/h at 5 km/h per second rest comes after 13.4 s, just inside these 14.
  steps(50 * 14);
  // Compared exactly, as a braked train must end at zero and not creep or swing past it into
  // reverse.
  EXPECT_EQ(t->_currentSpeed, 0);
  EXPECT_EQ(body(t)->velocity(), Vec3(0.0f));
  EXPECT_EQ(loco.Speed_MPS(), 0);
}

TEST_F(Vehicles, AnUpGradeLowersCeilingAndAccelerationAsThePowerCurveSays) {
  // What counts as up depends on the way it drives, so both directions of throttle must meet the
  // same loss of power.
  for (float throttle : {1.0f, -1.0f}) {
    Yard y(engine);
    y.loco();
    SceneObject* root = y.place();
    auto* t = live<TrainController_v3>(root, "Loco");
    // 3 % up the way it drives: nose up forwards, tail up backwards.
    const float pitch = std::atan(0.03f) * math::kRad2Deg;
    t->transform().setEulerAngles({throttle > 0 ? -pitch : pitch, 0, 0});
    t->Acceleration(throttle);
    steps(1);
    // The bogies are 8 apart along the slope, so d is about 0.24, h about 0.76, the rate 2.28 and
    // the ceiling 53.2 km/h.
    const float d = 8 * std::sin(std::atan(0.03f));
    const float h = t->HPT.evaluate(d);
    EXPECT_LT(h, 1);
    EXPECT_NEAR(t->trainSlope, 4 * d, 1e-4f);
    EXPECT_NEAR(t->accelerationRate, 3 * h, 1e-4f);
    EXPECT_NEAR(t->maxSpeed, 70 * h, 1e-3f);
    // The ceiling falls to the new maximum at the braking rate.
    steps(50 * 10);
    // Falling from 70 to 53.2 at 5 km/h per second takes about 3.4 s, and reaching 53.2 at 2.28
    // m/s² about 6.5 s, so ten seconds are enough for both.
    EXPECT_NEAR(t->_currentMaxSpeed, 70 * h, 1e-3f);
    EXPECT_NEAR(t->Speed_KPH(), 70 * h, 0.05f);
    // Clears this pass's vehicles away so that the next direction starts with its own locomotive
    // alone.
    engine.destroyImmediate(root);
  }
}

TEST_F(Vehicles, StoppingDeadZeroesEveryBodyAndTheControls) {
  Yard y(engine);
  y.loco();
  SceneObject* panelObject = engine.createObject("Panel");
  auto* panel = panelObject->addComponent<UIWagonManager>();
  SceneObject* root = y.place();
  auto* t = live<TrainController_v3>(root, "Loco");
  t->Acceleration(1);
  steps(100);
  ASSERT_GT(t->Speed_KPH(), 5);
  // The panel may have drawn already during creation or the run, so only the difference made by
  // the stop is checked.
  const int before = panel->drawUIIconsCalls;
  log::Capture cap;
  t->SetVolacityToZero();
  // Three bodies: the locomotive's own and one for each coupler.
  EXPECT_TRUE(cap.contains(log::Level::Message, "SETTING VELOCITY TO 0 | RBs : 3"));
  EXPECT_EQ(panel->drawUIIconsCalls, before + 1);
  EXPECT_EQ(body(t)->velocity(), Vec3(0.0f));
  EXPECT_EQ(t->Acceleration(), 0);
  EXPECT_EQ(t->Brake(), 1);
  EXPECT_EQ(t->_currentSpeed, 0);
  EXPECT_EQ(t->_targetSpeed, 0);
  // If a target speed or throttle had survived the stop, these steps would set the train moving
  // again.
  steps(10);
  EXPECT_EQ(t->Speed_MPS(), 0);
}

TEST_F(Vehicles, ControlsPropertiesAndCouplerSpan) {
  Yard y(engine);
  y.loco();
  SceneObject* root = y.place();
  auto* t = live<TrainController_v3>(root, "Loco");
  // The sign is dropped and the size is capped by the limit of the unit in force: −200 becomes 150
  // in km/h and, after the switch, 65 in mph.
  t->MaxSpeed(-200);
  EXPECT_EQ(t->MaxSpeed(), 150);
  t->SpeedUnit(SpeedUnits::mph);
  t->MaxSpeed(-200);
  EXPECT_EQ(t->MaxSpeed(), 65);
  // 40 lies under the mph limit, so only its sign changes.
  EXPECT_EQ(t->EnforceSpeedLimit(-40), 40);
  t->AccelerationRate(-4);
  EXPECT_EQ(t->AccelerationRate(), 4);
  // From the front coupler at 6 to the back one at −5.5.
  EXPECT_FLOAT_EQ(t->CouplersDistance(), 11.5f);

  // Emergency brake overrides whatever throttle the panel writes; automatic brakes follow it.
  t->SpeedUnit(SpeedUnits::kph);
  t->ToggleEmergencyBrakes();
  t->Acceleration(1);
  // The override is applied during a step, so the throttle of 1 written above has to be followed
  // by one before it reads 0.
  steps(1);
  EXPECT_EQ(t->Acceleration(), 0);
  EXPECT_EQ(t->Brake(), 1);
  t->ToggleEmergencyBrakes();
  // With automatic brakes the brake is 1 − |throttle|: 0.25 leaves 0.75, and full throttle leaves
  // none in either direction.
  for (auto [throttle, brake] : {std::pair{1.0f, 0.0f}, {-1.0f, 0.0f}, {0.0f, 1.0f}, {0.25f, 0.75f}}) {
    t->Acceleration(throttle);
    steps(1);
    EXPECT_FLOAT_EQ(t->Brake(), brake) << throttle;
  }
  t->ToggleEngine();  // off: the brake is held at 1
  t->Acceleration(1);
  steps(1);
  EXPECT_EQ(t->Brake(), 1);

  log::Capture cap;
  // A missing coupler gives a distance of 0 and an error in the log, so callers get a usable
  // number.
  t->frontJoint.reset();
  EXPECT_EQ(t->CouplersDistance(), 0);
  EXPECT_TRUE(cap.contains(log::Level::Error,
                           "Couplers not set on LOCO. Please manually set the couplers references and try again"));
}

TEST_F(Vehicles, ALooseWagonCouplesOnContactAndTheTrainStops) {
  Yard y(engine);
  y.loco();
  y.wagon("W");
  auto* tasks = missionWithFailurePanel();
  SceneObject* failure = tasks->ui_FailurePanel.get();
  SceneObject* root = y.place();
  auto* t = live<TrainController_v3>(root, "Loco");
  auto* w = live<Wagon_v3>(root, "W");
  EXPECT_FALSE(w->IsConected());
  // A wagon that is in the scene but not coupled adds nothing to the train's weight.
  EXPECT_FLOAT_EQ(t->trainTotalWeight, 100);

  t->Acceleration(0.5f);
  steps(20);
  // Written after the steps and directly before the contact, so no step can replace it with the
  // measured speed before the coupling reads it.
  t->_speed_KPH = 15;  // at exactly 15 km/h the mission is not failed
  log::Capture cap;
  touch(couplerOf(w, "Front"), couplerOf(t, "Back"));
  EXPECT_TRUE(w->IsConected());
  EXPECT_EQ(w->Locomotive(), t);
  // Front meets back, so the wagon faces the same way as the locomotive and its drive needs no
  // change of sign.
  EXPECT_FALSE(w->ReverseAcceleration());
  EXPECT_EQ(w->CarJoint()->getConnectedBody(), t->backJoint.get());
  ASSERT_EQ(t->wagons.size(), 1u);
  EXPECT_FALSE(failure->activeSelf());
  EXPECT_EQ(t->Acceleration(), 0);
  EXPECT_EQ(t->Brake(), 1);
  EXPECT_EQ(t->_currentSpeed, 0);
  EXPECT_EQ(w->_currentSpeed, 0);
  // 100 for the locomotive and 20 for the empty wagon.
  EXPECT_FLOAT_EQ(t->trainTotalWeight, 120);
  // Four bodies: the wagon's own, its two couplers and the joint anchor. Only the first of them is
  // released again in the next message, since the RBStopper sits on the wagon itself.
  EXPECT_TRUE(cap.contains(log::Level::Message, "SETTING WAGON VELOCITY TO 0 | RBs : 4"));
  EXPECT_TRUE(cap.contains(log::Level::Message, "RESUMING WAGON PHYSICS TO 0 | RBs : 1"));
  EXPECT_EQ(body(w)->constraints, 0);
  // The wagon's cargo weighs in at the next stop.
  w->getComponent<WagonDetails>()->EnableCargo(true);
  // The stop is what weighs the train again: 100 + 20 + 80 of cargo = 200.
  t->SetVolacityToZero();
  EXPECT_FLOAT_EQ(t->trainTotalWeight, 200);
}

TEST_F(Vehicles, CouplingAboveFifteenKphFailsTheMission) {
  Yard y(engine);
  y.loco();
  y.wagon("W");
  auto* tasks = missionWithFailurePanel();
  SceneObject* failure = tasks->ui_FailurePanel.get();
  SceneObject* root = y.place();
  auto* t = live<TrainController_v3>(root, "Loco");
  auto* w = live<Wagon_v3>(root, "W");
  // The limit is exclusive: 15 still passes, as the test before shows, and the smallest step above
  // it fails the mission.
  t->_speed_KPH = 15.01f;
  touch(couplerOf(w, "Front"), couplerOf(t, "Back"));
  EXPECT_TRUE(failure->activeSelf());
  EXPECT_EQ(tasks->txt_FailureMSG->fullText, "Coupling Too Fast");
  EXPECT_TRUE(w->IsConected());  // the coupling itself completes
  // A failed mission does not cut the coupling short, so the train is still stopped with its brake
  // on.
  EXPECT_EQ(t->Brake(), 1);
}

TEST_F(Vehicles, AWagonCoupledBackwardsStillMovesWithTheTrain) {
  Yard y(engine);
  y.loco();
  y.wagon("W1");
  y.wagon("W2", -40);
  y.wagon("W3", -60);
  SceneObject* root = y.place();
  auto* t = live<TrainController_v3>(root, "Loco");
  auto* w1 = live<Wagon_v3>(root, "W1");
  auto* w2 = live<Wagon_v3>(root, "W2");
  auto* w3 = live<Wagon_v3>(root, "W3");
  // Half a turn about the vertical brings the back coupler to the locomotive's side, matching the
  // contact delivered next.
  w1->transform().setEulerAngles({0, 180, 0});  // facing the other way
  touch(couplerOf(w1, "Back"), couplerOf(t, "Back"));
  EXPECT_TRUE(w1->ReverseAcceleration());
  touch(couplerOf(w2, "Front"), couplerOf(w1, "Front"));  // facing forwards again behind it
  // Two couplers of the same kind meeting means this wagon faces against the car ahead. W1 is
  // already reversed, so W2 is forwards again; the flag is relative to the locomotive, not to the
  // neighbour.
  EXPECT_FALSE(w2->ReverseAcceleration());
  w3->transform().setEulerAngles({0, 180, 0});
  touch(couplerOf(w3, "Back"), couplerOf(w2, "Back"));
  EXPECT_TRUE(w3->ReverseAcceleration());
  // Two loose wagons never couple.
  auto* loose = live<Wagon_v3>(root, "W3");
  EXPECT_EQ(t->wagons.size(), 3u);
  (void)loose;

  t->Acceleration(1);
  steps(200);
  const Vec3 v = body(t)->velocity();
  ASSERT_GT(v.z, 1);
  // W1 and W3 drive backwards in their own frame, so velocities are compared in world space, where
  // all three must follow the locomotive.
  for (Wagon_v3* w : {w1, w2, w3}) {
    const Vec3 wv = body(w)->velocity();
    EXPECT_GT(glm::dot(wv, v), 0) << w->name();
    EXPECT_NEAR(glm::length(wv), glm::length(v), 0.05f) << w->name();
  }
}

TEST_F(Vehicles, LooseWagonsDoNotCoupleToEachOther) {
  Yard y(engine);
  y.wagon("A");
  y.wagon("B", -40);
  SceneObject* root = y.place();
  auto* a = live<Wagon_v3>(root, "A");
  auto* b = live<Wagon_v3>(root, "B");
  touch(couplerOf(b, "Front"), couplerOf(a, "Back"));
  EXPECT_FALSE(b->IsConected());
  // No coupling took place, so the hinge was left as created, without a connected body.
  EXPECT_EQ(b->CarJoint()->getConnectedBody(), nullptr);
}

TEST_F(Vehicles, ADecoupledWagonIsFrozenAndRecouplesOnlyAfterItsTimeout) {
  // A negative timeout counts by its size, so −3 has to behave as 3 s.
  for (float timeout : {1.0f, -3.0f}) {
    Yard y(engine);
    y.loco();
    Wagon_v3* plan = y.wagon("W");
    // Set on the plan, before place() makes the copy, so that the live wagon is created with it.
    plan->recouplingTimeout = timeout;
    SceneObject* root = y.place();
    auto* t = live<TrainController_v3>(root, "Loco");
    auto* w = live<Wagon_v3>(root, "W");
    touch(couplerOf(w, "Front"), couplerOf(t, "Back"));
    ASSERT_TRUE(w->IsConected());

    log::Capture cap;
    t->DecoupleFirstWagon();
    EXPECT_TRUE(t->wagons.empty());
    EXPECT_FALSE(w->IsConected());
    EXPECT_EQ(w->coupling, WagonCoupling::Disabled);
    EXPECT_EQ(body(w)->constraints, RBStopper::FreezeAll);
    EXPECT_TRUE(cap.contains(log::Level::Message, "STOPPING WAGON PHYSICS TO 0 | RBs : 1"));
    // The hinge now holds the wagon to its own anchor and no longer ties it to the locomotive.
    EXPECT_EQ(w->CarJoint()->getConnectedBody(), w->jointAnchor.get());
    // The wagon's 20 has gone from the total as soon as the call returns.
    EXPECT_FLOAT_EQ(t->trainTotalWeight, 100);

    // Still touching: nothing happens until the timeout has passed.
    const int early = static_cast<int>(std::fabs(timeout) * 50) - 5;
    // For 1 s this makes 45 steps and for 3 s 145, each five short of the timeout. The ten steps
    // of the second loop cross it, ending at 55 and 155.
    for (int i = 0; i < early; ++i) {
      engine.frame(0.02f);
      // The contact is reported as continuing, because a wagon that was never pulled away must
      // still be able to couple once its time is up.
      touch(couplerOf(w, "Front"), couplerOf(t, "Back"), false);
    }
    EXPECT_FALSE(w->IsConected()) << timeout;
    for (int i = 0; i < 10; ++i) {
      engine.frame(0.02f);
      touch(couplerOf(w, "Front"), couplerOf(t, "Back"), false);
    }
    EXPECT_TRUE(w->IsConected()) << timeout;
    EXPECT_EQ(body(w)->constraints, 0);  // coupling unfreezes it
    // Removes this pass's train before the next timeout is tried with a fresh one.
    engine.destroyImmediate(root);
  }
}

TEST_F(Vehicles, AWagonThatNeverRecouplesStaysLoose) {
  Yard y(engine);
  y.loco();
  y.wagon("W")->decouplingSettings = WagonDecouplingSettings::NeverRecouple;
  SceneObject* root = y.place();
  auto* t = live<TrainController_v3>(root, "Loco");
  auto* w = live<Wagon_v3>(root, "W");
  touch(couplerOf(w, "Front"), couplerOf(t, "Back"));
  t->DecoupleLastWagon();
  // Six seconds, longer than either timeout tried in the test above, so a wagon that merely waited
  // would couple again here.
  steps(300);
  touch(couplerOf(w, "Front"), couplerOf(t, "Back"));
  EXPECT_FALSE(w->IsConected());
}

TEST_F(Vehicles, DecouplingInTheMiddleTakesEverythingBehind) {
  Yard y(engine);
  TrainController_v3* plan = y.loco();
  std::vector<Wagon_v3*> plans;
  for (int i = 0; i < 4; ++i) plans.push_back(y.wagon("W" + std::to_string(i), -20.0f * (i + 1)));
  // Fills the list before the copy is made, which builds a coupled train from content without any
  // contact.
  for (Wagon_v3* p : plans) plan->wagons.emplace_back(p);
  SceneObject* root = y.place();
  auto* t = live<TrainController_v3>(root, "Loco");
  ASSERT_EQ(t->wagons.size(), 4u);
  // Wagons listed in the content are hinged at creation, each to the car ahead.
  EXPECT_EQ(t->wagons[0]->CarJoint()->getConnectedBody(), t->backJoint.get());
  EXPECT_EQ(t->wagons[2]->CarJoint()->getConnectedBody(), t->wagons[1]->backJoint.get());
  // 100 + 4 × 20.
  EXPECT_FLOAT_EQ(t->trainTotalWeight, 180);
  // Four wagons halve the rate: 4 / 3 in whole numbers is 1, plus 1 gives 2.
  EXPECT_FLOAT_EQ(t->PhysicalAccelerationRate(), t->accelerationRate / 2);

  // Kept apart from the train's list, which loses three of its entries below while the wagons
  // themselves live on.
  std::vector<Wagon_v3*> w;
  for (auto& r : t->wagons) w.push_back(r.get());
  Rigidbody* joint2 = w[2]->CarJoint()->getConnectedBody();
  // Only the hinge at the cut is undone. The wagons behind it leave the train's list but stay
  // hinged to one another, as the checks on wagons 1 and 2 show.
  t->DecoupleWagon(1);
  ASSERT_EQ(t->wagons.size(), 1u);
  EXPECT_EQ(t->wagons[0].get(), w[0]);
  EXPECT_EQ(w[1]->CarJoint()->getConnectedBody(), w[1]->jointAnchor.get());
  EXPECT_EQ(w[2]->CarJoint()->getConnectedBody(), joint2);  // still hinged to wagon 1
  for (int i = 1; i < 4; ++i) EXPECT_FALSE(w[i]->IsConected());
  // The locomotive and wagon 0 remain: 100 + 20.
  EXPECT_FLOAT_EQ(t->trainTotalWeight, 120);
  t->DecoupleWagon(5);  // beyond the last: nothing
  EXPECT_EQ(t->wagons.size(), 1u);
}

TEST_F(Vehicles, AddingWagonsStopsTheTrainAndSpacesTheirAirReleases) {
  Yard y(engine);
  y.loco();
  y.wagon("A");
  y.wagon("B", -40);
  SceneObject* root = y.place();
  auto* t = live<TrainController_v3>(root, "Loco");
  SceneObject* notAWagon = engine.createObject("Crate");
  log::Capture cap;
  // The crate has no Wagon_v3 and is passed over, without leaving a gap in the order or the delays
  // of the wagons around it.
  t->AddWagons({root->findChild("A"), notAWagon, root->findChild("B")});
  ASSERT_EQ(t->wagons.size(), 2u);
  EXPECT_TRUE(cap.contains(log::Level::Message, "RecalculateWagonsAirReleaseDelays()"));
  // The delay grows by 0.4 s for each place in the train, so the releases run from the front to
  // the back.
  EXPECT_FLOAT_EQ(t->wagons[0]->_trainAudio->airReleaseDelay, 0.4f);
  EXPECT_FLOAT_EQ(t->wagons[1]->_trainAudio->airReleaseDelay, 0.8f);
  EXPECT_EQ(t->ConnectedWagons(), (std::vector<SceneObject*>{root->findChild("A"), root->findChild("B")}));
  // Lined up behind the rear coupler, couplers meeting.
  t->CalculateWagonsPositions();
  // The locomotive stands at 0, so the first centre is 5.5 + 5 behind it; every later wagon adds
  // its full 10, giving −20.5 for the second.
  EXPECT_NEAR(t->wagons[0]->transform().position().z, -(5.5f + 5), 1e-4f);
  EXPECT_NEAR(t->wagons[1]->transform().position().z, -(5.5f + 5 + 10), 1e-4f);
}

TEST_F(Vehicles, BadContentNeverGivesANaNVelocity) {
  // Each case spoils one value and gives the warning it must cause. The brake case turns automatic
  // brakes off first, since otherwise the brake would be worked out from the throttle and the NaN
  // overwritten.
  struct Case {
    const char* what;
    void (*spoil)(TrainController_v3&);
    const char* warning;
    bool written;  // written by a caller after creation rather than by the content
  } cases[] = {
      {"no curve keys", [](TrainController_v3& t) { t.HPT = FloatCurve(); }, "has a power curve (HPT) with no keys", false},
      {"zero weight", [](TrainController_v3& t) { t.trainWeight = 0; }, "has a train weight of 0", false},
      {"negative weight", [](TrainController_v3& t) { t.trainWeight = -5; }, "has a train weight of -5", false},
      {"NaN throttle", [](TrainController_v3& t) { t.Acceleration(NAN); }, "throttle or brake that is not a number", true},
      {"NaN brake", [](TrainController_v3& t) { t.AutomaticBrakes(false), t.Brake(NAN); }, "throttle or brake that is not a number", true},
  };
  for (const Case& c : cases) {
    Yard y(engine);
    TrainController_v3* plan = y.loco("Bad");
    // Faults in the content have to be in the plan before place(), so that creation meets them.
    if (!c.written) c.spoil(*plan);
    log::Capture cap;
    SceneObject* root = y.place();
    auto* t = live<TrainController_v3>(root, "Bad");
    t->Acceleration(1);
    // Comes after the valid throttle of 1, which would otherwise replace the NaN.
    if (c.written) c.spoil(*t);
    steps(50);
    EXPECT_TRUE(math::isFinite(body(t)->velocity())) << c.what;
    EXPECT_TRUE(std::isfinite(t->Speed_MPS())) << c.what;
    bool named = false;
    // One and the same warning must give the cause and the vehicle's name; "Bad" is how someone
    // with many vehicles would find the one at fault.
    for (auto& e : cap.entries())
      if (e.level == log::Level::Warning && e.text.find(c.warning) != std::string::npos &&
          e.text.find("Bad") != std::string::npos)
        named = true;
    EXPECT_TRUE(named) << c.what;
    engine.destroyImmediate(root);
  }
}

TEST_F(Vehicles, AfterRunningFastTheStoppedTrainReleasesItsAirBrakesOncePerCharge) {
  Yard y(engine);
  TrainController_v3* plan = y.loco();
  for (int i = 0; i < 6; ++i) {
    Wagon_v3* w = y.wagon("W" + std::to_string(i), -20.0f * (i + 1));
    // Added to the plan, so that the copied wagon gets a source of its own along with the
    // reference to it.
    auto* s = w->sceneObject().addComponent<audio::AudioSource>();
    w->airReleaseSFX.reset(s);
    plan->wagons.emplace_back(w);
  }
  plan->airReleaseSFX.reset(plan->sceneObject().addComponent<audio::AudioSource>());
  SceneObject* root = y.place();
  auto* t = live<TrainController_v3>(root, "Loco");
  auto clip = std::make_shared<audio::AudioClip>();
  clip->channels = 1;
  clip->sampleRate = 1000;
  clip->samples.assign(100, 1);  // 0.1 s
  t->airReleaseSFX->setClip(clip);
  for (auto& w : t->wagons) w->airReleaseSFX->setClip(clip);

  // A fixed seed makes any random choice in the run the same each time.
  Random::seed(7);
  // Sets the older of the two speed samples by hand, which saves driving the train for half a
  // minute first.
  t->SpeedLast15S = 20;  // it ran above 10 km/h a while ago and stands now
  steps(1);
  EXPECT_TRUE(t->airReleaseSFX->isPlaying());
  EXPECT_TRUE(t->canAirBrake);  // the walk along the wagons takes 0.05 s per wagon
  // Six wagons at 0.05 s each take 0.3 s or 15 steps, so after 20 the walk is over and the charge
  // is spent.
  steps(20);
  EXPECT_FALSE(t->canAirBrake);
  // With the old speed gone the recharge is not followed at once by another release, which would
  // use up the charge before it is checked.
  t->SpeedLast15S = 0;
  // 15 × 7 = 105 s for six wagons, and ten steps over.
  steps(50 * 15 * 7 + 10);  // recharged after 15 × (wagons + 1) seconds
  EXPECT_TRUE(t->canAirBrake);
}

// Once per stop and whole: started again every step, the sound would restart at 50 Hz for the
// 15–30 s that the stop counts as recent.
TEST_F(Vehicles, TheStoppedTrainsAirReleasePlaysOnceAndWhole) {
  Yard y(engine);
  TrainController_v3* plan = y.loco();
  plan->airReleaseSFX.reset(plan->sceneObject().addComponent<audio::AudioSource>());
  SceneObject* root = y.place();
  auto* t = live<TrainController_v3>(root, "Loco");
  auto clip = std::make_shared<audio::AudioClip>();
  clip->channels = 1;
  clip->sampleRate = 1000;
  // Long enough to tell a sound that plays through from one that is started over.
  clip->samples.assign(1000, 1);  // 1 s
  t->airReleaseSFX->setClip(clip);
  t->SpeedLast15S = 20;  // it ran above 10 km/h a while ago and stands now
  steps(1);
  ASSERT_TRUE(t->airReleaseSFX->isPlaying());
  steps(25);
  EXPECT_TRUE(t->airReleaseSFX->isPlaying());
  // 26 steps have passed, about 0.52 s; a sound restarted on each step would still be near zero.
  EXPECT_GT(t->airReleaseSFX->time(), 0.4f) << "the release restarted";
  steps(50);
  // At 1.52 s the clip has run out, while SpeedLast15S still holds 20 because no new sample is due
  // before 15 s. Only the rule of one release per stop keeps it silent.
  EXPECT_FALSE(t->airReleaseSFX->isPlaying()) << "played again while the train still stands";
}

TEST_F(Vehicles, LongerTrainsShareTheAccelerationRate) {
  // The divisor is the number of wagons over 3 in whole numbers, plus 1: 2 wagons give 1, 3 and 5
  // give 2, 6 give 3 and 9 give 4.
  for (auto [n, divisor] : {std::pair{0, 1}, {2, 1}, {3, 2}, {5, 2}, {6, 3}, {9, 4}}) {
    Yard y(engine);
    TrainController_v3* plan = y.loco();
    for (int i = 0; i < n; ++i) plan->wagons.emplace_back(y.wagon("W" + std::to_string(i), -20.0f * (i + 1)));
    SceneObject* root = y.place();
    auto* t = live<TrainController_v3>(root, "Loco");
    steps(1);
    EXPECT_FLOAT_EQ(t->PhysicalAccelerationRate(), t->accelerationRate / divisor) << n;
    engine.destroyImmediate(root);
  }
}

TEST_F(Vehicles, FansRunUpWithTheThrottleAndLightsToggleThroughTheTrain) {
  Yard y(engine);
  TrainController_v3* plan = y.loco();
  for (int i = 0; i < 3; ++i) plan->locomotiveFans.emplace_back(&y.child(&plan->sceneObject(), "Fan" + std::to_string(i), {0, 4, 0})->transform());
  plan->locomotiveFansSpeed = 100;
  plan->locomotiveFansDelay = 0.1f;
  Wagon_v3* wplan = y.wagon("W");
  SceneObject* lamp = y.child(&plan->sceneObject(), "Lamp", {0, 2, 9});
  plan->externalLights.emplace_back(lamp->addComponent<LampStub>());
  SceneObject* wlamp = y.child(&wplan->sceneObject(), "Lamp", {0, 2, 0});
  wplan->internalLights.emplace_back(wlamp->addComponent<LampStub>());
  plan->wagons.emplace_back(wplan);
  SceneObject* root = y.place();
  auto* t = live<TrainController_v3>(root, "Loco");
  t->Acceleration(0.5f);
  // Two seconds, enough for the fans' rotation to run up to the throttle's 0.5.
  steps(100);
  auto yaw = [&](int i) { return t->locomotiveFans[i]->localEulerAngles().y; };
  EXPECT_NEAR(t->currentRotation, 0.5f, 1e-3f);
  // ⌊0.5 × 3⌋ = 1: fans 0 and 1 turn, fan 2 stands.
  EXPECT_GT(yaw(0), 1);
  EXPECT_GT(yaw(1), 1);
  EXPECT_EQ(yaw(2), 0);

  Component* l = t->externalLights[0].get();
  // The wagon's lamp is an internal light and the locomotive's an external one, so each toggle can
  // be seen to leave the other kind alone.
  Component* wl = t->wagons[0]->internalLights[0].get();
  t->ToggleLights();
  EXPECT_FALSE(l->enabled());
  EXPECT_TRUE(wl->enabled());
  // Called on the locomotive, yet it reaches the lamp in the coupled wagon.
  t->ToggleInternalLights();
  EXPECT_FALSE(wl->enabled());
  t->ToggleLights();
  EXPECT_TRUE(l->enabled());
}

TEST_F(Vehicles, SpeedIsSampledEveryFifteenSeconds) {
  Yard y(engine);
  y.loco();
  SceneObject* root = y.place();
  auto* t = live<TrainController_v3>(root, "Loco");
  t->Acceleration(1);
  // 14.9 s, just short of the first sample; the ten steps that follow pass it.
  steps(50 * 15 - 5);
  EXPECT_EQ(t->SpeedLast15s, 0);
  steps(10);
  const float first = t->SpeedLast15s;
  EXPECT_GT(first, 20);
  // SpeedLast15s is the newest sample and SpeedLast15S the one before. After a single sample the
  // older is still 0, and the next one moves the first reading into it.
  EXPECT_EQ(t->SpeedLast15S, 0);
  t->Acceleration(0.5f);
  steps(50 * 15);
  EXPECT_EQ(t->SpeedLast15S, first);
  // Half throttle halves the ceiling: 70 × 0.5 = 35 km/h.
  EXPECT_NEAR(t->SpeedLast15s, 35, 0.5f);
  // Placing it elsewhere deactivates it for a moment; sampling carries on afterwards.
  Route none;
  t->sceneObject().setActive(false);
  t->sceneObject().setActive(true);
  t->Acceleration(0.25f);
  // A full period and five steps, so a sample falls due even if the reactivation started the count
  // again.
  steps(50 * 15 + 5);
  // Quarter throttle settles at 17.5 km/h, so a reading left over from before, at about 35, would
  // fail here.
  EXPECT_LT(t->SpeedLast15s, 30);  // a fresh sample, taken after the reactivation
  (void)none;
}

TEST_F(Vehicles, FreezingRestoresTheConstraintsTheBodyStartedWith) {
  SceneObject* o = engine.createObject("Crate");
  auto* b = o->addComponent<Rigidbody>();
  b->setConstraints(16);
  auto* stopper = o->addComponent<RBStopper>();
  steps(1);  // the scene starts: the stopper keeps 16
  b->setConstraints(4);
  stopper->SetFreeze(true);
  EXPECT_EQ(b->constraints, 126);
  stopper->SetFreeze(false);
  // The answer is 16 and not 4: unfreezing goes back to what was kept at the start and drops
  // changes made since.
  EXPECT_EQ(b->constraints, 16);
}

TEST_F(Vehicles, PutOnARouteItStandsOnTheFirstSplineWithItsWagonsBehind) {
  Yard y(engine);
  TrainController_v3* plan = y.loco();
  plan->wagons.emplace_back(y.wagon("W"));
  SceneObject* root = y.place();
  auto* t = live<TrainController_v3>(root, "Loco");
  SceneObject* track = engine.createObject("Track");
  track->transform().setPosition({10, 0, 0});
  // A quarter turn carries the track's own +z onto world +x, which the checks on heading and wagon
  // position depend on.
  track->transform().setEulerAngles({0, 90, 0});  // runs along +x
  auto* spline = track->addComponent<Varnock::Splines::Spline>();
  spline->Reset();

  Route empty;
  // A route without splines must leave the train where it stands, here still at the origin.
  t->AssignRoute(&empty, 0.5f);  // no spline: nothing happens
  EXPECT_EQ(t->transform().position(), Vec3(0.0f));

  Route route;
  route._splines.emplace_back(spline);
  t->AssignRoute(&route, 0.5f);
  const Vec3 p = spline->GetPoint(0.5f);
  EXPECT_NEAR(glm::length(t->transform().position() - p), 0, 1e-4f);
  EXPECT_NEAR(t->transform().forward().x, 1, 1e-4f);
  // Putting a train on a route switches it off for a moment, so it has to be active again once the
  // call is over.
  EXPECT_TRUE(t->sceneObject().activeSelf());
  Wagon_v3* w = t->wagons[0].get();
  // The first wagon's centre trails by 5.5 + 5 = 10.5, now along −x as the train heads towards +x.
  EXPECT_NEAR(glm::length(w->transform().position() - (p - Vec3(10.5f, 0, 0))), 0, 1e-3f);
}

}  // namespace
