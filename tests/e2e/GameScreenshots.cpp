// The game scene in a window: one screenshot from each camera rig with the train driving (at the
// larger size the chase and free-look rigs), at the phone-landscape sizes the panel is laid out for.
#include <gtest/gtest.h>

#include <vector>

#include "ScreenshotWindow.h"
#include "cameras/CamController.h"
#include "track/DemoUI_v3.h"
#include "train/TrainController_v3.h"

using namespace platform;

namespace {

void shoot(int width, int height, bool everyRig) {
  e2e::ScreenshotWindow w("prefs.json", width, height);
  Prefs::setString("GAME-MODE", "FREEBUILD");  // the game scene starts in free build
  Random::seed(3);
  ASSERT_TRUE(w.display) << w.error;
  ASSERT_TRUE(w.engine.loadSceneNow(1, w.error)) << w.error;
  w.frames(1);

  DemoUI_v3* panel = DemoUI_v3::instance.get();
  ASSERT_TRUE(panel && panel->train);
  panel->accelerationSlider->setValue(8);  // full throttle, so the shots show a moving train
  auto* cams = w.engine.findObjectOfType<CamController>();
  ASSERT_NE(cams, nullptr);
  // Every rig, or the chase rig and the free-look one with its own controls (the last).
  std::vector<int> rigs;
  for (int r = 0; r < static_cast<int>(cams->cams.size()); ++r)
    if (everyRig || r == 0 || r + 1 == static_cast<int>(cams->cams.size())) rigs.push_back(r);
  for (int r : rigs) {
    cams->currentCam = r;
    cams->SetCam();
    w.frames(120);
    w.shoot("game_" + std::to_string(width) + "x" + std::to_string(height) + "_" + cams->cams[r]->name());
  }
}

TEST(GameScreenshots, EveryRigAt1280x720) { shoot(1280, 720, true); }
TEST(GameScreenshots, ChaseAndFreeLookRigsAt2400x1080) { shoot(2400, 1080, false); }

}  // namespace
