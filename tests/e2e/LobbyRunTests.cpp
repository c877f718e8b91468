// Whole-game runs from the lobby, headless from scripted taps: the choice of locomotive and paint
// carried into free build and kept in a new run, each locomotive in free build with its paint (the
// steam one with its tender), pause, restart and the way back, a service started from its button,
// and equal runs ending equal.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <unistd.h>

#include <dirent.h>

#include "game/GamePause.h"
#include "game/SettingsManager.h"
#include "platform/ads/Ads.h"
#include "platform/ads/AdsSystem.h"
#include "platform/render/RenderSettings.h"
#include "platform/vcam/VirtualCameraBase.h"
#include "game/LobbyScene.h"
#include "game/LocomotiveDetails.h"
#include "game/StateHash.h"
#include "platform/input/InputSystem.h"
#include "platform/input/ScriptedInputBackend.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/ui/UISystem.h"
#include "track/DemoUI_v3.h"
#include "train/TrainController_v3.h"
#include "train/Wagon_v3.h"

using namespace platform;
using Varnock::RailroadSystem::TrainController_v3;

#ifndef E2E_SCRIPTS
#define E2E_SCRIPTS "."
#endif

namespace {

std::string script(const char* name) { return std::string(E2E_SCRIPTS) + "/" + name; }

// A run of the game from the lobby, as the desktop program starts it, on a given preference file.
struct LobbyRun {
  Engine engine;
  physics::PhysicsSystem world;
  ui::UISystem ui;
  ads::AdsSystem adsSystem;
  std::unique_ptr<input::ScriptedInputBackend> backend;
  std::unique_ptr<input::InputSystem> input;
  std::string error;

  LobbyRun(const std::string& prefs, const std::string& scriptFile, std::uint64_t seed, int scene = 0) {
    Prefs::open(prefs);
    Random::seed(seed);
    if (!scriptFile.empty()) backend = input::ScriptedInputBackend::load(scriptFile, error);
    input = std::make_unique<input::InputSystem>(backend.get());
    engine.addSystem(input.get());
    engine.addSystem(&ui);
    ui.setScreenSize({1280, 720});
    engine.addSystem(&world);
    engine.addSystem(&adsSystem);
    if (error.empty()) engine.loadSceneNow(scene, error);
  }
  ~LobbyRun() {
    engine.loadSceneDocument(json{{"objects", json::array()}}, "empty", error);
    engine.removeSystem(&adsSystem);
    engine.removeSystem(&world);
    engine.removeSystem(&ui);
    engine.removeSystem(input.get());
    Prefs::saveIfDirty();
  }
  // With loads in steps the loop goes on with a load between frames, as the browser's does, in
  // the smallest steps there are; `loadSteps` counts them.
  int loadSteps = 0;
  void seconds(float s) {
    for (int i = 0; i < static_cast<int>(s * 60); ++i) {
      while (engine.sceneLoading()) {
        engine.continueSceneLoad(0, error);
        ++loadSteps;
      }
      engine.frame(1.0f / 60.0f);
    }
  }
  TrainController_v3* locomotive() const {
    DemoUI_v3* p = DemoUI_v3::instance.get();
    return p ? p->train.get() : nullptr;
  }
  SceneObject* root(const std::string& name) {
    for (auto& r : engine.scene().roots())
      if (r->name() == name) return r.get();
    return nullptr;
  }
};

// The material on a painted locomotive's shell (its details' first renderer).
std::string paintOf(const LocomotiveDetails& d) {
  if (d.allRenderes.empty() || !d.allRenderes[0] || d.allRenderes[0]->materials.empty()) return "";
  return d.allRenderes[0]->materials[0]->path;
}

struct FromTheLobby : ::testing::Test {
  std::filesystem::path prefs =
      std::filesystem::temp_directory_path() / ("lobby_run_prefs_" + std::to_string(::getpid()) + ".json");
  log::Capture capture;
  FromTheLobby() {
    log::setEcho(false);
    std::filesystem::remove(prefs);
  }
  ~FromTheLobby() override {
    std::filesystem::remove(prefs);
    log::setEcho(true);
  }
};

TEST_F(FromTheLobby, TheChosenLocomotiveAndPaintDriveInFreeBuildAndStayChosenInANewRun) {
  {
    LobbyRun run(prefs.string(), script("lobby_free_build.txt"), 5);
    ASSERT_TRUE(run.error.empty()) << run.error;
    EXPECT_EQ(run.engine.activeSceneIndex(), 0);
    run.seconds(1.7f);
    ASSERT_EQ(run.engine.activeSceneIndex(), 1);
    EXPECT_EQ(Prefs::getInt("SELECTED-LOCOMOTIVE", -1), 1);
    EXPECT_EQ(Prefs::getInt("LocoPaint_electric", -1), 1);
    EXPECT_EQ(Prefs::getString("GAME-MODE"), "FREEBUILD");
    run.seconds(10);
    TrainController_v3* loco = run.locomotive();
    ASSERT_TRUE(loco);
    auto* details = loco->getComponent<LocomotiveDetails>();
    ASSERT_TRUE(details);
    EXPECT_EQ(details->locoID, "electric");
    EXPECT_EQ(paintOf(*details), "materials/stock/electric_red.json");
    EXPECT_GT(std::fabs(loco->Speed_KPH()), 5.0f);  // the player drives it off
    EXPECT_EQ(capture.count(log::Level::Error), 0) << (capture.entries().empty() ? "" : capture.entries().back().text);
  }
  // A new run on the same preference file opens the lobby on the same choice.
  LobbyRun again(prefs.string(), "", 6);
  again.seconds(0.1f);
  auto* lobby = again.engine.findObjectOfType<LobbyScene>();
  ASSERT_TRUE(lobby);
  EXPECT_EQ(lobby->selectedLoco, 1);
  SceneObject* electric = again.root("Electric");
  ASSERT_TRUE(electric);
  EXPECT_TRUE(electric->activeSelf());
  EXPECT_FALSE(again.root("Diesel")->activeSelf());
  EXPECT_EQ(paintOf(*electric->getComponent<LocomotiveDetails>()), "materials/stock/electric_red.json");
}

TEST_F(FromTheLobby, FreeBuildWithEachLocomotiveShowsItsPaintAndTheSteamOneCouplesItsTender) {
  struct Case {
    int loco;
    const char* id;
    const char* paint;  // the second of each
    int vehicles;       // coupled behind the locomotive before it moves
  };
  for (Case c : {Case{0, "diesel", "materials/stock/diesel_blue.json", 4}, Case{1, "electric", "materials/stock/electric_red.json", 4},
                 Case{2, "steam", "materials/stock/steam_green.json", 5}}) {
    std::filesystem::remove(prefs);
    Prefs::open(prefs.string());
    Prefs::setString("GAME-MODE", "FREEBUILD");
    Prefs::setInt("SELECTED-LOCOMOTIVE", c.loco);
    Prefs::setInt(std::string("LocoPaint_") + c.id, 1);
    Prefs::save();
    LobbyRun run(prefs.string(), "", 3, 1);
    ASSERT_TRUE(run.error.empty()) << run.error;
    run.seconds(2);
    TrainController_v3* loco = run.locomotive();
    ASSERT_TRUE(loco) << c.id;
    EXPECT_EQ(loco->getComponent<LocomotiveDetails>()->locoID, c.id);
    EXPECT_EQ(paintOf(*loco->getComponent<LocomotiveDetails>()), c.paint);
    const auto wagons = loco->ConnectedWagons();
    EXPECT_EQ(static_cast<int>(wagons.size()), c.vehicles) << c.id;
    EXPECT_LT(std::fabs(loco->Speed_KPH()), 0.1f) << c.id;
    if (c.loco == 2 && !wagons.empty()) {
      // The tender first, in the locomotive's paint.
      EXPECT_EQ(wagons[0]->name(), "Tender");
      auto* tender = wagons[0]->getComponent<LocomotiveDetails>();
      ASSERT_TRUE(tender);
      EXPECT_EQ(paintOf(*tender), c.paint);
    }
    EXPECT_EQ(capture.count(log::Level::Error), 0) << c.id;
  }
}

TEST_F(FromTheLobby, PauseStopsTheTrainRestartPlacesAFreshOneAndLobbyGoesBackToTheSameChoice) {
  Prefs::open(prefs.string());
  Prefs::setInt("SELECTED-LOCOMOTIVE", 2);
  Prefs::setInt("LocoPaint_steam", 2);
  Prefs::save();
  LobbyRun run(prefs.string(), script("lobby_pause.txt"), 9);
  ASSERT_TRUE(run.error.empty()) << run.error;
  run.seconds(8.2f);
  ASSERT_EQ(run.engine.activeSceneIndex(), 1);
  auto* pause = run.engine.findObjectOfType<GamePause>();
  ASSERT_TRUE(pause);
  EXPECT_TRUE(pause->paused());
  TrainController_v3* first = run.locomotive();
  ASSERT_TRUE(first);
  const Ref<TrainController_v3> firstRef(first);
  const Vec3 at = first->transform().position();
  EXPECT_GT(glm::distance(at, Vec3(280, at.y, 0)), 1.0f);  // it had moved off the start
  run.seconds(0.6f);
  EXPECT_LT(glm::distance(first->transform().position(), at), 1e-4f);  // paused: it stands
  run.seconds(1.0f);  // RESTART at 9 s
  EXPECT_EQ(run.engine.activeSceneIndex(), 1);
  EXPECT_EQ(Time::timeScale(), 1.0f);
  TrainController_v3* fresh = run.locomotive();
  ASSERT_TRUE(fresh);
  EXPECT_FALSE(firstRef);  // the old train went with its scene
  EXPECT_NEAR(fresh->transform().position().x, 280.0f, 0.5f);  // a fresh train at the platform
  EXPECT_LT(std::fabs(fresh->Speed_KPH()), 0.1f);
  EXPECT_EQ(fresh->getComponent<LocomotiveDetails>()->locoID, "steam");
  run.seconds(0.3f);  // Escape at 10 s
  auto* again = run.engine.findObjectOfType<GamePause>();
  ASSERT_TRUE(again);
  EXPECT_TRUE(again->paused());
  EXPECT_EQ(Time::timeScale(), 0.0f);
  run.seconds(0.5f);  // and again at 10.5 s
  EXPECT_FALSE(again->paused());
  EXPECT_EQ(Time::timeScale(), 1.0f);
  run.seconds(2.0f);  // PAUSE, LOBBY
  EXPECT_EQ(run.engine.activeSceneIndex(), 0);
  auto* lobby = run.engine.findObjectOfType<LobbyScene>();
  ASSERT_TRUE(lobby);
  EXPECT_EQ(lobby->selectedLoco, 2);
  SceneObject* steam = run.root("Steam");
  ASSERT_TRUE(steam && steam->activeSelf());
  EXPECT_EQ(paintOf(*steam->getComponent<LocomotiveDetails>()), "materials/stock/steam_maroon.json");
  EXPECT_EQ(Time::timeScale(), 1.0f);
  EXPECT_EQ(capture.count(log::Level::Error), 0);
}

TEST_F(FromTheLobby, AServiceButtonStartsTheGameSceneInThatService) {
  LobbyRun run(prefs.string(), script("lobby_service.txt"), 4);
  ASSERT_TRUE(run.error.empty()) << run.error;
  run.seconds(1.2f);
  EXPECT_EQ(run.engine.activeSceneIndex(), 1);
  EXPECT_EQ(Prefs::getString("GAME-MODE"), "SERVICE");
  EXPECT_EQ(Prefs::getInt("TASK-ID", -1), 0);
}

// Printed, not judged: from a service or free-build button's press to the end of the game scene's
// first frame, headless (the window's figure comes from the lobby screenshots).
TEST_F(FromTheLobby, TapToTheGameScenesFirstFrameHeadless) {
  using Clock = std::chrono::steady_clock;
  LobbyRun run(prefs.string(), "", 4);
  for (const char* mode : {"service", "free build", "service", "free build"}) {  // the first load reads the assets cold
    ASSERT_TRUE(run.engine.loadSceneNow(0, run.error)) << run.error;
    run.seconds(0.05f);
    auto* lobby = run.engine.findObjectOfType<LobbyScene>();
    ASSERT_TRUE(lobby);
    const auto start = Clock::now();
    if (std::string(mode) == "service") lobby->Play_Service(0);
    else lobby->PlayTrainBuild();
    run.engine.frame(1.0f / 60);  // ends by loading the game scene
    run.engine.frame(1.0f / 60);  // its first frame
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    ASSERT_EQ(run.engine.activeSceneIndex(), 1);
    std::printf("tap on %s to the game scene's first frame, headless: %.0f ms\n", mode, ms);
  }
}

TEST_F(FromTheLobby, TwoRunsWithOneSeedEndInTheSameState) {
  std::string lines[2];
  for (auto& line : lines) {
    std::filesystem::remove(prefs);
    LobbyRun run(prefs.string(), script("lobby_free_build.txt"), 21);
    run.seconds(12);
    ASSERT_EQ(run.engine.activeSceneIndex(), 1);
    line = game::finalStateLine(run.engine);
  }
  EXPECT_EQ(lines[0], lines[1]);
}

// The browser loads the game scene between frames; the run must not notice.
TEST_F(FromTheLobby, AGameSceneLoadedInStepsPlaysAsOneLoadedAtOnce) {
  std::string lines[2];
  for (bool inSteps : {false, true}) {
    std::filesystem::remove(prefs);
    LobbyRun run(prefs.string(), script("lobby_free_build.txt"), 21);
    run.engine.setSceneLoadsInSteps(inSteps);
    run.seconds(12);
    ASSERT_TRUE(run.error.empty()) << run.error;
    ASSERT_EQ(run.engine.activeSceneIndex(), 1);
    if (inSteps) EXPECT_GT(run.loadSteps, 1000);  // parts of the text, objects, fields, components
    lines[inSteps] = game::finalStateLine(run.engine);
  }
  EXPECT_EQ(lines[0], lines[1]);
}

}  // namespace

namespace {

// Sockets this process holds open: the ads layer must never make one.
int openSockets() {
  int n = 0;
  if (DIR* d = opendir("/proc/self/fd")) {
    while (dirent* e = readdir(d)) {
      char target[256] = {0};
      const std::string link = std::string("/proc/self/fd/") + e->d_name;
      if (readlink(link.c_str(), target, sizeof target - 1) > 0 && std::string(target).rfind("socket:", 0) == 0) ++n;
    }
    closedir(d);
  }
  return n;
}

TEST_F(FromTheLobby, TheLowestLevelSetsEveryCameraAndTheFogAndTheBannerStaysInTheLobby) {
  LobbyRun run(prefs.string(), "", 3);
  ASSERT_TRUE(run.error.empty()) << run.error;
  const int socketsBefore = openSockets();
  run.seconds(1.0f);
  EXPECT_EQ(ads::BannerView::liveCount(), 1) << "the lobby shows a banner";
  auto* settings = run.engine.findObjectOfType<SettingsManager>(true);
  auto* lobby = run.engine.findObjectOfType<LobbyScene>();
  ASSERT_TRUE(settings && lobby);
  settings->SelectGQLevel(0);
  EXPECT_EQ(Prefs::getInt("RenderDistance", -1), 300);
  lobby->PlayTrainBuild();
  run.seconds(0.5f);
  ASSERT_EQ(run.engine.activeSceneIndex(), 1);
  int cameras = 0;
  for (auto* c : run.engine.findObjectsOfType<vcam::VirtualCameraBase>(true)) {
    ++cameras;
    EXPECT_EQ(c->lens.farClipPlane, 300.0f) << c->sceneObject().name();
  }
  EXPECT_GE(cameras, 5);
  EXPECT_EQ(render::RenderSettings::current().fogEndDistance, 300.0f);
  // No ad while driving, and no connection made for any.
  EXPECT_EQ(ads::BannerView::liveCount(), 0);
  EXPECT_EQ(ads::InterstitialAd::showingCount(), 0);
  EXPECT_EQ(openSockets(), socketsBefore);
}

}  // namespace
