// Free-build assembly: which locomotive and which wagons a seeded start places, and what is
// placed when the mode or the content is wrong.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "game/TrainBuildSpawner.h"
#include "track/DemoUI_v3.h"
#include "train/TrainController_v3.h"

using namespace platform;
using Varnock::RailroadSystem::TrainController_v3;

namespace {

// The scene's own root objects are Templates, Panel, Spawner and Start. Whatever other root
// appears was put there by the spawner, which is what placed() and clearPlaced() rely on. A new
// fixture object at the root must be added to the name filter in both.
struct FreeBuild : ::testing::Test {
  // The process id in the name keeps test processes that run side by side from sharing one
  // settings file.
  std::filesystem::path file = std::filesystem::temp_directory_path() /
                               ("free_build_prefs_" + std::to_string(::getpid()) + ".json");
  Engine engine;
  TrainBuildSpawner* spawner = nullptr;
  DemoUI_v3* ui = nullptr;
  SceneObject* templates = nullptr;  // inactive holder of the live templates

  FreeBuild() {
    log::setEcho(false);
    std::filesystem::remove(file);
    Prefs::open(file.string());
    templates = engine.createObject("Templates");
    // With the holder inactive, the templates under it are not active in the hierarchy, although
    // each one's own flag is left alone.
    templates->setActive(false);
    ui = engine.createObject("Panel")->addComponent<DemoUI_v3>();
    spawner = engine.createObject("Spawner")->addComponent<TrainBuildSpawner>();
    spawner->demoUI.reset(ui);
    for (const char* name : {"Loco A", "Loco B"}) {
      SceneObject* l = engine.createObject(name, templates);
      l->addComponent<TrainController_v3>();
      spawner->locomotives.emplace_back(l);
    }
    SceneObject* start = engine.createObject("Start");
    start->transform().setPosition({10, 0, 5});
    // A yaw of 90 degrees turns forward from +z to +x, so a mix-up of the start's axes shows up in
    // the checks.
    start->transform().setEulerAngles({0, 90, 0});
    spawner->locoPos.reset(&start->transform());
  }
  ~FreeBuild() override {
    std::filesystem::remove(file);
    log::setEcho(true);
  }
  Template wagon(const std::string& name, Vec3 at) {
    SceneObject* w = engine.createObject(name, templates);
    w->transform().setPosition(at);
    return Template(w);
  }
  // Variants of one segment all stand at the same z, so the expected place does not depend on
  // which one is drawn.
  void segment(std::vector<std::string> names, float z) {
    wagonSegment s;
    for (auto& n : names) s.variantTemplates.push_back(wagon(n, {0, 0, z}));
    spawner->wagonSegments.push_back(s);
  }
  void clearPlaced() {
    // Collected first and destroyed afterwards, because destroying a root changes the list being
    // walked.
    std::vector<SceneObject*> gone;
    for (auto& r : engine.scene().roots())
      if (r->name() != "Templates" && r->name() != "Panel" && r->name() != "Spawner" && r->name() != "Start")
        gone.push_back(r.get());
    for (SceneObject* o : gone) engine.destroyImmediate(o);
  }
  // Names of the placed root objects (the scene's own fixture objects left out).
  std::vector<std::string> placed() const {
    std::vector<std::string> out;
    for (auto& r : const_cast<Engine&>(engine).scene().roots())
      if (r->name() != "Templates" && r->name() != "Panel" && r->name() != "Spawner" && r->name() != "Start")
        out.push_back(r->name());
    return out;
  }
};

TEST_F(FreeBuild, PlacesTheSelectedLocomotiveAtTheStartAndHandsItToThePanel) {
  Prefs::setInt("SELECTED-LOCOMOTIVE", 1);
  spawner->SetUp();
  ASSERT_EQ(placed(), (std::vector<std::string>{"Loco B"}));
  TrainController_v3* t = ui->train.get();
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->sceneObject().name(), "Loco B");
  EXPECT_TRUE(t->sceneObject().activeInHierarchy());
  // A copy left under the inactive holder would stay hidden, so being a root and being active
  // belong together.
  EXPECT_EQ(t->sceneObject().parent(), nullptr);
  EXPECT_NEAR(glm::distance(t->transform().position(), Vec3(10, 0, 5)), 0, 1e-4f);
  EXPECT_NEAR(glm::distance(t->transform().forward(), Vec3(1, 0, 0)), 0, 1e-4f);
}

TEST_F(FreeBuild, EachSegmentGetsOneWagonWhereItsTemplateStands) {
  segment({"Box"}, -20);
  segment({"Tank 1", "Tank 2"}, -35);
  Random::seed(7);
  spawner->SetUp();
  auto names = placed();
  ASSERT_EQ(names.size(), 3u);
  // No locomotive is stored here, so index 0 is used. The roots stand in placing order: locomotive
  // first, then the segments in list order.
  EXPECT_EQ(names[0], "Loco A");
  EXPECT_EQ(names[1], "Box");
  EXPECT_TRUE(names[2] == "Tank 1" || names[2] == "Tank 2");
  // The template of the same name sits under the inactive holder, and find sees only shown
  // objects, so this is the placed copy.
  SceneObject* tank = engine.find(names[2]);
  EXPECT_EQ(tank->transform().position(), Vec3(0, 0, -35));
  EXPECT_EQ(tank->parent(), nullptr);
}

// A locomotive that brings its own tender moves the wagons back by its offset, behind the start
// point (which faces +x here); the others leave them where their templates stand.
TEST_F(FreeBuild, ALocomotivesWagonOffsetMovesEveryWagonBackBehindTheStart) {
  segment({"Box"}, -20);
  spawner->wagonOffsets = {0.0f, 14.0f};
  // For locomotive 1 the shift is 14 against the start's forward (1, 0, 0), which takes (0, 0,
  // -20) to (-14, 0, -20). The start's own position does not enter into it.
  for (auto [k, at] : {std::pair{0, Vec3(0, 0, -20)}, std::pair{1, Vec3(-14, 0, -20)}}) {
    Prefs::setInt("SELECTED-LOCOMOTIVE", k);
    spawner->SetUp();
    SceneObject* box = engine.find("Box");
    ASSERT_TRUE(box);
    EXPECT_NEAR(glm::distance(box->transform().position(), at), 0, 1e-4f) << "locomotive " << k;
    clearPlaced();
  }
}

TEST_F(FreeBuild, TheSameSeedPicksTheSameWagons) {
  // Four segments of three variants give 81 combinations, so two unrelated draws would rarely
  // agree by chance.
  for (int i = 0; i < 4; ++i) segment({"A" + std::to_string(i), "B" + std::to_string(i), "C" + std::to_string(i)}, -20.0f * i);
  Random::seed(1234);
  spawner->SetUp();
  auto first = placed();
  clearPlaced();
  Random::seed(1234);
  spawner->SetUp();
  EXPECT_EQ(placed(), first);
}

TEST_F(FreeBuild, ThreeVariantsComeUpAboutEquallyOften) {
  segment({"X", "Y", "Z"}, -20);
  // Seeded once, outside the loop; seeding again on each start would draw the same variant 3000
  // times.
  Random::seed(99);
  std::map<std::string, int> seen;
  const int starts = 3000;
  for (int i = 0; i < starts; ++i) {
    spawner->SetUp();
    for (auto& r : engine.scene().roots())
      if (r->name() == "X" || r->name() == "Y" || r->name() == "Z") ++seen[r->name()];
    clearPlaced();
  }
  ASSERT_EQ(seen.size(), 3u);
  // The mean is 1000 and sigma is sqrt(3000 * 1/3 * 2/3), about 25.8.
  for (auto& [name, n] : seen) EXPECT_NEAR(n, starts / 3, 120) << name;  // about 4.5 sigma
}

TEST_F(FreeBuild, ASegmentWithoutVariantsStopsThePlacingThere) {
  segment({"First"}, -20);
  spawner->wagonSegments.push_back(wagonSegment{});
  segment({"Third"}, -50);
  log::Capture logs;
  spawner->SetUp();
  // What was placed before the empty segment stays, and the panel still gets its locomotive.
  EXPECT_EQ(placed(), (std::vector<std::string>{"Loco A", "First"}));
  EXPECT_EQ(logs.count(log::Level::Error), 1);
  EXPECT_NE(ui->train.get(), nullptr);
}

TEST_F(FreeBuild, ALocomotiveIndexOutsideTheListPlacesNothing) {
  segment({"Box"}, -20);
  // The list holds two locomotives, so 2 is the first index past its end.
  for (int k : {2, -1}) {
    Prefs::setInt("SELECTED-LOCOMOTIVE", k);
    log::Capture logs;
    spawner->SetUp();
    EXPECT_TRUE(placed().empty()) << k;
    EXPECT_EQ(logs.count(log::Level::Error), 1) << k;
    EXPECT_EQ(ui->train.get(), nullptr);
  }
}

TEST_F(FreeBuild, SceneStartAssemblesOnlyInFreeBuildMode) {
  struct Case {
    const char* mode;  // null: key missing
    bool places;
  };
  // The mode must match exactly, including case. There are no segments here, so a start that
  // places anything places just the locomotive.
  for (Case c : {Case{nullptr, false}, Case{"SERVICE", false}, Case{"freebuild", false}, Case{"FREEBUILD", true}}) {
    if (c.mode) Prefs::setString("GAME-MODE", c.mode);
    else Prefs::deleteKey("GAME-MODE");
    spawner->onStart();
    EXPECT_EQ(!placed().empty(), c.places) << (c.mode ? c.mode : "(missing)");
    clearPlaced();
  }
}

}  // namespace
