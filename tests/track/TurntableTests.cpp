// Turntables: exit buttons offered, turning step by step to the target and snapping onto it, the
// screen opened by the floating button and closed on arrival, wagons woken, and bad settings.
#include <gtest/gtest.h>

#include "platform/audio/AudioSystem.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/ui/Ui.h"
#include "tests/support/AudioClips.h"
#include "track/TurnTable.h"
#include "track/TurntableButton.h"
#include "track/TurntableUI.h"
#include "train/Wagon_v3.h"
#include "game/RBStopper.h"

using namespace platform;
using namespace platform::audio;

namespace {


// The fixture builds one turntable with its screen, camera, sounds and exit buttons, all wired
// before the first frame so that the scene starts with its references set. The audio system is
// declared before the engine, so it outlives it, and the destructor takes it out of the engine
// while both still exist.
struct Turntable : ::testing::Test {
  AudioSystem audio{AudioSystem::Output::Silent};
  Engine engine;
  TurnTable* table = nullptr;
  Transform* pivot = nullptr;
  TurntableUI* ui = nullptr;
  SceneObject *screen, *cams, *controls, *back, *ownCamera;
  AudioSource *loop, *hit;
  ui::RectTransform* picture = nullptr;
  log::Capture log;

  AudioSource* sound(const char* name, bool looping) {
    auto* s = engine.createObject(name)->addComponent<AudioSource>();
    s->setClip(testsupport::monoClip(2));
    s->setLoop(looping);
    return s;
  }

  Turntable() {
    log::setEcho(false);
    engine.addSystem(&audio);
    SceneObject* root = engine.createObject("Yard turntable");
    pivot = &engine.createObject("Bridge", root)->transform();
    table = root->addComponent<TurnTable>();
    table->pivot.reset(pivot);
    table->cemera.reset(ownCamera = engine.createObject("Turntable camera"));
    table->sfxLoop.reset(loop = sound("Motor", true));
    table->sfxHit.reset(hit = sound("Arrival", false));
    ui = engine.createObject("Turntable screen")->addComponent<TurntableUI>();
    ui->turntableUI.reset(screen = engine.createObject("Screen"));
    ui->cameras.reset(cams = engine.createObject("Cameras"));
    ui->controlls.reset(controls = engine.createObject("Controls"));
    ui->btnBack.reset(back = engine.createObject("Back", screen));
    picture = engine.createObject("Bridge picture", screen)->addComponent<ui::RectTransform>();
    ui->uiRail.reset(picture);
    // Exit buttons stand 15 degrees apart, 24 to the circle, so a button's index is its angle
    // divided by 15: 90 degrees is button 6 and 345 is button 23.
    for (int i = 0; i < 24; ++i) ui->btns.emplace_back(engine.createObject("Exit " + std::to_string(i), screen));
    engine.frame(0.02f);  // the scene starts
  }
  ~Turntable() override {
    engine.removeSystem(&audio);
    log::setEcho(true);
  }

  // Physics steps from `from` toward `to` until the turntable stops, with the angles it passed.
  int turn(float from, float to, std::vector<float>* angles = nullptr, int limit = 2000) {
    // The bridge is set to its start angle before the table is bound and the turn ordered. The
    // steps are then called by hand, without engine frames, so the count returned is exactly the
    // number of physics steps the turn took.
    pivot->setLocalEulerAngles({0, from, 0});
    ui->SetupTurntable(table);
    ui->Turn(to);
    int steps = 0;
    // The limit ends the loop if a turn does not arrive, so a failure shows up as a wrong count
    // and not as a hang.
    while (table->rotating && steps < limit) {
      table->onPhysicsStep();
      ++steps;
      // The arriving step clears `rotating`, so its angle is left out: a turn that takes 6 steps
      // records 5 angles.
      if (angles && table->rotating) angles->push_back(table->Angle());
    }
    return steps;
  }
};

TEST_F(Turntable, TheScreenIsSetWhenTheSceneStarts) { EXPECT_EQ(TurntableUI::Instance.get(), ui); }

TEST_F(Turntable, ShowsExactlyTheExitButtonsItOffers) {
  table->availableRails = {0, 90, 180};
  ui->SetupTurntable(table);
  for (int i = 0; i < 24; ++i) EXPECT_EQ(ui->btns[i]->activeSelf(), i == 0 || i == 6 || i == 12) << i;
  // The second list shares no angle with the first, so this also shows that buttons offered
  // earlier are hidden again.
  table->availableRails = {15, 345};
  ui->SetupTurntable(table);
  for (int i = 0; i < 24; ++i) EXPECT_EQ(ui->btns[i]->activeSelf(), i == 1 || i == 23) << i;
}

TEST_F(Turntable, TurnsStepByStepThenSnapsOntoTheTarget) {
  struct Case {
    float from, to;
    int turningSteps;
  };
  // 350 -> 10 goes down through 180: plain comparison, no wrap-around.
  for (Case c : {Case{0, 90, 90}, Case{350, 10, 340}, Case{90, 0, 90}, Case{10.3f, 15, 5}, Case{0, 0.4f, 0}}) {
    // The screen is opened again for each case; otherwise finding it closed could be the work of
    // the turn before.
    screen->setActive(true);
    int steps = turn(c.from, c.to);
    // The extra step is the one that snaps. From 10.3 to 15 the bridge passes 11.3, 12.3, 13.3,
    // 14.3 and 15.3, then the sixth step sets it to 15. From 0 to 0.4 it is close enough at the
    // start, so the only step is the snap.
    EXPECT_EQ(steps, c.turningSteps + 1) << c.from << " -> " << c.to;
    EXPECT_FLOAT_EQ(pivot->localEulerAngles().y, c.to) << c.from << " -> " << c.to;
    EXPECT_FALSE(screen->activeSelf());
  }
}

TEST_F(Turntable, PassesTheWorkedAnglesOnTheWay) {
  std::vector<float> angles;
  turn(10.3f, 15, &angles);
  ASSERT_EQ(angles.size(), 5u);
  for (int i = 0; i < 5; ++i) EXPECT_NEAR(angles[i], 11.3f + i, 1e-3f);
  angles.clear();
  turn(350, 10, &angles);
  // Index 169 is the angle after 170 steps of one degree: 350 - 170 = 180.
  EXPECT_NEAR(angles[169], 180.0f, 1e-3f);  // down through 180
}

TEST_F(Turntable, ATurnDownToZeroDoesNotGoRoundAgain) {
  // 0.7 -> 0 passes a little below 0, which reads back as 359.7.
  EXPECT_EQ(turn(0.7f, 0), 2);
  // The first step goes from 0.7 to -0.3 and the second snaps to 0. Taking the 359.7 at face value
  // would cost another trip round the circle.
  EXPECT_NEAR(pivot->localEulerAngles().y, 0.0f, 1e-4f);
}

TEST_F(Turntable, ArrivalPlaysTheHitClosesTheScreenAndRestoresTheView) {
  TurntableButton* button = engine.createObject("Turntable button")->addComponent<TurntableButton>();
  button->turntable.reset(table);
  button->turntableUI.reset(screen);
  button->cameras.reset(cams);
  button->controlsUI.reset(controls);
  button->tb_camera.reset(ownCamera);
  // The screen and the table's own camera are hidden first, so that the click can be seen to turn
  // them on.
  screen->setActive(false);
  ownCamera->setActive(false);
  button->Click();
  EXPECT_EQ(ui->currentTable.get(), table);
  EXPECT_TRUE(screen->activeSelf());
  EXPECT_TRUE(ownCamera->activeSelf());
  EXPECT_FALSE(cams->activeSelf());
  EXPECT_FALSE(controls->activeSelf());

  ui->Turn(90);
  EXPECT_FALSE(back->activeSelf()) << "no way back while turning";
  // At one degree a step, 45 frames of 0.02 s bring the bridge about halfway to 90, where the
  // motor must sound and the arrival must not.
  for (int i = 0; i < 45; ++i) engine.frame(0.02f);
  EXPECT_TRUE(loop->isPlaying());
  EXPECT_FALSE(hit->isPlaying());
  EXPECT_TRUE(table->rotating);
  // The picture turns with the bridge, seen from above.
  EXPECT_NEAR(math::eulerAngles(picture->transform().rotation()).z, 360.0f - pivot->eulerAngles().y, 1.5f);
  // About 46 steps remain, so 60 leaves some slack. The loop stops on arrival, while the 2 s
  // arrival clip is still playing and can be checked.
  for (int i = 0; i < 60 && table->rotating; ++i) engine.frame(0.02f);
  EXPECT_FALSE(table->rotating);
  EXPECT_FALSE(loop->isPlaying());
  EXPECT_TRUE(hit->isPlaying());
  EXPECT_TRUE(back->activeSelf());
  EXPECT_FALSE(screen->activeSelf());
  EXPECT_FALSE(ownCamera->activeSelf());
  EXPECT_TRUE(cams->activeSelf());
  EXPECT_TRUE(controls->activeSelf());
}

TEST_F(Turntable, BadSpeedsTurnAtOneAndBadTargetsAreBroughtIntoTheCircle) {
  struct Case {
    float speed, from, to, arrives;
    int steps;
  };
  // The first three cases turn one degree a step whatever speed is set: 90 degrees at speed 2
  // takes 91 steps, snap included. The others bring the target into 0 to 360: 450 becomes 90, -90
  // becomes 270, and 360 becomes 0, where the bridge already stands.
  for (Case c : {Case{2, 0, 90, 90, 91}, Case{0, 0, 30, 30, 31}, Case{-1, 30, 0, 0, 31}, Case{1, 0, 450, 90, 91},
                 Case{1, 0, -90, 270, 271}, Case{1, 0, 360, 0, 1}}) {
    log.clear();
    table->rotationSpeed = c.speed;
    EXPECT_EQ(turn(c.from, c.to), c.steps) << c.speed << " " << c.to;
    EXPECT_FLOAT_EQ(table->target, c.arrives);
    if (c.speed != 1) EXPECT_TRUE(log.contains(log::Level::Warning, "Yard turntable")) << c.speed;
  }
}

TEST_F(Turntable, WithoutALoopSoundTheFirstStepStillComesOnce) {
  table->sfxLoop.reset();
  log.clear();
  turn(0, 10);
  // Waking a wagon logs a message with its name, so a count of zero shows that none was reported
  // here.
  EXPECT_EQ(log.count(log::Level::Message), 0) << "no wagons, nothing woken, nothing logged";
  EXPECT_TRUE(hit->isPlaying());
}

TEST_F(Turntable, NoTableBoundDoesNothing) {
  ui->currentTable.reset();
  screen->setActive(true);
  ui->Turn(90);
  // Without a table, Hide leaves the screen as it is, so both the screen and the back button stay
  // active.
  ui->Hide();
  EXPECT_TRUE(screen->activeSelf());
  EXPECT_TRUE(back->activeSelf());
  EXPECT_FALSE(table->rotating);
}

// Frozen wagons whose collider reaches into the 30 m sphere are woken when the turn starts.
TEST(TurntableWagons, WakesFrozenWagonsWithinThirtyMetres) {
  log::setEcho(false);
  physics::PhysicsSystem physics;
  Engine engine;
  engine.addSystem(&physics);
  struct Case {
    const char* name;
    float x;  // the wagon's 14 m box reaches 1 m either side of its centre across the line
    bool woken;
  };
  std::vector<std::pair<Case, RBStopper*>> wagons;
  // The edge wagon's centre lies outside the 30 m, but its near face is at 30.5 - 1 = 29.5, so it
  // counts as inside: the collider decides, not the centre. The far wagon's near face is at 39.
  for (Case c : {Case{"Near wagon", 10, true}, Case{"Edge wagon", 30.5f, true}, Case{"Far wagon", 40, false}}) {
    SceneObject* o = engine.createObject(c.name);
    o->transform().setPosition({c.x, 0, 0});
    auto* body = o->addComponent<physics::Rigidbody>();
    // Nothing carries the wagons here, so gravity would pull them away from where they were
    // placed.
    body->useGravity = false;
    auto* box = o->addComponent<physics::BoxCollider>();
    box->size = {2, 2, 14};
    auto* stopper = o->addComponent<RBStopper>();
    stopper->rigidbody.reset(body);
    o->addComponent<Varnock::RailroadSystem::Wagon_v3>();
    wagons.push_back({c, stopper});
  }
  SceneObject* root = engine.createObject("Turntable");
  auto* table = root->addComponent<TurnTable>();
  table->pivot.reset(&engine.createObject("Bridge", root)->transform());
  engine.frame(0.02f);
  for (auto& [c, s] : wagons) s->SetFreeze(true);
  // The capture is made after the setup, so the names looked for below come from the turn itself.
  log::Capture log;
  table->StartTurn(10);
  // One step is enough to show the waking; the turn need not arrive.
  table->onPhysicsStep();
  for (auto& [c, s] : wagons) {
    EXPECT_EQ(s->rigidbody->constraints != RBStopper::FreezeAll, c.woken) << c.name;
    EXPECT_EQ(log.contains(log::Level::Message, c.name), c.woken) << c.name;
  }
  engine.removeSystem(&physics);
  log::setEcho(true);
}

}  // namespace
