// The lobby: stepping locomotives and paints with wrap-around, the service list's titles, places
// and holder size, the paint a locomotive takes at start by mode and scene, the panels, and what
// the lobby does with stored choices that no longer fit.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "game/LobbyScene.h"
#include "game/LocomotiveDetails.h"
#include "game/Stepping.h"
#include "game/Task.h"
#include "game/TaskList.h"
#include "game/UILobbyServiceButton.h"
#include "game/UIPanelChanger.h"

using namespace platform;

namespace {

const char* const kRed = "materials/demo_red.json";
const char* const kBlue = "materials/demo_blue.json";
const char* const kYellow = "materials/demo_yellow.json";

// A locomotive display object: one painted renderer, one mesh holder, three paints.
json loco(const std::string& name, int id, const std::string& locoID) {
  // The meshes and materials of the paints all differ from the plane and the white material the
  // object starts with, so a test can tell "no paint applied" from any of the three.
  json paints = json::array();
  for (auto [n, m, mesh] : {std::tuple{"Red", kRed, "primitives/cube"}, std::tuple{"Blue", kBlue, "primitives/sphere"},
                            std::tuple{"Yellow", kYellow, "primitives/cylinder"}})
    paints.push_back({{"name", n}, {"material", m}, {"meshes", {mesh}}});
  // One locomotive uses three ids: id for the object, id + 1 for the mesh holder and id + 2 for
  // the renderer. Callers must leave at least that much room between two locomotives.
  return {{"name", name},
          {"id", id},
          {"components",
           {{{"type", "MeshFilter"}, {"id", id + 1}, {"fields", {{"mesh", "primitives/plane"}}}},
            {{"type", "MeshRenderer"}, {"id", id + 2}, {"fields", {{"materials", {"materials/demo_white.json", "materials/demo_lamp.json"}}}}},
            {{"type", "LocomotiveDetails"},
             {"fields",
              {{"locoID", locoID}, {"l_model", name + " model"}, {"l_outputHP", name + " hp"}, {"l_outputKW", name + " kW"},
               {"l_weight", name + " t"}, {"l_fuelTankCapacity", name + " l"}, {"l_buildYear", name + " year"},
               {"allRenderes", {{{"ref", id + 2}}}}, {"meshFilters", {{{"ref", id + 1}}}}, {"paints", paints}}}}}}};
}

// Each test writes its scene and assets as files, then loads them the way the program loads its
// own. Stored choices have to be set before load(), since the lobby reads them as it starts.
struct Lobby : ::testing::Test {
  std::filesystem::path dir = std::filesystem::temp_directory_path() / ("lobby_tests_" + std::to_string(::getpid()));
  Engine engine;
  log::Capture capture;

  Lobby() {
    log::setEcho(false);
    std::filesystem::create_directories(dir);
    Prefs::open((dir / "prefs.json").string());
    Prefs::deleteAll();
    // The asset database outlives the engine, and the tests write different content under the same
    // file names. Without clearing, one test could be handed the service list of another.
    AssetDatabase::get().clearCache();
  }
  ~Lobby() override {
    std::filesystem::remove_all(dir);
    AssetDatabase::get().clearCache();
    log::setEcho(true);
  }
  std::string write(const std::string& name, const json& doc) {
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before its path is handed out.
    std::ofstream((dir / name).string()) << doc.dump();
    return (dir / name).string();
  }
  // The service list with `n` services named "Service i".
  std::string taskList(int n) {
    // Each service is a file of its own holding one Task, and the list refers to them by full
    // path. With n = 0 the list exists but is empty.
    json tasks = json::array();
    for (int i = 0; i < n; ++i) {
      const std::string file = "service_" + std::to_string(i) + ".json";
      write(file, {{"objects",
                    {{{"name", "Service"},
                      {"components", {{{"type", "Task"}, {"fields", {{"t_title", "Service " + std::to_string(i)}, {"t_description", "d" + std::to_string(i)}}}}}}}}}});
      tasks.push_back((dir / file).string());
    }
    return write("task_list.json", {{"type", "TaskList"}, {"fields", {{"tasks", tasks}}}});
  }
  // A lobby with `locos` locomotives and `services` services, loaded as scene `index`.
  void load(int locos, int services, int index = 0) {
    // Ids in the scene: 1 and 3 for the button template and its label, 100 + 10 * i for the
    // locomotives, 900 for the list, 1000 for the lobby and 2000 upwards for the data labels. With
    // more than 80 locomotives their ids would run into the list's.
    json objects = json::array();
    json refs = json::array();
    for (int i = 0; i < locos; ++i) {
      objects.push_back(loco("Loco " + std::to_string(i), 100 + 10 * i, "loco" + std::to_string(i)));
      refs.push_back({{"ref", 100 + 10 * i}});
    }
    // The button template is an inactive object of the scene, so it can refer to the lobby.
    objects.push_back(
        {{"name", "Service button"},
         {"id", 1},
         {"active", false},
         {"components",
          {{{"type", "RectTransform"}, {"fields", {{"anchorMin", {0, 1}}, {"anchorMax", {1, 1}}, {"sizeDelta", {0, 46}}}}},
           {{"type", "UILobbyServiceButton"}, {"fields", {{"lobbyScene", {{"ref", 1000}}}, {"txt_btnTitle", {{"ref", 3}}}}}}}},
         {"children", {{{"name", "Label"}, {"components", {{{"type", "RectTransform"}}, {{"type", "Text"}, {"id", 3}}}}}}}});
    json labels = json::object();
    for (const char* l : {"l_model", "l_outputHP", "l_outputKW", "l_weight", "l_fuelTankCapacity", "l_buildYear", "l_paint"}) {
      // The array grows by one object per pass, so the ids stay distinct. With one locomotive and
      // the button template in it, the first label gets 2002 and the next 2003.
      const int id = 2000 + int(objects.size());
      objects.push_back({{"name", l}, {"components", {{{"type", "RectTransform"}}, {{"type", "Text"}, {"id", id}}}}});
      labels[l] = {{"ref", id}};
    }
    // The height of 10 fits no number of rows, so a test can see that the lobby has set it.
    objects.push_back({{"name", "List"},
                       {"components", {{{"type", "RectTransform"}, {"id", 900}, {"fields", {{"sizeDelta", {320, 10}}}}}}}});
    json fields = {{"serBtnParent", {{"ref", 900}}}, {"serBtnTemplate", {{"ref", 1}}}, {"locos", refs}};
    // A negative count leaves the field out altogether, which is a different case from an empty
    // list.
    if (services >= 0) fields["taskList"] = taskList(services);
    // The label objects are named after the lobby's fields, so text() can look a label up by field
    // name.
    fields.update(labels);
    objects.push_back({{"name", "Lobby"}, {"id", 1000}, {"components", {{{"type", "LobbyScene"}, {"fields", fields}}}}});
    std::string error;
    ASSERT_TRUE(engine.loadSceneFile(write("lobby.json", {{"objects", objects}}), error, index)) << error;
    // The first frame lets the components start, so the tests can check the result right after
    // load().
    engine.frame(1.0f / 60);
  }
  // A root object by name, shown or hidden (find sees only shown ones).
  SceneObject* root(const std::string& name) {
    for (auto& r : engine.scene().roots())
      if (r->name() == name) return r.get();
    return nullptr;
  }
  LobbyScene& lobby() { return *engine.findObjectOfType<LobbyScene>(); }
  // Goes through root() because the locomotive asked for may be one the lobby has hidden.
  LocomotiveDetails& details(int i) {
    return *root("Loco " + std::to_string(i))->getComponent<LocomotiveDetails>();
  }
  std::string text(const char* label) { return engine.find(label)->getComponent<ui::Text>()->text(); }
  // Which locomotives are shown.
  std::vector<int> shown(int n) {
    std::vector<int> out;
    for (int i = 0; i < n; ++i)
      if (root("Loco " + std::to_string(i))->activeSelf()) out.push_back(i);
    return out;
  }
  // The template is a root object and not a child of the list, so it is not counted among the
  // buttons.
  std::vector<UILobbyServiceButton*> buttons() {
    return engine.find("List")->getComponent<ui::RectTransform>()->getComponentsInChildren<UILobbyServiceButton>();
  }
  // Reads the first material slot, the one a paint replaces; the lamp in the second slot has to
  // survive.
  std::string paintOf(int i) {
    auto* r = root("Loco " + std::to_string(i))->getComponent<render::MeshRenderer>();
    return r->materials.at(0)->path;
  }
};

TEST(Stepping, WrapsAroundBothWays) {
  struct Case {
    int count, from, next, previous;
  };
  // A list of one steps to itself, and in a list of two both directions lead to the other entry.
  for (Case c : {Case{5, 4, 0, 3}, Case{5, 0, 1, 4}, Case{5, 2, 3, 1}, Case{1, 0, 0, 0}, Case{2, 1, 0, 0}}) {
    EXPECT_EQ(lobby::nextIndex(c.from, c.count), c.next) << c.count << " from " << c.from;
    EXPECT_EQ(lobby::previousIndex(c.from, c.count), c.previous) << c.count << " from " << c.from;
  }
}

TEST_F(Lobby, SteppingLocomotivesShowsAndStoresEachWithItsDataSheet) {
  // The last of five, so that the first step forward has to wrap to 0 and the step back has to
  // wrap to 4.
  Prefs::setInt("SELECTED-LOCOMOTIVE", 4);
  load(5, 0);
  EXPECT_EQ(shown(5), std::vector<int>{4});
  EXPECT_EQ(text("l_model"), "Loco 4 model");
  lobby().NextLoco();
  EXPECT_EQ(shown(5), std::vector<int>{0});
  // The fallback of -1 tells a stored 0 from a missing key.
  EXPECT_EQ(Prefs::getInt("SELECTED-LOCOMOTIVE", -1), 0);
  for (auto [label, value] : {std::pair{"l_model", "Loco 0 model"}, std::pair{"l_outputHP", "Loco 0 hp"},
                              std::pair{"l_outputKW", "Loco 0 kW"}, std::pair{"l_weight", "Loco 0 t"},
                              std::pair{"l_fuelTankCapacity", "Loco 0 l"}, std::pair{"l_buildYear", "Loco 0 year"}})
    EXPECT_EQ(text(label), value) << label;
  lobby().PrevLoco();
  EXPECT_EQ(shown(5), std::vector<int>{4});
  EXPECT_EQ(Prefs::getInt("SELECTED-LOCOMOTIVE", -1), 4);
  EXPECT_EQ(capture.count(log::Level::Error), 0);
}

TEST_F(Lobby, SteppingPaintsDressesTheModelStoresItAndOnlyPaintSteppingChangesTheLabel) {
  // Nothing is stored, so the paint starts at 0. The steps below go 0 to 2 (Yellow), back to 0
  // (Red), then to 1 (Blue).
  load(2, 0);
  EXPECT_EQ(paintOf(0), kRed);
  lobby().PrevPaint();  // wraps to the last
  EXPECT_EQ(paintOf(0), kYellow);
  EXPECT_EQ(root("Loco 0")->getComponent<render::MeshFilter>()->mesh->path, "primitives/cylinder");
  // The renderer's second material is not the paint's.
  EXPECT_EQ(root("Loco 0")->getComponent<render::MeshRenderer>()->materials.at(1)->path, "materials/demo_lamp.json");
  EXPECT_EQ(text("l_paint"), "Yellow");
  lobby().NextPaint();
  EXPECT_EQ(paintOf(0), kRed);
  lobby().NextPaint();
  EXPECT_EQ(text("l_paint"), "Blue");
  // The key ends in the locomotive's locoID, so each locomotive keeps a paint of its own.
  EXPECT_EQ(Prefs::getInt("LocoPaint_loco0", -1), 1);
  lobby().NextLoco();
  EXPECT_EQ(text("l_paint"), "Blue");  // stepping the locomotive leaves the label as it was
  EXPECT_EQ(paintOf(1), kRed);        // shown for the first time: its stored paint (none: 0)
  EXPECT_EQ(Prefs::getInt("LocoPaint_loco1", -1), 0);
}

TEST_F(Lobby, ServiceButtonsAreNumberedPlacedInRowsAndTheListHoldsThemAll) {
  load(1, 3);
  auto list = buttons();
  ASSERT_EQ(list.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(list[i]->taskID, i);
    EXPECT_EQ(list[i]->t_title, "Service " + std::to_string(i));
    EXPECT_EQ(list[i]->t_description, "d" + std::to_string(i));
    // Rows are 50 apart and the first is already one row down: -50, -100 and -150 for the three
    // buttons.
    EXPECT_EQ(list[i]->getComponent<ui::RectTransform>()->anchoredPosition(), Vec2(0, -50 - 50 * i));
    EXPECT_EQ(list[i]->txt_btnTitle->text(), "0" + std::to_string(i) + ". Service " + std::to_string(i));
  }
  // Three rows of 50 make the height 150, while the width of 320 stays as it was in the scene.
  EXPECT_EQ(engine.find("List")->getComponent<ui::RectTransform>()->sizeDelta(), Vec2(320, 150));
  // The last button, because a click that stored a fixed or default id would more likely pass with
  // the first.
  list[2]->Click();
  EXPECT_EQ(Prefs::getString("GAME-MODE"), "SERVICE");
  EXPECT_EQ(Prefs::getInt("TASK-ID", -1), 2);
}

TEST(ServiceButton, TitleHasAtLeastTwoDigits) {
  // Two digits are a minimum and not a limit: 7 is padded to "07", while 123 keeps all its digits.
  for (auto [id, text] : {std::pair{0, "00. Yard"}, std::pair{7, "07. Yard"}, std::pair{123, "123. Yard"}})
    EXPECT_EQ(UILobbyServiceButton::titleText(id, "Yard"), text);
}

TEST_F(Lobby, FreeBuildStoresItsModeWithoutTouchingTheService) {
  load(1, 0);
  // A service chosen earlier stays stored; only the mode decides whether it counts.
  Prefs::setInt("TASK-ID", 5);
  lobby().PlayTrainBuild();
  EXPECT_EQ(Prefs::getString("GAME-MODE"), "FREEBUILD");
  EXPECT_EQ(Prefs::getInt("TASK-ID", -1), 5);
}

TEST_F(Lobby, AStoredLocomotiveThatNoLongerFitsShowsAndStoresTheFirstAndTheServicesStillList) {
  // With three locomotives, 3 is the first index past the end and -1 lies before the start. Both
  // fall back to 0, and the stored value is replaced as well.
  for (int stored : {3, -1}) {
    Prefs::setInt("SELECTED-LOCOMOTIVE", stored);
    capture.clear();
    load(3, 2);
    EXPECT_TRUE(capture.contains(log::Level::Error, "the stored locomotive " + std::to_string(stored))) << stored;
    EXPECT_EQ(shown(3), std::vector<int>{0});
    EXPECT_EQ(Prefs::getInt("SELECTED-LOCOMOTIVE", -1), 0);
    EXPECT_EQ(buttons().size(), 2u);
  }
}

TEST_F(Lobby, WithoutLocomotivesOrServiceListTheLobbyLogsAndKeepsGoing) {
  load(0, -1);
  EXPECT_TRUE(capture.contains(log::Level::Error, "no locomotive at index 0 of 0"));
  EXPECT_TRUE(capture.contains(log::Level::Error, "no taskList"));
  // Stepping with no locomotive at all must simply return; there is no index to wrap to and no
  // model to paint.
  lobby().NextLoco();
  lobby().NextPaint();
  EXPECT_TRUE(buttons().empty());
}

TEST_F(Lobby, PaintAtStartDependsOnTheModeAndTheScene) {
  struct Case {
    const char* mode;  // null: missing
    int scene;
    bool stored;  // takes the stored paint
  };
  // In scene 0 the stored paint is taken whatever the mode. In scene 1 it is taken only if the
  // mode is exactly "FREEBUILD", so the lower-case spelling counts as another mode.
  for (Case c : {Case{nullptr, 0, true}, Case{"SERVICE", 0, true}, Case{"FREEBUILD", 0, true}, Case{"FREEBUILD", 1, true},
                 Case{"SERVICE", 1, false}, Case{nullptr, 1, false}, Case{"freebuild", 1, false}}) {
    // Clears the mode of the round before, so that a null case really runs with the key missing.
    Prefs::deleteAll();
    if (c.mode) Prefs::setString("GAME-MODE", c.mode);
    // Index 2 is Yellow. A locomotive that does not take it keeps the white material from its
    // scene file.
    Prefs::setInt("LocoPaint_loco0", 2);
    load(1, 0, c.scene);
    EXPECT_EQ(paintOf(0), c.stored ? kYellow : "materials/demo_white.json") << (c.mode ? c.mode : "(none)") << " in scene " << c.scene;
  }
}

TEST_F(Lobby, BadPaintsLogAndChangeNothing) {
  // Three paints exist, so 7 fits none of them.
  Prefs::setInt("LocoPaint_loco0", 7);
  load(1, 0);
  EXPECT_TRUE(capture.contains(log::Level::Error, "no paint at index 7 of 3"));
  EXPECT_EQ(paintOf(0), "materials/demo_white.json");
  lobby().NextPaint();  // from a stored index past the end, stepping starts again at 0
  EXPECT_EQ(paintOf(0), kRed);
  // A paint with fewer meshes than mesh holders.
  LocomotiveDetails& d = details(0);
  // Blue is the next paint after Red and now has no mesh for the one holder.
  d.paints[1].meshes.clear();
  capture.clear();
  d.NextPaint();
  EXPECT_TRUE(capture.contains(log::Level::Error, "paint \"Blue\" has 0 meshes for 1 mesh holders"));
  // A refused paint leaves both the material and the stored index alone. The counts therefore have
  // to be compared before anything is changed, or the model would end up half dressed.
  EXPECT_EQ(paintOf(0), kRed);
  EXPECT_EQ(Prefs::getInt("LocoPaint_loco0", -1), 0);
}

TEST(PanelChanger, ShowsOnePanelAndNoneForAnIndexOutsideTheList) {
  log::setEcho(false);
  Engine engine;
  log::Capture capture;
  auto* changer = engine.createObject("Panels")->addComponent<UIPanelChanger>();
  std::vector<SceneObject*> panels;
  for (const char* n : {"A", "B", "C"}) {
    panels.push_back(engine.createObject(n));
    changer->gameObjects.emplace_back(panels.back());
  }
  // One character per panel in list order, with a dash for a hidden one, so a single comparison
  // covers all three.
  auto active = [&] {
    std::string s;
    for (auto* p : panels) s += p->activeSelf() ? p->name() : "-";
    return s;
  };
  changer->SetActive(1);
  EXPECT_EQ(active(), "-B-");
  // An index past the end also hides panel B, which was showing, and does not just ignore the
  // call.
  changer->SetActive(3);
  EXPECT_EQ(active(), "---");
  EXPECT_TRUE(capture.contains(log::Level::Error, "no panel at index 3"));
  changer->SetActive(-1);
  EXPECT_EQ(active(), "---");
  log::setEcho(true);
}

}  // namespace
