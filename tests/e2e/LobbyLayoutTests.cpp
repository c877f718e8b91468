// The lobby as a phone shows it, at 1280 x 720 and at 2400 x 1080: every button of each panel on
// the screen, clear of the others and large enough for a thumb, every label's text whole; and the
// lobby's locomotives the free build's, in the same order.
#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

#include "game/LobbyScene.h"
#include "game/LocomotiveDetails.h"
#include "game/TrainBuildSpawner.h"
#include "game/UIPanelChanger.h"
#include "platform/ui/Ui.h"

using namespace platform;

namespace {

// A parameterised fixture runs the lobby scene in an engine with no window, giving the UI system
// only a screen size, and measures the rectangles and text layouts that result. The test switches
// the lobby through its states, runs a frame after each switch and hands the shown panel to one
// shared check. A separate plain test loads the lobby for its locomotive ids and reads the game
// scene's as JSON, then compares the two lists.
struct Size {
  int w, h;
};

struct LobbyLayout : ::testing::TestWithParam<Size> {
  // The process id keeps test programs running at once off each other's file, and the constructor
  // removes any leftover so that no earlier choice is loaded.
  std::filesystem::path prefs = std::filesystem::temp_directory_path() / ("lobby_layout_" + std::to_string(::getpid()) + ".json");
  Engine engine;
  ui::UISystem ui;
  log::Capture capture;
  LobbyLayout() {
    log::setEcho(false);
    std::filesystem::remove(prefs);
    Prefs::open(prefs.string());
    engine.addSystem(&ui);
    ui.setScreenSize({float(GetParam().w), float(GetParam().h)});
  }
  ~LobbyLayout() override {
    std::string error;
    // Swapping in an empty scene takes the lobby down while the UI system is still registered.
    // That system is declared after the engine and so is destroyed before it, which is why it is
    // also removed here first.
    engine.loadSceneDocument(json{{"objects", json::array()}}, "empty", error);
    engine.removeSystem(&ui);
    std::filesystem::remove(prefs);
    log::setEcho(true);
  }
  // Screen rectangles of the shown buttons.
  std::vector<std::pair<std::string, ui::Rect>> buttons() {
    std::vector<std::pair<std::string, ui::Rect>> out;
    for (ui::Button* b : engine.findObjectsOfType<ui::Button>()) {
      Vec2 c[4];
      b->getComponent<ui::RectTransform>()->worldCorners(c);
      // Corners 0 and 2 are opposite ones, so their difference is the size. This holds for upright
      // rectangles only.
      out.push_back({b->sceneObject().name(), ui::Rect{c[0], c[2] - c[0]}});
    }
    return out;
  }
  // An ASSERT in a helper leaves only the helper: a wrong button count skips the rest of this
  // panel's checks, and the test goes on to the next panel. The limits scale with the height: at
  // 720 a button needs 57.6 pixels on its shorter side and text 15.84.
  void checkShownPanel(const std::string& panel, size_t buttonCount) {
    const float w = float(GetParam().w), h = float(GetParam().h);
    auto list = buttons();
    ASSERT_EQ(list.size(), buttonCount) << panel;
    int texts = 0;
    for (size_t i = 0; i < list.size(); ++i) {
      const auto& [name, r] = list[i];
      EXPECT_GE(r.min.x, 0) << panel << ": " << name;
      EXPECT_GE(r.min.y, 0) << panel << ": " << name;
      EXPECT_LE(r.max().x, w) << panel << ": " << name;
      EXPECT_LE(r.max().y, h) << panel << ": " << name;
      // A thumb's width: at least 8 % of the screen's height (about 5 mm on a phone held sideways).
      EXPECT_GE(std::min(r.size.x, r.size.y), 0.08f * h) << panel << ": " << name;
      for (size_t j = i + 1; j < list.size(); ++j) {
        const ui::Rect& o = list[j].second;
        // Touching edges count as apart: a button ending at x = 100 is clear of one starting at
        // 100.
        const bool apart = r.max().x <= o.min.x || o.max().x <= r.min.x || r.max().y <= o.min.y || o.max().y <= r.min.y;
        EXPECT_TRUE(apart) << panel << ": " << name << " overlaps " << list[j].first;
      }
    }
    const float scale = engine.findObjectOfType<ui::Canvas>()->scaleFactor();
    for (ui::Text* t : engine.findObjectsOfType<ui::Text>()) {
      if (t->text().empty()) continue;
      ++texts;
      EXPECT_TRUE(t->layout(scale).fits) << panel << ": \"" << t->text() << "\" does not fit";
      EXPECT_GE(float(t->shownFontSize()) * scale, 0.022f * h) << panel << ": \"" << t->text() << "\" is too small to read";
    }
    // Keeps the loop above from passing on a panel with its labels missing or blank.
    EXPECT_GE(texts, int(buttonCount)) << panel;
  }
};

TEST_P(LobbyLayout, EveryPanelFitsTheScreenWithButtonsForAThumb) {
  std::string error;
  ASSERT_TRUE(engine.loadSceneNow(0, error)) << error;
  engine.frame(1.0f / 60);
  auto* lobby = engine.findObjectOfType<LobbyScene>();
  auto* panels = engine.findObjectOfType<UIPanelChanger>();
  ASSERT_TRUE(lobby && panels);
  for (int loco = 0; loco < 3; ++loco) {
    lobby->selectedLoco = loco;
    lobby->ApplyLoco();
    lobby->NextPaint();
    engine.frame(1.0f / 60);
    checkShownPanel("locomotive " + std::to_string(loco), 7);  // two steppers, website, services, free build
  }
  panels->SetActive(1);
  engine.frame(1.0f / 60);
  // Hidden buttons are not listed, so a count of 4 also shows that the first panel's seven are
  // gone.
  checkShownPanel("services", 3 + 1);  // the three services and back
  EXPECT_EQ(capture.count(log::Level::Error), 0);
}

// The generator names the cases 1280x720 and 2400x1080 in place of 0 and 1.
INSTANTIATE_TEST_SUITE_P(Screens, LobbyLayout, ::testing::Values(Size{1280, 720}, Size{2400, 1080}),
                         [](const auto& info) { return std::to_string(info.param.w) + "x" + std::to_string(info.param.h); });

// The numbering "SELECTED-LOCOMOTIVE" stores means the same locomotive in both scenes.
TEST(LobbyContent, TheLobbysLocomotivesAreTheFreeBuildsInTheSameOrderWithTheirPaints) {
  log::setEcho(false);
  std::vector<std::string> lobbyIds, gameIds;
  {
    Engine engine;
    std::string error;
    ASSERT_TRUE(engine.loadSceneNow(0, error)) << error;
    auto* lobby = engine.findObjectOfType<LobbyScene>(true);
    ASSERT_TRUE(lobby);
    // Every link button hands OperURL an address it opens.
    int links = 0;
    // Passing true takes in inactive buttons too, so links on hidden panels are checked.
    for (ui::Button* b : engine.findObjectsOfType<ui::Button>(true))
      for (const PersistentCall& c : b->onClick.calls())
        if (c.op == "OperURL") {
          ++links;
          // get_if gives null when the argument holds another type, which the assert reports with
          // the button's name.
          const auto* url = std::get_if<std::string>(&c.arg);
          ASSERT_TRUE(url) << b->sceneObject().name();
          EXPECT_TRUE(url->rfind("https://", 0) == 0 && checkOpenableUrl(*url)) << *url;
        }
    EXPECT_GE(links, 1);
    for (auto& l : lobby->locos) {
      auto* d = l->getComponent<LocomotiveDetails>();
      ASSERT_TRUE(d) << l->name();
      lobbyIds.push_back(d->locoID);
      EXPECT_GE(d->paints.size(), 2u) << d->locoID;
      EXPECT_FALSE(d->allRenderes.empty()) << d->locoID;
      for (auto& p : d->paints) EXPECT_TRUE(p.material) << d->locoID << " " << p.name;
      for (const std::string* s : {&d->l_model, &d->l_outputHP, &d->l_outputKW, &d->l_weight, &d->l_topSpeed})
        EXPECT_FALSE(s->empty()) << d->locoID;
    }
    engine.shutdown();
  }
  {
    Engine engine;
    std::string error;
    json doc;
    ASSERT_TRUE(readJsonFile(AssetDatabase::get().resolve("scenes/game.json"), doc, error)) << error;
    for (auto& o : doc["objects"])
      for (auto& c : o.value("components", json::array()))
        if (c.value("type", "") == "TrainBuildSpawner")
          for (auto& file : c["fields"]["locomotives"]) {
            json t;
            ASSERT_TRUE(readJsonFile(AssetDatabase::get().resolve(file.get<std::string>()), t, error)) << error;
            // Only the first object's components are searched. A file without the details adds no
            // id, and the lists then differ in length.
            for (auto& tc : t["objects"][0]["components"])
              if (tc.value("type", "") == "LocomotiveDetails") gameIds.push_back(tc["fields"]["locoID"]);
          }
  }
  // The stored choice is an index, 1 being electric, so the order is spelled out: a reorder made
  // alike in both scenes would pass the second comparison but not this one.
  EXPECT_EQ(lobbyIds, (std::vector<std::string>{"diesel", "electric", "steam"}));
  EXPECT_EQ(gameIds, lobbyIds);
  log::setEcho(true);
}

}  // namespace
