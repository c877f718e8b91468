// Every service of the game scene played to its end by a driver program on the panel: each step
// starts when the train reaches its trigger, its voice-over plays with its subtitles on time, no
// error is logged, and the finish panel comes; a too-fast coupling ends on the failure panel.
#include <gtest/gtest.h>

#include "game/StandardAdsManager.h"
#include "platform/ads/AdsSystem.h"

#include <cmath>
#include <cstdio>
#include <memory>

#include "GameRun.h"
#include "game/DescriptionUIText.h"
#include "game/LobbyScene.h"
#include "game/LocomotiveDetails.h"
#include "game/UILobbyServiceButton.h"
#include "game/Task.h"
#include "game/TaskManager.h"
#include "game/TaskVoiceOver.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/ui/Ui.h"
#include "track/RailroadSwitch_v3.h"
#include "train/TrainController_v3.h"

using namespace platform;
using Varnock::RailroadSystem::RailroadSwitch_v3;
using Varnock::RailroadSystem::TrainController_v3;

#ifndef E2E_SCRIPTS
#define E2E_SCRIPTS "."
#endif

namespace {

struct Services : ::testing::Test {
  audio::AudioSystem sound;  // silent, but it keeps each source's play state
  std::unique_ptr<physics::PhysicsSystem> world = std::make_unique<physics::PhysicsSystem>();
  std::unique_ptr<e2e::GameRun> run;
  std::unique_ptr<log::Capture> logs;
  TaskManager* manager = nullptr;
  // What the subtitle line showed, each time it changed, and when each step started.
  std::vector<std::pair<float, std::string>> shown;
  std::vector<float> stepStarted;

  Services() { log::setEcho(false); }
  ~Services() override {
    run.reset();
    world.reset();
    log::setEcho(true);
  }

  void start(int service) {
    logs = std::make_unique<log::Capture>();
    run = std::make_unique<e2e::GameRun>(std::string(E2E_SCRIPTS) + "/idle.txt", 3, world.get(), [this, service] {
      Engine::current().addSystem(&sound);
      Prefs::setString("GAME-MODE", "SERVICE");
      Prefs::setInt("TASK-ID", service);
    });
    ASSERT_TRUE(run->ok()) << run->error;
    run->frames(1);
    manager = TaskManager::Instance.get();
    ASSERT_NE(manager, nullptr);
    ASSERT_NE(task(), nullptr) << "the service did not start";
    ASSERT_NE(run->locomotive(), nullptr);
    stepStarted = {Time::time()};
    watch();
    run->panel()->automaticBrakes->setIsOn(false);  // the driver holds the speed with throttle and brake
  }
  Task* task() const { return manager ? manager->task.get() : nullptr; }
  int step() const { return task() ? task()->currentStep : -1; }
  TrainController_v3* loco() const { return run->locomotive(); }
  float x() const { return loco()->transform().position().x; }
  float z() const { return loco()->transform().position().z; }
  bool shownNow(const char* panel) const {
    SceneObject* o = run->engine.find(std::string("Canvas/") + panel);
    return o && o->activeInHierarchy();
  }
  RailroadSwitch_v3* points(const char* junction) const {
    SceneObject* j = run->engine.find(junction);
    return j ? j->getComponentInChildren<RailroadSwitch_v3>() : nullptr;
  }
  void watch() {
    const std::string& now = manager->txtSubtitle->text();
    // On the engine's clock, the one the subtitle waits count on.
    if (shown.empty() || shown.back().second != now) shown.emplace_back(Time::time(), now);
    while (static_cast<int>(stepStarted.size()) <= step()) {
      stepStarted.push_back(Time::time());
      if (TaskStep* s = task()->CurrentStep(); s && s->voiceOver)
        EXPECT_TRUE(s->voiceOver->voiceOver && s->voiceOver->voiceOver->isPlaying()) << "step " << step() << "'s voice is silent";
    }
  }
  void frame() {
    run->frames(1);
    watch();
  }
  // One frame of a driver aiming at `kph` in direction `dir`: throttle below it, brake above it.
  void drive(float dir, float kph) {
    auto* panel = run->panel();
    panel->directionSlider->setValue(dir);
    const float v = std::fabs(loco()->Speed_KPH());
    panel->accelerationSlider->setValue(v < kph - 0.3f ? 4.0f : 0.0f);
    panel->brakeSlider->setValue(v > kph + 1.0f ? 0.6f : 0.0f);
    frame();
  }
  // Drives until the locomotive's centre passes `target` along x, then stops it.
  void driveTo(float target, float dir, float kph, float maxSeconds = 120) {
    const float until = run->seconds() + maxSeconds;
    while (run->seconds() < until && (dir > 0 ? x() < target : x() > target)) drive(dir, kph);
    EXPECT_TRUE(dir > 0 ? x() >= target : x() <= target) << "the train did not reach x = " << target << " (at " << x() << ")";
    stop();
  }
  void stop() {
    run->panel()->accelerationSlider->setValue(0);
    run->panel()->brakeSlider->setValue(1);
    for (int i = 0; i < 60 * 30 && std::fabs(loco()->Speed_KPH()) > 0.05f; ++i) frame();
    run->panel()->brakeSlider->setValue(0);
  }
  void wait(float seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60); ++i) frame();
  }
  // Each step's voice-over played, and each of its lines came up at its time after the step
  // started (unless the next step began first).
  void expectSubtitlesOnTime() {
    for (std::size_t k = 0; k < task()->steps.size() && k < stepStarted.size(); ++k) {
      TaskVoiceOver* voice = task()->steps[k].voiceOver.get();
      if (!voice) continue;
      const float next = k + 1 < stepStarted.size() ? stepStarted[k + 1] : 1e9f;
      for (const voiceOverTexts& line : voice->subtitles) {
        const float due = stepStarted[k] + line.time;
        if (due >= next) continue;
        bool onTime = false;
        // Steps start in a physics step, whose clock runs up to one step (0.02 s) off the frame's.
        for (auto& [at, text] : shown) onTime = onTime || (text == line.text && std::fabs(at - due) <= 0.045f);
        EXPECT_TRUE(onTime) << "step " << k << ": \"" << line.text << "\" not shown at " << due << " s";
      }
    }
  }
  void playFirstRun();
  void expectFinishedCleanly() {
    EXPECT_TRUE(shownNow("Finish panel"));
    EXPECT_FALSE(shownNow("Failure panel"));
    EXPECT_TRUE(shownNow("Driving controls"));
    expectSubtitlesOnTime();
    for (const auto& e : logs->entries())
      EXPECT_NE(e.level, log::Level::Error) << e.text;
    if (::testing::Test::HasFailure())
      for (auto& [at, text] : shown) std::printf("  %.3f %s\n", at, text.c_str());
    std::printf("service %s: finished after %.1f s of game time, steps started at", task()->t_title.c_str(), run->seconds());
    for (float t : stepStarted) std::printf(" %.3f", t);
    std::printf("\n");
  }
};

// Service 00 from its start to the finish panel.
void Services::playFirstRun() {
  EXPECT_EQ(step(), 0);
  auto* voice = task()->steps[0].voiceOver.get();
  ASSERT_NE(voice, nullptr);
  ASSERT_TRUE(voice->voiceOver);
  EXPECT_TRUE(voice->voiceOver->isPlaying());
  EXPECT_TRUE(shownNow("Subtitle bar"));
  driveTo(200, 1, 25);
  EXPECT_EQ(step(), 0) << "advanced before the platform trigger";
  driveTo(250, 1, 25);
  EXPECT_EQ(step(), 1);
  EXPECT_TRUE(points("Loop west junction")->Activated);
  EXPECT_TRUE(points("Loop east junction")->Activated);
  driveTo(375, 1, 25);
  EXPECT_EQ(step(), 2);
  EXPECT_NEAR(z(), -4.5f, 0.3f) << "the train is not on the passing loop";
  driveTo(530, 1, 30);
  EXPECT_EQ(step(), 3);
  wait(7);
  expectFinishedCleanly();
}

// The finish panel loads an interstitial; DRIVE ON shows it over everything and its CLOSE takes
// it away. Nothing showed while driving.
TEST_F(Services, TheFinishPanelBringsAnInterstitialThatItsCloseButtonTakesAway) {
  ads::AdsSystem adsSystem;
  start(0);
  if (HasFatalFailure()) return;
  run->engine.addSystem(&adsSystem);
  playFirstRun();
  EXPECT_EQ(ads::MobileAds::loadsStarted(), 1) << "one load, when the finish panel opened";
  wait(1);
  auto* ads = StandardAdsManager::Instance.get();
  ASSERT_TRUE(ads && ads->interstitial);
  EXPECT_EQ(ads::InterstitialAd::showingCount(), 0);
  run->engine.find("Canvas/Finish panel/Box/Buttons/Drive on button")->getComponent<ui::Button>()->press();
  run->frames(2);
  ASSERT_EQ(ads::InterstitialAd::showingCount(), 1);
  EXPECT_FALSE(shownNow("Finish panel"));
  ui::Button* close = nullptr;
  for (auto* b : ads->interstitial->overlay()->getComponentsInChildren<ui::Button>()) close = b;
  ASSERT_TRUE(close);
  close->press();
  run->frames(2);
  EXPECT_EQ(ads::InterstitialAd::showingCount(), 0);
  EXPECT_EQ(logs->count(log::Level::Error), 0);
  run->engine.removeSystem(&adsSystem);
}

TEST_F(Services, FirstRunThroughTheYardAndThePassingLoop) {
  start(0);
  if (HasFatalFailure()) return;
  playFirstRun();
  if (HasFatalFailure()) return;

  // RESTART on the finish panel starts the same service again from its beginning.
  TaskManager* before = manager;
  run->engine.find("Canvas/Finish panel/Box/Buttons/Restart button")->getComponent<ui::Button>()->press();
  run->frames(2);
  manager = TaskManager::Instance.get();
  ASSERT_NE(manager, nullptr);
  EXPECT_NE(manager, before);
  EXPECT_EQ(step(), 0);
  EXPECT_NEAR(x(), 160.0f, 1.0f);
  EXPECT_FALSE(shownNow("Finish panel"));
}

// The whole way a player takes: in the lobby the second locomotive and its second paint, the
// first service from its button, played to its finish, and MAIN MENU back to the same choice.
TEST_F(Services, FromTheLobbyTheFirstServiceToItsFinishAndBackToTheSameChoice) {
  logs = std::make_unique<log::Capture>();
  run = std::make_unique<e2e::GameRun>(std::string(E2E_SCRIPTS) + "/idle.txt", 3, world.get(),
                                       [this] { Engine::current().addSystem(&sound); });
  ASSERT_TRUE(run->ok()) << run->error;
  ASSERT_TRUE(run->engine.loadSceneNow(0, run->error)) << run->error;
  run->frames(2);
  auto press = [&](const char* path) {
    SceneObject* o = run->engine.find(path);
    ASSERT_NE(o, nullptr) << path;
    o->getComponent<ui::Button>()->press();
    run->frames(2);
  };
  press("Canvas/Locomotive panel/Locomotive stepper/Next");
  press("Canvas/Locomotive panel/Paint stepper/Next");
  press("Canvas/Locomotive panel/Services button");
  auto* lobby = run->engine.findObjectOfType<LobbyScene>();
  ASSERT_NE(lobby, nullptr);
  EXPECT_EQ(lobby->selectedLoco, 1);
  UILobbyServiceButton* first = nullptr;
  for (auto* b : run->engine.findObjectsOfType<UILobbyServiceButton>())
    if (b->taskID == 0 && b->sceneObject().activeInHierarchy()) first = b;
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->txt_btnTitle->text(), "00. First Run");
  first->getComponent<ui::Button>()->press();
  run->frames(2);
  ASSERT_EQ(run->engine.activeSceneIndex(), 1);
  manager = TaskManager::Instance.get();
  ASSERT_NE(manager, nullptr);
  ASSERT_NE(task(), nullptr);
  stepStarted = {Time::time()};
  shown.clear();
  watch();
  run->panel()->automaticBrakes->setIsOn(false);
  playFirstRun();
  if (HasFatalFailure()) return;

  press("Canvas/Finish panel/Box/Buttons/Main menu button");
  ASSERT_EQ(run->engine.activeSceneIndex(), 0);
  lobby = run->engine.findObjectOfType<LobbyScene>();
  ASSERT_NE(lobby, nullptr);
  EXPECT_EQ(lobby->selectedLoco, 1);
  ASSERT_TRUE(lobby->locos[1]);
  EXPECT_TRUE(lobby->locos[1]->activeSelf());
  EXPECT_EQ(lobby->locos[1]->getComponent<LocomotiveDetails>()->selectedPaint, 1);
  EXPECT_EQ(Prefs::getInt("SELECTED-LOCOMOTIVE", -1), 1);
}

TEST_F(Services, WagonsForTheTownCoupledInTheSidingAndPushedToThePlatform) {
  start(1);
  if (HasFatalFailure()) return;
  EXPECT_TRUE(points("Siding 1 junction")->Activated);
  driveTo(175, 1, 12);
  EXPECT_EQ(step(), 0);
  EXPECT_LT(z(), -2.0f) << "the train did not take the siding";
  // Buffer up slowly until both wagons are on the train; each coupling stops it.
  for (int i = 0; i < 60 * 120 && loco()->wagons.size() < 2; ++i) drive(1, 6);
  ASSERT_EQ(loco()->wagons.size(), 2u) << "stopped at x = " << x();
  EXPECT_EQ(step(), 1);
  EXPECT_FALSE(shownNow("Failure panel"));
  stop();
  driveTo(70, -1, 15);
  wait(3);  // the wagons' trigger moves on two seconds after they are clear
  EXPECT_EQ(step(), 2);
  EXPECT_FALSE(points("Siding 1 junction")->Activated);
  driveTo(226, 1, 15);
  EXPECT_EQ(step(), 3);
  EXPECT_NEAR(z(), 0.0f, 0.3f);
  EXPECT_EQ(loco()->wagons.size(), 2u);
  wait(7);
  expectFinishedCleanly();
}

TEST_F(Services, EngineChangeHandsTheElectricOverOnThePassingLoop) {
  start(2);
  if (HasFatalFailure()) return;
  TrainController_v3* diesel = loco();
  driveTo(250, 1, 25);
  EXPECT_EQ(step(), 1);
  ASSERT_NE(loco(), diesel) << "the electric was not handed over";
  TrainController_v3* electric = loco();
  EXPECT_NEAR(electric->transform().position().z, -4.5f, 0.3f);
  EXPECT_TRUE(points("Loop east junction")->Activated);
  driveTo(510, 1, 30);
  EXPECT_EQ(step(), 2);
  EXPECT_NEAR(z(), 0.0f, 0.3f);
  driveTo(650, 1, 30);
  EXPECT_EQ(step(), 3);
  wait(7);
  EXPECT_LT(std::fabs(diesel->Speed_KPH()), 0.1f) << "the diesel was left running";
  EXPECT_LT(diesel->transform().position().x, 300.0f);
  expectFinishedCleanly();
}

TEST_F(Services, ATooFastCouplingEndsOnTheFailurePanelWithTheControlsHidden) {
  start(1);
  if (HasFatalFailure()) return;
  for (int i = 0; i < 60 * 120 && loco()->wagons.empty(); ++i) drive(1, 25);
  ASSERT_FALSE(loco()->wagons.empty());
  EXPECT_TRUE(shownNow("Failure panel"));
  EXPECT_FALSE(shownNow("Driving controls"));
  wait(3);
  auto* typed = run->engine.find("Canvas/Failure panel/Box/Message")->getComponent<ui::Text>();
  EXPECT_EQ(typed->text(), "Coupling Too Fast");
  EXPECT_TRUE(shownNow("Failure panel/Box/Buttons"));
  for (const auto& e : logs->entries()) EXPECT_NE(e.level, log::Level::Error) << e.text;
}

}  // namespace
