// Stations: the timed stop sequence, the stop and reversal modes, the door side; door controllers
// passing commands to their wagons; passengers riding along in a vehicle's attach volume.
#include <gtest/gtest.h>

#include <cmath>

#include "FakeLocomotive.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Random.h"
#include "platform/physics/Components.h"
#include "track/DemoUI_v3.h"
#include "track/PassengerTags.h"
#include "track/StationStopTrigger.h"
#include "track/TrainAttachPassenger.h"
#include "track/TrainDoorsController.h"
#include "track/TrainStationController.h"
#include "train/Probability.h"
#include "train/TrainController_v3.h"

using namespace platform;
using namespace Varnock::RailroadSystem;

namespace {

// A locomotive that rolls at its speed and brakes at 1 m/s² while its brake is on.
struct RollingLoco : nettest::FakeLocomotive {
  float speed = 0;
  // A plain flag that does not affect the motion; the tests only read whether the station switched
  // it.
  bool engines = true;
  std::vector<SceneObject*> wagonObjects;
  bool EnginesOn() const override { return engines; }
  void EnginesOn(bool v) override { engines = v; }
  float Speed_MPS() const override { return speed; }
  std::vector<SceneObject*> ConnectedWagons() const override { return wagonObjects; }
  // The brake wins over the throttle. Any throttle, forward or backward, gives 5 m/s at once, and
  // with neither the speed stays as it is.
  void onPhysicsStep() override {
    // One step of 0.02 s takes off 0.02 m/s, and the floor at zero keeps a braked train from
    // rolling backwards.
    if (brake > 0) speed = std::max(0.0f, speed - 1.0f * 0.02f);
    else if (acceleration != 0) speed = 5;
  }
};

// The train carries the stop sequence in its TrainStationController, while the station only reacts
// to its entry. Every event of the sequence is recorded with its time, so a test can arrive, run
// some seconds and then check what fired and when.
struct Station : ::testing::Test {
  Engine engine;
  SceneObject* train = nullptr;
  RollingLoco* loco = nullptr;
  TrainStationController* controller = nullptr;
  StationStopTrigger* station = nullptr;
  std::map<std::string, std::vector<float>> events;  // event -> times fired, from entry

  Station() {
    log::setEcho(false);
    train = engine.createObject("Local train");
    loco = train->addComponent<RollingLoco>();
    controller = train->addComponent<TrainStationController>();
    station = engine.createObject("Station")->addComponent<StationStopTrigger>();
    // Makes one listener per event. Keeping the name as a pointer is fine because only string
    // literals are passed, and they live for the whole program.
    auto note = [this](const char* name) { return [this, name] { events[name].push_back(now()); }; };
    controller->onBrakesActivation.addListener(note("brakes"));
    controller->onStop.addListener(note("stop"));
    controller->onAfterStopping.addListener(note("after stopping"));
    controller->onLeaveWarning.addListener(note("leave warning"));
    controller->onBeforeLeaving.addListener(note("before leaving"));
    controller->onLeave.addListener(note("leave"));
    // The components start in this frame; the clock is read afterwards so that the start does not
    // count in the event times.
    engine.frame(0.02f);
    t0_ = Time::time();
  }
  ~Station() override { log::setEcho(true); }
  float now() const { return float(Time::time() - t0_); }
  // The train enters the station at `throttle`, moving at 20 km/h.
  void arrive(float throttle) {
    // Throttle and speed must be set before the entry, since the station reads the throttle while
    // handling it.
    loco->acceleration = throttle;
    loco->speed = 20 / 3.6f;
    station->onTriggerEnter(nettest::contactWith(train));
  }
  void run(float seconds) {
    // Rounded, because a quotient of floats can land just under a whole number and truncation
    // would then lose a frame. 20 s make 1000 frames.
    for (int i = 0, n = int(std::lround(seconds / 0.02f)); i < n; ++i) engine.frame(0.02f);
  }
  // Uses count because reading with the index operator would add an empty entry. The brake event
  // fires during the entry itself, so this is valid without running a frame.
  bool stopped() const { return events.count("brakes") > 0; }
  double t0_ = 0;
};

TEST_F(Station, ATrainStopsWaitsAndLeavesOnTime) {
  arrive(0.6f);
  EXPECT_EQ(loco->acceleration, 0);
  EXPECT_EQ(loco->brake, 1);
  // Standstill at about 5.46 s plus 14 s until leaving makes 19.5 s, so 20 s just covers the whole
  // sequence.
  run(20);
  ASSERT_EQ(events["brakes"].size(), 1u);
  EXPECT_NEAR(events["brakes"][0], 0, 1e-6);
  ASSERT_EQ(events["stop"].size(), 1u);
  const float still = events["stop"][0];
  // 20 km/h at 1 m/s² comes down to 0.1 m/s in 5.46 s.
  EXPECT_NEAR(still, 5.46f, 0.05f);
  struct Case {
    const char* event;
    float after;
    int hops;  // timed calls in a row, each due at the first frame past its time
  };
  for (Case c : {Case{"after stopping", 1, 1}, Case{"leave warning", 10, 1}, Case{"before leaving", 13, 2},
                 Case{"leave", 14, 3}}) {
    ASSERT_EQ(events[c.event].size(), 1u) << c.event;
    // Each timed call may come up to a frame late, and calls in a row add up their delays. Leaving
    // is the third in its row, so it may be 0.063 s late.
    EXPECT_NEAR(events[c.event][0] - still, c.after, 0.021f * c.hops) << c.event;
  }
  EXPECT_FLOAT_EQ(loco->acceleration, 0.6f) << "drives on with its arrival throttle";
  EXPECT_EQ(loco->brake, 0);
  EXPECT_TRUE(loco->engines);
}

// The throttle decides, not the motion: arrive gives the same positive speed in every case. A
// throttle of zero counts as neither direction, so the forward mode lets that train pass.
TEST_F(Station, StopModesDecideByTheThrottleOnArrival) {
  struct Case {
    StopMode mode;
    float throttle;
    bool stops;
  };
  for (Case c : {Case{StopMode::Always, 0.6f, true}, Case{StopMode::OnlyIfMovingBackwards, 0.6f, false},
                 Case{StopMode::OnlyIfMovingBackwards, -0.6f, true}, Case{StopMode::OnlyIfMovingForward, 0.5f, true},
                 Case{StopMode::OnlyIfMovingForward, -0.5f, false}, Case{StopMode::OnlyIfMovingForward, 0, false}}) {
    events.clear();
    station->StopMode(c.mode);
    arrive(c.throttle);
    EXPECT_EQ(stopped(), c.stops) << int(c.mode) << " at " << c.throttle;
    // A train that is let through must keep its throttle untouched.
    EXPECT_EQ(loco->acceleration, c.stops ? 0 : c.throttle);
  }
}

// Always reversing turns 0.5 into -0.5, which the forward-only stop mode would reject. That the
// train stops shows the test uses the arrival value, and the reversed value is what it leaves
// with.
TEST_F(Station, AReversingStationStopsByTheThrottleBeforeTheReversal) {
  station->ReverseTrainDirection(true);
  station->ReverseDirectionMode(ReverseDirectionMode::Always);
  station->StopMode(StopMode::OnlyIfMovingForward);
  arrive(0.5f);
  ASSERT_TRUE(stopped()) << "the stop test uses 0.5";
  run(25);
  ASSERT_EQ(events["leave"].size(), 1u);
  EXPECT_FLOAT_EQ(loco->acceleration, -0.5f);
}

TEST_F(Station, ConditionalReversalOnlyBySign) {
  struct Case {
    ReverseDirectionMode mode;
    float throttle, after;
  };
  station->ReverseTrainDirection(true);
  station->StopMode(StopMode::OnlyIfMovingBackwards);  // so nothing brakes a forward train
  // Here 0.5 becomes -0.5 and stays there: the backwards-only stop mode judged the throttle of the
  // arrival, so the reversed train is not braked to 0.
  for (Case c : {Case{ReverseDirectionMode::OnlyIfMovingForward, 0.5f, -0.5f},
                 Case{ReverseDirectionMode::OnlyIfMovingForward, -0.5f, 0},  // stopped: braked to 0
                 Case{ReverseDirectionMode::OnlyIfMovingBackwards, 0.5f, 0.5f}}) {
    station->ReverseDirectionMode(c.mode);
    arrive(c.throttle);
    EXPECT_FLOAT_EQ(loco->acceleration, c.after) << int(c.mode) << " at " << c.throttle;
  }
}

// The mark is kept by the station, not by the train: the second arrival is the same train and
// still passes.
TEST_F(Station, OnceStopsTheFirstTrainOnly) {
  station->StopMode(StopMode::Once);
  arrive(0.5f);
  EXPECT_TRUE(stopped());
  // Needed because stopped() looks at the recorded events, and the first arrival's brake event
  // would still be there.
  events.clear();
  arrive(0.5f);
  EXPECT_FALSE(stopped());
  EXPECT_TRUE(station->_alreadyStopped);
}

TEST_F(Station, RandomStopsDrawFromTheRunsGenerator) {
  station->StopMode(StopMode::Random);
  station->RandomStopProbability(50);
  // Drawing the expected results first and then seeding again gives the station the same sequence.
  // It matches only while each arrival draws exactly once and nothing else draws in between.
  Random::seed(77);
  std::vector<bool> expected;
  for (int i = 0; i < 20; ++i) expected.push_back(Probability::RandomEvent(50));
  Random::seed(77);
  int stops = 0;
  for (int i = 0; i < 20; ++i) {
    events.clear();
    arrive(0.5f);
    EXPECT_EQ(stopped(), expected[i]) << i;
    stops += stopped();
  }
  // Both outcomes must occur in the 20 arrivals, otherwise a station that ignores the draw could
  // pass.
  EXPECT_GT(stops, 0);
  EXPECT_LT(stops, 20);
}

TEST_F(Station, StopForeverStaysBraked) {
  station->StationBehaviour(StationBehaviour::StopForever);
  station->TurnOffEngines(true);
  arrive(0.5f);
  // Far past the 19.5 s at which a normal stop would have left, so the absence of the later events
  // means something.
  run(40);
  EXPECT_EQ(events["stop"].size(), 1u);
  for (const char* e : {"after stopping", "leave warning", "before leaving", "leave"}) EXPECT_EQ(events[e].size(), 0u) << e;
  EXPECT_EQ(loco->brake, 1);
  EXPECT_EQ(loco->acceleration, 0);
  EXPECT_FALSE(loco->engines) << "engine off once stopped";
}

// After 7 s the train has been standing for about 1.5 s with its engine off. At 22 s it has left,
// which needs the engine on again.
TEST_F(Station, EnginesOffAtTheStopComeOnToLeave) {
  station->TurnOffEngines(true);
  arrive(0.5f);
  run(7);
  EXPECT_FALSE(loco->engines);
  run(15);
  EXPECT_TRUE(loco->engines);
}

// The first stop stands at 5.46 s and would warn at about 15.5 s. The entry at 8 s sets the train
// rolling again, so it stands at about 13.5 s, warns at 23.5 s and leaves at 27.5 s. At 23 s no
// warning may have come, and by 33 s there is exactly one leave.
TEST_F(Station, AReentryRestartsTheStopAndItsTimes) {
  arrive(0.5f);
  run(8);  // standing since 5.5 s
  arrive(0.5f);  // the same train enters again
  run(15);
  EXPECT_EQ(events["leave warning"].size(), 0u) << "the first stop's steps were replaced";
  run(10);
  EXPECT_EQ(events["leave"].size(), 1u);
}

TEST_F(Station, TellsTheDoorsTheSideButOnlyWithAStationController) {
  auto* doors = train->addComponent<TrainDoorsController>();
  station->StationDoorDirection(StationDoorDirection::Right);
  station->StopMode(StopMode::OnlyIfMovingBackwards);
  arrive(0.5f);  // not stopped: the side is set all the same
  EXPECT_EQ(doors->StationDoorDirection(), StationDoorDirection::Right);

  // This vehicle has no TrainStationController. The station still reverses it, but its doors keep
  // their initial side.
  SceneObject* other = engine.createObject("Shunter");
  auto* shunter = other->addComponent<RollingLoco>();
  auto* otherDoors = other->addComponent<TrainDoorsController>();
  station->ReverseTrainDirection(true);
  shunter->acceleration = 0.4f;
  station->onTriggerEnter(nettest::contactWith(other));
  EXPECT_FLOAT_EQ(shunter->acceleration, -0.4f) << "only reversed";
  EXPECT_EQ(otherDoors->StationDoorDirection(), StationDoorDirection::BothSides);
}

// ---- doors ----

std::shared_ptr<audio::AudioClip> chime() {
  auto c = std::make_shared<audio::AudioClip>();
  c->channels = 1;
  c->sampleRate = 1000;
  // 500 samples at 1000 per second last half a second, so the sound is still playing when a test
  // asks right after starting it.
  c->samples.assign(500, 100);
  return c;
}

struct Doors : ::testing::Test {
  // Silent output lets the tests run without a sound device. Declared ahead of the engine, it is
  // destroyed after it.
  audio::AudioSystem audio{audio::AudioSystem::Output::Silent};
  Engine engine;
  RollingLoco* loco = nullptr;
  std::vector<TrainDoorsController*> controllers;  // the locomotive's, then two coaches'
  std::vector<audio::AudioSource*> opening;

  // Builds one set of doors with its own opening sound. It appends to both lists together, so
  // controllers[i] and opening[i] belong to the same vehicle.
  TrainDoorsController* vehicle(SceneObject* o, int leftDoors, int rightDoors) {
    auto* c = o->addComponent<TrainDoorsController>();
    for (int i = 0; i < leftDoors; ++i) c->passengerDoorsLeft.emplace_back(engine.createObject("L", o)->addComponent<TrainDoor>());
    for (int i = 0; i < rightDoors; ++i)
      c->passengerDoorsRight.emplace_back(engine.createObject("R", o)->addComponent<TrainDoor>());
    auto* s = engine.createObject("Door sound", o)->addComponent<audio::AudioSource>();
    s->setClip(chime());
    c->openPassengerDoorSFX.reset(s);
    opening.push_back(s);
    controllers.push_back(c);
    return c;
  }
  Doors() {
    log::setEcho(false);
    engine.addSystem(&audio);
    SceneObject* l = engine.createObject("Locomotive");
    loco = l->addComponent<RollingLoco>();
    vehicle(l, 1, 1);
    for (int i = 0; i < 2; ++i) {
      SceneObject* w = engine.createObject("Coach " + std::to_string(i));
      vehicle(w, 2, i == 0 ? 0 : 2);  // the first coach has no right doors
      loco->wagonObjects.push_back(w);
    }
    engine.frame(0.02f);  // the controllers start: the locomotive's finds its wagons'
  }
  ~Doors() override {
    engine.removeSystem(&audio);
    log::setEcho(true);
  }
  // An empty side counts as open here because no door contradicts it. For a vehicle without doors
  // on a side, ask the controller's own state instead.
  bool allOpen(TrainDoorsController* c, bool left) {
    for (auto& d : left ? c->passengerDoorsLeft : c->passengerDoorsRight)
      if (!d->IsOpen()) return false;
    return true;
  }
};

// Only the locomotive's controller is commanded; the wagons must follow through the links it made
// at its start. Each vehicle plays its own sound, and the right side stays shut throughout.
TEST_F(Doors, TheSideGoesDownToEveryWagonAndTheLeftDoorsOpenWithASoundEach) {
  ASSERT_EQ(controllers[0]->_wagonsDoorsControllers.size(), 2u);
  controllers[0]->StationDoorDirection(StationDoorDirection::Left);
  for (auto* c : controllers) EXPECT_EQ(c->StationDoorDirection(), StationDoorDirection::Left);
  controllers[0]->OpenPassengersDoors();
  for (std::size_t i = 0; i < controllers.size(); ++i) {
    EXPECT_TRUE(allOpen(controllers[i], true)) << i;
    EXPECT_FALSE(controllers[i]->PassengerRightDoorOpen()) << i;
    EXPECT_TRUE(opening[i]->isPlaying()) << i;
  }
  EXPECT_TRUE(controllers[0]->PassengerLeftDoorOpen());
  controllers[0]->ClosePassengersDoors();
  for (auto* c : controllers) EXPECT_FALSE(c->PassengerLeftDoorOpen());
  // The second door is checked as well, so closing must reach every door of a side and not just
  // the first.
  EXPECT_FALSE(controllers[1]->passengerDoorsLeft[1]->IsOpen());
}

// The coach is commanded directly. With no right doors to move it must neither report that side as
// open nor play its sound.
TEST_F(Doors, AnEmptySidePlaysNothingAndStaysClosed) {
  TrainDoorsController* coach = controllers[1];
  coach->StationDoorDirection(StationDoorDirection::Right);
  coach->OpenPassengersDoors();
  EXPECT_FALSE(coach->PassengerRightDoorOpen());
  EXPECT_FALSE(opening[1]->isPlaying());
}

TEST_F(Doors, BothSidesOpenAndTheLocomotiveTakesItsLastWagonsStates) {
  controllers[0]->OpenPassengersDoors(StationDoorDirection::BothSides);
  EXPECT_TRUE(allOpen(controllers[2], false));
  // The locomotive reads open although the first coach, having no right doors, reads closed: one
  // such coach must not decide for the whole train.
  EXPECT_TRUE(controllers[0]->PassengerRightDoorOpen());
  EXPECT_FALSE(controllers[1]->PassengerRightDoorOpen()) << "no right doors there";
  // Closing one side must leave the other open, so the two sides keep separate states.
  controllers[0]->ClosePassengersRightDoors();
  EXPECT_FALSE(controllers[2]->PassengerRightDoorOpen());
  EXPECT_TRUE(controllers[2]->PassengerLeftDoorOpen());
}

TEST_F(Doors, TheClosingWarningSoundsOnEveryVehicle) {
  std::vector<audio::AudioSource*> warnings;
  for (auto* c : controllers) {
    auto* s = engine.createObject("Warning", &c->sceneObject())->addComponent<audio::AudioSource>();
    s->setClip(chime());
    // The sounds are attached after the controllers have started, so the warning has to look them
    // up when it is called.
    c->closeDoorsWarningSFX.reset(s);
    warnings.push_back(s);
  }
  controllers[0]->CloseDoorWarning();
  for (auto* s : warnings) EXPECT_TRUE(s->isPlaying());
}

// Each button toggles its own side only: left opens, right opens beside it, and the second left
// press closes the left doors while the right ones stay open. The first press also sets the door
// side to left.
TEST(PanelDoors, PassengerDoorButtonsToggleOneSideAsTheKeysDo) {
  log::setEcho(false);
  Engine engine;
  auto* ui = engine.createObject("Panel")->addComponent<DemoUI_v3>();
  SceneObject* o = engine.createObject("Loco");
  auto* loco = o->addComponent<TrainController_v3>();
  auto* doors = o->addComponent<TrainDoorsController>();
  doors->passengerDoorsLeft.emplace_back(engine.createObject("L", o)->addComponent<TrainDoor>());
  doors->passengerDoorsRight.emplace_back(engine.createObject("R", o)->addComponent<TrainDoor>());
  ui->SetupTrain(loco);
  ui->PassengerDoorsLeft();
  EXPECT_TRUE(doors->PassengerLeftDoorOpen());
  EXPECT_FALSE(doors->PassengerRightDoorOpen());
  EXPECT_EQ(doors->StationDoorDirection(), StationDoorDirection::Left);
  ui->PassengerDoorsRight();
  EXPECT_TRUE(doors->PassengerRightDoorOpen());
  ui->PassengerDoorsLeft();
  EXPECT_FALSE(doors->PassengerLeftDoorOpen());
  EXPECT_TRUE(doors->PassengerRightDoorOpen());
  log::setEcho(true);
}

// ---- passengers ----

struct Passengers : ::testing::Test {
  // A vehicle with a station controller, a tag list and an attach volume below it. The tests call
  // the volume's trigger handlers and fire the station's events by hand, so neither physics nor a
  // real stop is involved.
  Engine engine;
  SceneObject* vehicle = nullptr;
  TrainStationController* station = nullptr;
  TrainAttachPassenger* volume = nullptr;

  Passengers() {
    log::setEcho(false);
    vehicle = engine.createObject("Locomotive");
    vehicle->transform().setPosition({100, 0, 0});
    vehicle->addComponent<RollingLoco>();
    station = vehicle->addComponent<TrainStationController>();
    auto* tags = vehicle->addComponent<PassengerTags>();
    tags->passengerTags->push_back("Passenger");
    tags->kinematicWhileMoving = true;
    volume = engine.createObject("Inside", vehicle)->addComponent<TrainAttachPassenger>();
    // Lets the volume start, after which it works with the tag list and the station controller of
    // the vehicle above it.
    engine.frame(0.02f);
  }
  ~Passengers() override { log::setEcho(true); }
  SceneObject* figure(const char* tag, bool body) {
    SceneObject* p = engine.createObject("Figure");
    p->setTag(tag);
    // Away from both the origin and the vehicle at (100, 0, 0), so a parent change that kept the
    // local position would visibly move the figure, to x = 201.
    p->transform().setPosition({101, 0, 2});
    // Starts kinematic so that the change at the stop can be seen.
    if (body) p->addComponent<physics::Rigidbody>()->setKinematic(true);
    return p;
  }
};

TEST_F(Passengers, TheTagListIsSharedWithTheVolume) {
  EXPECT_TRUE(volume->IsPassenger("Passenger"));
  // Tags are compared with their case.
  EXPECT_FALSE(volume->IsPassenger("passenger"));
  vehicle->getComponent<PassengerTags>()->passengerTags->push_back("Crew");
  EXPECT_TRUE(volume->IsPassenger("Crew")) << "the same list, not a copy";
  EXPECT_TRUE(volume->KinematicWhileMoving());
}

// Follows one passenger through the whole ride. Entering makes the vehicle, not the volume, its
// parent and adds one listener each to the stop and leave events; leaving takes both off again, so
// no later stop touches someone who got out.
TEST_F(Passengers, AttachedKeepingPlacePhysicsSwitchedAtStopAndLeaveDetachedOnLeaving) {
  SceneObject* p = figure("Passenger", true);
  auto* body = p->getComponent<physics::Rigidbody>();
  volume->onTriggerEnter(nettest::contactWith(p));
  ASSERT_EQ(p->parent(), vehicle);
  EXPECT_NEAR(glm::distance(p->transform().position(), Vec3(101, 0, 2)), 0, 1e-5f);
  // Stay reports repeat while the collider is inside. If each one registered again, the body would
  // be switched several times and listeners would be left behind.
  volume->onTriggerStay(nettest::contactWith(p));  // registered once only
  EXPECT_EQ(station->onStop.listenerCount(), 1);
  station->onStop.fire();
  EXPECT_FALSE(body->isKinematic) << "physics on at the stop";
  station->onLeave.fire();
  EXPECT_TRUE(body->isKinematic) << "carried while moving";
  volume->onTriggerLeave(nettest::contactWith(p));
  EXPECT_EQ(p->parent(), nullptr);
  EXPECT_EQ(station->onStop.listenerCount(), 0);
  EXPECT_EQ(station->onLeave.listenerCount(), 0);
}

TEST_F(Passengers, OthersAreLeftAloneAndOneWithoutABodyStillRides) {
  SceneObject* stranger = figure("Untagged", true);
  volume->onTriggerEnter(nettest::contactWith(stranger));
  EXPECT_EQ(stranger->parent(), nullptr);
  SceneObject* p = figure("Passenger", false);
  volume->onTriggerEnter(nettest::contactWith(p));
  EXPECT_EQ(p->parent(), vehicle);
  // The passenger without a body has nothing to switch, so both events must pass it over without
  // failing.
  station->onStop.fire();
  station->onLeave.fire();
  volume->onTriggerLeave(nettest::contactWith(p));
  EXPECT_EQ(p->parent(), nullptr);
}

// No leave is reported for a destroyed object, so its listeners may still be on the events. They
// have to notice that the passenger is gone, and getting to the end is the whole check.
TEST_F(Passengers, ACallForADestroyedPassengerDoesNothing) {
  SceneObject* p = figure("Passenger", true);
  volume->onTriggerEnter(nettest::contactWith(p));
  engine.destroy(p);
  engine.frame(0.02f);
  station->onStop.fire();
  station->onLeave.fire();
  SUCCEED();
}

}  // namespace

namespace {

// A station trigger takes each collider on the locomotive's own object as an entry, and every
// entry restarts the stop: a locomotive's object must bring exactly one collider.
TEST(StationContent, EveryLocomotiveBringsOneColliderIntoStations) {
  log::setEcho(false);
  Engine engine;
  for (const char* file : {"templates/locomotive.json", "templates/electric_locomotive.json", "templates/steam_locomotive.json",
                           "templates/game_locomotive.json", "templates/game_electric_locomotive.json"}) {
    std::string error;
    // Loads the real content files, so a template edited to carry a second solid collider fails
    // here.
    auto t = AssetDatabase::get().load<TemplateAsset>(file, error);
    ASSERT_TRUE(t && t->root) << file << ": " << error;
    EXPECT_NE(t->root->getComponent<ILocomotive>(), nullptr) << file;
    int solid = 0;
    // Adds one for each collider that is not a trigger; trigger volumes on the root are left out
    // of the count.
    for (auto* c : t->root->getComponents<physics::ColliderBase>()) solid += !c->isTrigger;
    EXPECT_EQ(solid, 1) << file;
  }
  log::setEcho(true);
}

}  // namespace
