// The driver panel: controls written into the locomotive, the speed read-out, the limit, and the
// keyboard taking over.
#include <gtest/gtest.h>

#include "cameras/CamController.h"
#include "game/UIWagonManager.h"
#include "platform/ui/Ui.h"
#include "platform/vcam/Vcam.h"
#include "track/DemoUI_v3.h"
#include "track/TrainAutomation.h"
#include "track/TrainDoorsController.h"
#include "track/TrainPlayerInput.h"
#include "track/TrainSpeedMonitor.h"
#include "train/TrainController_v3.h"
#include "train/Wagon_v3.h"

using namespace platform;
using namespace platform::ui;
using namespace Varnock::RailroadSystem;

namespace {

// Builds a driver panel from real widgets inside an Engine, runs single panel frames, and compares
// what lands on the locomotive with what the widgets show. The fixture wires the widgets but
// leaves the locomotive unbound, so a test can first attach components to it and then call
// SetupTrain. From there a test sets sliders or locomotive fields, runs one frame and reads the
// other side. Values persist between frames, so the order of cases inside a test matters. The last
// two tests need no panel: they build their own Engine and exercise TrainAutomation and
// TrainSpeedMonitor directly.
struct Panel : ::testing::Test {
  Engine engine;
  DemoUI_v3* ui = nullptr;
  TrainController_v3* loco = nullptr;
  Slider *throttle = nullptr, *reverser = nullptr, *brake = nullptr, *maxSpeed = nullptr;
  Toggle* autoBrakes = nullptr;
  Text *speed = nullptr, *limit = nullptr, *weight = nullptr, *power = nullptr, *slope = nullptr;
  RectTransform* needle = nullptr;

  Slider* slider(const char* name, float lo, float hi, float v) {
    auto* s = engine.createObject(name)->addComponent<Slider>();
    s->setMinValue(lo);
    s->setMaxValue(hi);
    s->setValue(v);
    return s;
  }
  Text* text(const char* name) { return engine.createObject(name)->addComponent<Text>(); }

  Panel() {
    log::setEcho(false);
    ui = engine.createObject("Panel")->addComponent<DemoUI_v3>();
    // The assignment inside reset keeps a raw pointer for the test alongside the panel's own
    // reference, so a test can clear the panel's reference and still hold the widget.
    ui->accelerationSlider.reset(throttle = slider("Throttle", 0, 8, 0));
    ui->directionSlider.reset(reverser = slider("Reverser", -1, 1, 0));
    ui->brakeSlider.reset(brake = slider("Brake", 0, 1, 0));
    ui->maxSpeedSlider.reset(maxSpeed = slider("Max speed", 0, 150, 70));
    autoBrakes = engine.createObject("Auto brakes")->addComponent<Toggle>();
    autoBrakes->setIsOn(false);
    ui->automaticBrakes.reset(autoBrakes);
    ui->speedText.reset(speed = text("Speed"));
    ui->txtSpeedLimit.reset(limit = text("Limit"));
    ui->txtTrainWeight.reset(weight = text("Weight"));
    ui->txtTrainPower.reset(power = text("Power"));
    ui->txtTrainSlope.reset(slope = text("Slope"));
    ui->trainSlopeNeedle.reset(needle = engine.createObject("Needle")->addComponent<RectTransform>());
    // The colour cases for the speed read-out rest on this 40: 40.0 stays white and 40.1 turns
    // red.
    ui->speedLimit = 40;
    loco = makeLoco("Loco");
  }
  // Echo is a global log setting, so it is switched back on for whatever test runs next.
  ~Panel() override { log::setEcho(true); }

  TrainController_v3* makeLoco(const std::string& name) {
    return engine.createObject(name)->addComponent<TrainController_v3>();
  }
  // Calls the panel's update alone, without stepping the engine, so speeds and slopes written
  // straight into the locomotive are still there when the panel reads them.
  void frame() { ui->onFrame(); }
};

// No train is bound and no frame has run, so adding the component must be enough to set the
// instance.
TEST_F(Panel, IsTheSceneInstanceFromCreation) { EXPECT_EQ(DemoUI_v3::instance.get(), ui); }

TEST_F(Panel, ThrottleAndReverserGiveTheAcceleration) {
  ui->SetupTrain(loco);
  struct Case {
    float throttle, reverser, expected;
  };
  // The reverser's middle position keeps whatever was written last.
  for (Case c : {Case{4, 1, 0.5f}, Case{4, -1, -0.5f}, Case{8, 0, -0.5f}, Case{8, 1, 1.0f}, Case{0, 0, 1.0f},
                 Case{2, -1, -0.25f}}) {
    // The result is throttle / 8 times the reverser: 4 with -1 gives -0.5, and 2 with -1 gives
    // -0.25. Reordering the cases breaks the middle-position ones, as 8 with 0 expects the -0.5
    // left by the case before it.
    throttle->setValue(c.throttle);
    reverser->setValue(c.reverser);
    frame();
    EXPECT_FLOAT_EQ(loco->Acceleration(), c.expected) << c.throttle << " " << c.reverser;
  }
}

TEST_F(Panel, AForbiddenDirectionHoldsTheHaltedThrottleUntilTheReverserMoves) {
  ui->SetupTrain(loco);
  throttle->setValue(8);
  reverser->setValue(1);
  frame();
  ui->SetDisallowedDirection();   // a stopper box halts the train running forward
  EXPECT_EQ(ui->disalloedDirection, 1);
  loco->Acceleration(0);          // ... and zeroes its throttle
  // Throttle 8 with reverser 1 would normally write 1 again; the forbidden direction makes the
  // panel skip the write, so the zero set by hand survives.
  frame();
  EXPECT_FLOAT_EQ(loco->Acceleration(), 0);
  reverser->setValue(-1);
  frame();
  EXPECT_FLOAT_EQ(loco->Acceleration(), -1);
  ui->FreeDisallowedDirection();
  reverser->setValue(1);
  frame();
  EXPECT_FLOAT_EQ(loco->Acceleration(), 1);
}

TEST_F(Panel, SetDisallowedDirectionTruncatesTowardZero) {
  // Rounding would turn -0.6 into -1; truncation gives 0. The call needs no bound locomotive,
  // since it reads the reverser slider.
  reverser->setValue(-0.6f);
  ui->SetDisallowedDirection();
  EXPECT_EQ(ui->disalloedDirection, 0);
  reverser->setValue(-1);
  ui->SetDisallowedDirection();
  EXPECT_EQ(ui->disalloedDirection, -1);
}

TEST_F(Panel, SpeedReadOutIsWhiteUpToTheLimitAndRedAbove) {
  ui->SetupTrain(loco);
  struct Case {
    float kph;
    const char* shown;
    bool red;
  };
  // The text has one decimal and at least two digits before the point, so 5.27 becomes 05.3. The
  // 5.27 case follows a red one, which also proves that the colour is set back to white.
  for (Case c : {Case{40.0f, "40.0", false}, Case{40.1f, "40.1", true}, Case{5.27f, "05.3", false},
                 Case{0.0f, "00.0", false}, Case{123.46f, "123.5", true}}) {
    loco->_speed_KPH = c.kph;
    frame();
    EXPECT_EQ(speed->text(), c.shown) << c.kph;
    EXPECT_EQ(speed->color(), c.red ? Vec4(1, 0, 0, 1) : Vec4(1, 1, 1, 1)) << c.kph;
  }
}

TEST_F(Panel, SpeedLimitSetsTheLabelTheColourAndTheSliderCapSeparately) {
  ui->SetupTrain(loco);
  // The first number drives the label and the colour threshold, the second the slider's maximum. A
  // speed of 31 turns red here though it is under the fixture's 40, so the threshold did move.
  ui->SetSpeedLimit(30, 50);
  EXPECT_EQ(limit->text(), "30");
  EXPECT_FLOAT_EQ(maxSpeed->maxValue(), 50);
  loco->_speed_KPH = 30;
  frame();
  EXPECT_EQ(speed->color(), Vec4(1, 1, 1, 1));
  loco->_speed_KPH = 31;
  frame();
  EXPECT_EQ(speed->color(), Vec4(1, 0, 0, 1));
}

TEST_F(Panel, AutomaticBrakesLockTheBrakeSliderToTheLocomotivesBrake) {
  ui->SetupTrain(loco);
  autoBrakes->setIsOn(true);
  loco->Brake(0.7f);
  // The two sides disagree on purpose: 0.7 on the locomotive must overwrite 0.2 on the slider, not
  // the reverse.
  brake->setValue(0.2f);
  frame();
  EXPECT_TRUE(loco->AutomaticBrakes());
  EXPECT_FALSE(brake->interactable());
  EXPECT_FLOAT_EQ(brake->value(), 0.7f);
  EXPECT_FLOAT_EQ(loco->Brake(), 0.7f);

  // One frame must both unlock the slider and reverse the copy, so 0.3 reaches the locomotive
  // instead of its old 0.7 returning to the slider.
  autoBrakes->setIsOn(false);
  brake->setValue(0.3f);
  frame();
  EXPECT_FALSE(loco->AutomaticBrakes());
  EXPECT_TRUE(brake->interactable());
  EXPECT_FLOAT_EQ(loco->Brake(), 0.3f);
}

TEST_F(Panel, WeightPowerAndSlopeReadOuts) {
  ui->SetupTrain(loco);
  loco->trainTotalWeight = 125;
  loco->trainTotalPower = 12.5f;
  struct Case {
    float slope;
    const char* shown;
    float needle;
  };
  // The needle turns by twice the slope: 1.5 degrees gives 3, and -2 gives -4.
  for (Case c : {Case{1.5f, "1.50\u00B0", 3.0f}, Case{-2.0f, "-2.00\u00B0", -4.0f}, Case{0, "0.00\u00B0", 0}}) {
    loco->trainSlope = c.slope;
    frame();
    EXPECT_EQ(slope->text(), c.shown);
    Vec3 e = needle->transform().localEulerAngles();
    // Euler angles may come back in the range 0 to 360, so a reading of 356 is folded to -4 before
    // comparing.
    float z = e.z > 180 ? e.z - 360 : e.z;
    EXPECT_NEAR(z, c.needle, 1e-3f);
    EXPECT_NEAR(e.x, 0, 1e-3f);
  }
  EXPECT_EQ(weight->text(), "125");
  EXPECT_EQ(power->text(), "12.5");
}

TEST_F(Panel, MissingWidgetsSkipOnlyTheirStep) {
  ui->SetupTrain(loco);
  ui->accelerationSlider.reset();
  ui->brakeSlider.reset();
  ui->automaticBrakes.reset();
  ui->txtTrainWeight.reset();
  // With the throttle slider gone the reverser at 1 must not disturb this 0.3, and with the toggle
  // gone automatic brakes stay on. Speed and slope are still written, so a missing widget does not
  // end the frame.
  loco->Acceleration(0.3f);
  loco->AutomaticBrakes(true);
  loco->_speed_KPH = 12;
  loco->trainSlope = 1;
  reverser->setValue(1);
  frame();
  EXPECT_FLOAT_EQ(loco->Acceleration(), 0.3f);
  EXPECT_TRUE(loco->AutomaticBrakes());
  EXPECT_EQ(speed->text(), "12.0");
  EXPECT_EQ(slope->text(), "1.00\u00B0");
}

TEST_F(Panel, KeyboardInputTakesOverEverythingButTheSpeed) {
  // Attached before SetupTrain, because that call is where the panel picks up _playerInput.
  auto* keyboard = loco->sceneObject().addComponent<TrainPlayerInput>();
  keyboard->enablePlayerInput = true;
  ui->SetupTrain(loco);
  EXPECT_EQ(ui->_playerInput.get(), keyboard);
  loco->trainTotalWeight = 80;
  loco->Acceleration(0.25f);
  throttle->setValue(8);
  reverser->setValue(1);
  brake->setValue(1);
  loco->_speed_KPH = 22.2f;
  frame();
  EXPECT_EQ(speed->text(), "22.2");
  EXPECT_FLOAT_EQ(loco->Acceleration(), 0.25f);
  // The label is still empty because no earlier frame ran without keyboard input.
  EXPECT_EQ(weight->text(), "");
  // The flag is looked at again in the next frame, so the sliders regain control without a new
  // SetupTrain: 8 / 8 times 1 gives 1.
  keyboard->enablePlayerInput = false;
  frame();
  EXPECT_FLOAT_EQ(loco->Acceleration(), 1.0f);
  EXPECT_EQ(weight->text(), "80");
}

TEST_F(Panel, NothingHappensWithoutALocomotiveAndNullKeepsTheBinding) {
  frame();
  ui->Honk();
  ui->ToggleEngine();
  ui->CabinDoor();
  EXPECT_EQ(speed->text(), "");
  ui->SetupTrain(loco);
  // Passing null is ignored rather than unbinding, so the engine toggle below still reaches the
  // first locomotive.
  ui->SetupTrain(nullptr);
  EXPECT_EQ(ui->train.get(), loco);
  ui->ToggleEngine();
  EXPECT_TRUE(loco->EnginesOn());
}

TEST_F(Panel, CabActionsReachTheLocomotiveAndTheRightCabDoor) {
  auto* doors = loco->sceneObject().addComponent<TrainDoorsController>();
  auto* door = engine.createObject("Right cab door")->addComponent<TrainDoor>();
  doors->cabinDoorRight.reset(door);
  ui->SetupTrain(loco);
  // Three toggles run on, off, on; a call that merely switched the engines on would pass with one.
  ui->ToggleEngine();
  ui->ToggleEngine();
  ui->ToggleEngine();
  EXPECT_TRUE(loco->EnginesOn());
  ui->CabinDoor();
  EXPECT_TRUE(doors->CabinRightDoorOpen());
  EXPECT_TRUE(door->IsOpen());
  ui->CabinDoor();
  EXPECT_FALSE(doors->CabinRightDoorOpen());
  EXPECT_FALSE(doors->CabinLeftDoorOpen());
}

TEST_F(Panel, SetupTrainPointsTheCamerasAndRebuildsTheWagonPanel) {
  // Nothing here hands the wagon panel to the driver panel, so SetupTrain has to reach it by
  // itself, unlike the cameras, which are wired through cam.
  auto* wagons = engine.createObject("Wagon panel")->addComponent<UIWagonManager>();
  auto* cc = engine.createObject("Cameras")->addComponent<CamController>();
  auto* rig = engine.createObject("Chase")->addComponent<vcam::VirtualCamera>();
  cc->cams = {&rig->sceneObject()};
  ui->cam.reset(cc);
  ui->SetupTrain(loco);
  EXPECT_EQ(cc->train.get(), loco);
  EXPECT_EQ(rig->follow.get(), &loco->transform());
  EXPECT_EQ(rig->lookAt.get(), &loco->transform());
  EXPECT_EQ(wagons->train.get(), loco);
  EXPECT_EQ(wagons->drawUIIconsCalls, 1);

  TrainController_v3* second = makeLoco("Second");
  // Taken after the second locomotive exists, so the difference counts the redraw made by
  // SetupTrain alone.
  const int before = wagons->drawUIIconsCalls;
  ui->SetupTrain(second);
  EXPECT_EQ(rig->follow.get(), &second->transform());
  EXPECT_EQ(wagons->train.get(), second);
  EXPECT_EQ(wagons->drawUIIconsCalls, before + 1);
  // The old locomotive no longer hears the panel.
  loco->Acceleration(0);
  throttle->setValue(8);
  reverser->setValue(1);
  frame();
  EXPECT_FLOAT_EQ(loco->Acceleration(), 0);
  EXPECT_FLOAT_EQ(second->Acceleration(), 1);
}

TEST_F(Panel, ADestroyedLocomotiveUnbindsThePanel) {
  ui->SetupTrain(loco);
  // The object is gone at once, so the panel's reference must already read as empty in the very
  // next frame. Reaching the end without a crash is the whole check.
  engine.destroyImmediate(&loco->sceneObject());
  frame();  // must not touch the gone locomotive
  ui->Honk();
  SUCCEED();
}

TEST(TrainAutomationTest, WritesThrottleAndBrakeUnclamped) {
  Engine engine;
  log::setEcho(false);
  auto* loco = engine.createObject("Loco")->addComponent<TrainController_v3>();
  auto* a = engine.createObject("Automation")->addComponent<TrainAutomation>();
  a->SetAcceleration(1);  // no locomotive yet: nothing
  a->_locomotive.reset(loco);
  a->SetAcceleration(2.5f);
  a->SetBrakes(-0.5f);
  a->Honk();
  // Both values pass through unchanged, 2.5 and -0.5 included, so limiting them is left to the
  // caller.
  EXPECT_FLOAT_EQ(loco->acceleration, 2.5f);
  EXPECT_FLOAT_EQ(loco->brake, -0.5f);
  log::setEcho(true);
}

TEST(TrainSpeedMonitorTest, ShowsTheSpeedInTheLocomotivesUnit) {
  Engine engine;
  log::setEcho(false);
  SceneObject* o = engine.createObject("Loco");
  auto* loco = o->addComponent<TrainController_v3>();
  auto* monitor = o->addComponent<TrainSpeedMonitor>();
  auto* text = engine.createObject("Out")->addComponent<Text>();
  monitor->outputText.reset(text);
  // The two speeds are set independently, so the text reveals which field was read for each unit.
  loco->_speed_KPH = 5.27f;
  loco->_speed_MPH = 3.27f;
  monitor->onFrame();
  EXPECT_EQ(text->text(), "05.3 KPH");
  loco->speedUnit = SpeedUnits::mph;
  monitor->onFrame();
  EXPECT_EQ(text->text(), "03.3 MPH");
  // A unit outside the enum leaves the old text standing, yet _mph still becomes 50: the speeds
  // are sampled before the unit is chosen.
  loco->speedUnit = static_cast<SpeedUnits>(7);
  loco->_speed_MPH = 50;
  monitor->onFrame();
  EXPECT_EQ(text->text(), "03.3 MPH");
  EXPECT_FLOAT_EQ(monitor->_mph, 50);
  log::setEcho(true);
}

}  // namespace
