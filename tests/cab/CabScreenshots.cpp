// The game scene in a window at a phone's 2400 × 1080: each locomotive driven up to speed and seen
// from its cab, the line ahead through the front window, the needle and levers at the train's state.
#include <gtest/gtest.h>

#include <cstdlib>

#include "ScreenshotWindow.h"
#include "cameras/CabCamera.h"
#include "cameras/CamController.h"
#include "platform/render/Camera.h"
#include "track/DemoUI_v3.h"
#include "train/CabInstrument.h"
#include "train/TrainController_v3.h"

using namespace platform;

namespace {

// The game scene with `loco` among the free-build choices; answers its index there.
int sceneWith(const std::string& loco, json& doc, std::string& error) {
  const char* content = std::getenv("TRAIN_CONTENT_DIR");
  if (!readJsonFile(std::string(content ? content : "content") + "/scenes/game.json", doc, error)) return -1;
  for (auto& o : doc["objects"]) {
    if (!o.contains("components")) continue;
    for (auto& c : o["components"])
      if (c.value("type", "") == "TrainBuildSpawner") {
        json& list = c["fields"]["locomotives"];
        for (std::size_t i = 0; i < list.size(); ++i)
          if (list[i].get<std::string>().find(loco) != std::string::npos) return int(i);
        list.push_back("templates/" + loco + ".json");
        return int(list.size()) - 1;
      }
  }
  error = "the game scene has no TrainBuildSpawner";
  return -1;
}

void shoot(const std::string& loco, const std::string& file) {
  e2e::ScreenshotWindow w("cab_prefs.json", 2400, 1080);
  Prefs::setString("GAME-MODE", "FREEBUILD");  // the game scene starts in free build
  Random::seed(5);
  json doc;
  const int choice = sceneWith(loco, doc, w.error);
  ASSERT_GE(choice, 0) << w.error;
  Prefs::setInt("SELECTED-LOCOMOTIVE", choice);
  ASSERT_TRUE(w.display) << w.error;
  Engine& engine = w.engine;
  ASSERT_TRUE(engine.loadSceneDocument(doc, "scenes/game.json", w.error)) << w.error;
  w.frames(1);

  DemoUI_v3* panel = DemoUI_v3::instance.get();
  ASSERT_TRUE(panel && panel->train);
  auto* loc = panel->train.get();
  ASSERT_NE(loc->sceneObject().name().find(loco == "steam_locomotive" ? "Steam" : ""), std::string::npos);
  auto* cams = engine.findObjectOfType<CamController>();
  ASSERT_NE(cams, nullptr);
  int cab = -1;
  for (std::size_t i = 0; i < cams->cams.size(); ++i)
    if (cams->cams[i] && cams->cams[i]->getComponent<CabCamera>()) cab = int(i);
  ASSERT_GE(cab, 0) << "no cab rig among the CAM buttons' rigs";
  cams->currentCam = cab;
  cams->SetCam();
  if (!loc->EnginesOn()) loc->ToggleEngine();
  panel->accelerationSlider->setValue(8);  // full throttle
  // Up to speed in big frames (eight physics steps each) with the view switched off, since the
  // software renderer is slow at this size; then a few frames drawn.
  render::Camera* view = render::Camera::main();
  ASSERT_NE(view, nullptr);
  view->setEnabled(false);
  for (int f = 0; f < 400 && loc->Speed_KPH() < 50; ++f) engine.frame(0.16f);
  EXPECT_GE(loc->Speed_KPH(), 50) << loco << " did not get up to speed";
  view->setEnabled(true);
  for (int f = 0; f < 3; ++f) engine.frame(1.0f / 30);
  w.shoot(file, 50000);
  // What the picture shows: the needle at the speed, the throttle open.
  for (auto* i : loc->sceneObject().getComponentsInChildren<CabInstrument>())
    if (i->value == CabInstrument::Value::Speed_KPH)
      EXPECT_NEAR(i->shown(), CabInstrument::map(loc->Speed_KPH(), i->valueFrom, i->valueTo, i->from, i->to), 0.5f);
}

TEST(CabScreenshots, DieselAtSpeed) { shoot("game_locomotive", "cab_diesel_2400x1080"); }
TEST(CabScreenshots, ElectricAtSpeed) { shoot("game_electric_locomotive", "cab_electric_2400x1080"); }
TEST(CabScreenshots, SteamAtSpeed) { shoot("steam_locomotive", "cab_steam_2400x1080"); }

}  // namespace
