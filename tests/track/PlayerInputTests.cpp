// Keyboard driving: the key map's throttle, brake, maximum-speed steps, one-shot commands, doors
// and custom keys.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/input/Input.h"
#include "track/TrainDoorsController.h"
#include "track/TrainInputSettings.h"
#include "track/TrainPlayerInput.h"
#include "train/TrainController_v3.h"

using namespace platform;
using namespace platform::input;
using namespace Varnock::RailroadSystem;

namespace {

// Plays scripted key presses through the static Input into a TrainPlayerInput and checks what it
// does to the locomotive and doors sharing its object. Presses and releases are queued here,
// handed over once when Input polls its backend, and then the queue is emptied. A key therefore
// counts as held across frames until its release is queued. The fixture's frame keeps the needed
// order: queue the events, begin the input frame, then update the component.
struct Keys : InputBackend {
  std::vector<InputEvent> queued;
  void poll(double, std::vector<InputEvent>& out) override {
    out.insert(out.end(), queued.begin(), queued.end());
    queued.clear();
  }
  bool hasTouchScreen() const override { return false; }
  // Nothing changes for the component until the next Input::beginFrame collects the queued event.
  void set(KeyCode k, bool down) {
    InputEvent e;
    e.type = down ? InputEvent::Type::KeyDown : InputEvent::Type::KeyUp;
    e.key = k;
    queued.push_back(e);
  }
};

struct Keyboard : ::testing::Test {
  Engine engine;
  Keys keys;
  double now = 0;
  std::shared_ptr<TrainInputSettings> settings = std::make_shared<TrainInputSettings>();
  TrainController_v3* loco = nullptr;
  TrainPlayerInput* input = nullptr;
  TrainDoorsController* doors = nullptr;

  Keyboard() {
    log::setEcho(false);
    // Input is static, so keys left held by an earlier test would otherwise leak into this one.
    Input::reset();
    Input::setBackend(&keys);
    SceneObject* o = engine.createObject("Loco");
    loco = o->addComponent<TrainController_v3>();
    doors = o->addComponent<TrainDoorsController>();
    input = o->addComponent<TrainPlayerInput>();
    input->enablePlayerInput = true;
    // The pointer is shared, so a test that edits settings changes what the component reads, and
    // the reverse.
    input->inputSettings = settings;
    // The brake key is ignored while automatic brakes are on, so they are off by default here.
    loco->AutomaticBrakes(false);
  }
  ~Keyboard() override {
    // The backend is a member of this fixture; the static Input must drop its pointer before that
    // member is destroyed.
    Input::setBackend(nullptr);
    Input::reset();
    log::setEcho(true);
  }
  // One frame with these keys going down (and these going up) at its start.
  void frame(std::vector<KeyCode> down = {}, std::vector<KeyCode> up = {}) {
    for (KeyCode k : down) keys.set(k, true);
    for (KeyCode k : up) keys.set(k, false);
    Input::beginFrame(now += 1.0 / 60);
    input->onFrame();
  }
  // Press and release fall in separate frames, so a following tap of the same key counts as a new
  // press. The component updates twice per tap.
  void tap(std::vector<KeyCode> k) {
    frame(k);
    frame({}, k);
  }
};

TEST_F(Keyboard, DefaultKeyMap) {
  TrainInputSettings s;
  const std::vector<KeyCode> got{s.toggleEngine, s.forward, s.reverse, s.increaseSpeed, s.decreaseSpeed,
                                 s.brakes, s.toggleEmergencyBrakes, s.lights, s.internalLights, s.honk,
                                 s.bell, s.cabinLeftDoor, s.cabinRightDoor, s.passengerLeftDoor,
                                 s.passengerRightDoor};
  EXPECT_EQ(got, (std::vector<KeyCode>{'e', 'w', 's', Key::PageUp, Key::PageDown, Key::Space, Key::LeftControl,
                                       'l', 'i', 'h', 'b', '1', '2', '3', '4'}));
  EXPECT_FLOAT_EQ(s.speedIncreaseAmount, 5);
  EXPECT_TRUE(s.customEventTriggers.empty());
}

TEST_F(Keyboard, ThrottleFollowsTheHeldKeysForwardWinning) {
  frame({'w'});
  EXPECT_FLOAT_EQ(loco->Acceleration(), 1);
  // The w key is still held from the frame before, so this frame sees both keys.
  frame({'s'});
  EXPECT_FLOAT_EQ(loco->Acceleration(), 1);  // both held
  frame({}, {'w'});
  EXPECT_FLOAT_EQ(loco->Acceleration(), -1);
  frame({}, {'s'});
  EXPECT_FLOAT_EQ(loco->Acceleration(), 0);  // released: throttle cut
}

TEST_F(Keyboard, BrakeKeyOnlyWithoutAutomaticBrakes) {
  frame({Key::Space});
  EXPECT_FLOAT_EQ(loco->Brake(), 1);
  frame({}, {Key::Space});
  EXPECT_FLOAT_EQ(loco->Brake(), 0);
  loco->AutomaticBrakes(true);
  loco->Brake(0.4f);
  frame({Key::Space});
  EXPECT_FLOAT_EQ(loco->Brake(), 0.4f);
}

TEST_F(Keyboard, EmergencyBrakesFreezeThrottleAndBrake) {
  tap({Key::LeftControl});
  EXPECT_TRUE(loco->EmergencyBrakes());
  // Set after the tap, so that these are the values the next frame must leave alone; without the
  // emergency brakes it would write 1 to both.
  loco->Acceleration(0.5f);
  loco->Brake(0.2f);
  frame({'w', Key::Space});
  EXPECT_FLOAT_EQ(loco->Acceleration(), 0.5f);
  EXPECT_FLOAT_EQ(loco->Brake(), 0.2f);
}

TEST_F(Keyboard, MaximumSpeedSteps) {
  struct Case {
    float start;
    KeyCode key;
    float written;  // before the locomotive's own limits
  };
  // The bound is checked before the step is applied: 148 is under 150, so 153 is written, while
  // 150 stays put. Likewise 3 goes down to -2, but 0 does not move. The expected value then passes
  // through EnforceSpeedLimit, so the test does not hard-code the locomotive's limits.
  for (Case c : {Case{148, Key::PageUp, 153}, Case{150, Key::PageUp, 150}, Case{60, Key::PageUp, 65},
                 Case{3, Key::PageDown, -2}, Case{0, Key::PageDown, 0}, Case{70, Key::PageDown, 65}}) {
    loco->maxSpeed = c.start;
    tap({c.key});
    EXPECT_FLOAT_EQ(loco->MaxSpeed(), loco->EnforceSpeedLimit(c.written)) << c.start;
  }
}

TEST_F(Keyboard, BothSpeedKeysInOneFrameOnlyRaise) {
  loco->maxSpeed = 60;
  // Applying both steps would end at 60 again; 65 shows that raising wins.
  tap({Key::PageUp, Key::PageDown});
  EXPECT_FLOAT_EQ(loco->MaxSpeed(), 65);
}

TEST_F(Keyboard, ANegativeStepIsMadePositiveInTheSharedAsset) {
  // Taken as it stands, -5 would make PageUp lower the speed to 55. The sign is corrected in the
  // settings object itself, so others holding the same object see 5 too.
  settings->speedIncreaseAmount = -5;
  loco->maxSpeed = 60;
  tap({Key::PageUp});
  EXPECT_FLOAT_EQ(loco->MaxSpeed(), 65);
  EXPECT_FLOAT_EQ(settings->speedIncreaseAmount, 5);
}

TEST_F(Keyboard, OneShotCommandsOnPressOnly) {
  frame({'e'});
  frame();  // still held: no second toggle
  EXPECT_TRUE(loco->EnginesOn());
  // The release has to come first, or the tap below would not count as a new press and the engines
  // would stay on.
  frame({}, {'e'});
  tap({'e'});
  EXPECT_FALSE(loco->EnginesOn());
}

TEST_F(Keyboard, CabAndPassengerDoors) {
  auto door = [&](const char* n) { return engine.createObject(n)->addComponent<TrainDoor>(); };
  TrainDoor* cabL = door("cab L");
  TrainDoor* cabR = door("cab R");
  TrainDoor* paxL = door("pax L");
  TrainDoor* paxR = door("pax R");
  doors->cabinDoorLeft.reset(cabL);
  doors->cabinDoorRight.reset(cabR);
  doors->passengerDoorsLeft = {paxL};
  doors->passengerDoorsRight = {paxR};

  tap({'1'});
  EXPECT_TRUE(doors->CabinLeftDoorOpen());
  EXPECT_TRUE(cabL->IsOpen());
  // Two taps open and then close the door, so the flag ends where it started.
  tap({'2'});
  tap({'2'});
  EXPECT_FALSE(doors->CabinRightDoorOpen());
  tap({'3'});
  EXPECT_EQ(doors->StationDoorDirection(), StationDoorDirection::Left);
  EXPECT_TRUE(paxL->IsOpen());
  EXPECT_FALSE(paxR->IsOpen());
  tap({'4'});
  EXPECT_EQ(doors->StationDoorDirection(), StationDoorDirection::Right);
  EXPECT_TRUE(doors->PassengerRightDoorOpen());
  // This second press closes the left side opened by the first, while the right side opened by 4
  // stays open: the sides toggle independently.
  tap({'3'});
  EXPECT_FALSE(doors->PassengerLeftDoorOpen());
  EXPECT_TRUE(doors->PassengerRightDoorOpen());
}

TEST_F(Keyboard, DoorKeysWithoutDoorsChangeNothing) {
  // No TrainDoor is assigned, so the open flags must stay false rather than flip with the key.
  tap({'1', '3'});
  EXPECT_FALSE(doors->CabinLeftDoorOpen());
  EXPECT_FALSE(doors->PassengerLeftDoorOpen());
}

TEST_F(Keyboard, CustomKeysFireTheirEventsInIndexOrder) {
  settings->customEventTriggers = {'7', '8', '9'};
  std::vector<int> fired;
  // Three triggers face two events, so key 9 at index 2 must be skipped instead of reading past
  // the end. The keys are queued as 9, 8, 7, yet the events fire as 0, 1, because the trigger list
  // sets the order.
  input->customEvents.resize(2);
  input->customEvents[0].addListener([&] { fired.push_back(0); });
  input->customEvents[1].addListener([&] { fired.push_back(1); });
  tap({'9', '8', '7'});
  EXPECT_EQ(fired, (std::vector<int>{0, 1}));  // the third key has no event
}

TEST_F(Keyboard, DisabledOrUnsetDoesNothing) {
  input->enablePlayerInput = false;
  frame({'w', 'e'});
  EXPECT_FLOAT_EQ(loco->Acceleration(), 0);
  input->enablePlayerInput = true;
  input->inputSettings.reset();
  // Releasing first makes the next frame a fresh press; keys still held would never toggle the
  // engines, and that check would prove nothing.
  frame({}, {'w', 'e'});
  frame({'w', 'e'});
  EXPECT_FLOAT_EQ(loco->Acceleration(), 0);
  EXPECT_FALSE(loco->EnginesOn());
}

TEST_F(Keyboard, SettingsAssetLoadsFromContent) {
  std::string error;
  auto s = AssetDatabase::get().load<TrainInputSettings>("settings/train_input.json", error);
  ASSERT_TRUE(s) << error;
  // One letter key and one named key are compared, covering both kinds of key in the loaded asset.
  EXPECT_EQ(s->forward, 'w');
  EXPECT_EQ(s->toggleEmergencyBrakes, Key::LeftControl);
}

}  // namespace
