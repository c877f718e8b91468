// A train from the content templates, driven from the panel into a buffer stop on the physics
// track: it halts there, the throttle is dead in the direction it came, reversing takes it out,
// and once out it drives forward again.
#include <gtest/gtest.h>

#include "TrackScene.h"
#include "platform/ui/Ui.h"
#include "track/DemoUI_v3.h"
#include "track/TrainStopperBox.h"

using namespace platform;
using namespace Varnock::RailroadSystem;

namespace {

struct BufferStop : ::testing::Test {
  TrackScene scene;
  DemoUI_v3* panel = scene.engine.createObject("Panel")->addComponent<DemoUI_v3>();
  ui::Slider* throttle = slider("Throttle", 0, 8, 0);
  ui::Slider* reverser = slider("Reverser", -1, 1, 1);
  TrainController_v3* loco = nullptr;
  TrainStopperBox* box = nullptr;
  float boxS = 0;

  ui::Slider* slider(const char* name, float lo, float hi, float v) {
    auto* s = scene.engine.createObject(name)->addComponent<ui::Slider>();
    s->setMinValue(lo);
    s->setMaxValue(hi);
    s->setValue(v);
    return s;
  }
  void SetUp() override {
    log::setEcho(false);
    panel->accelerationSlider.reset(throttle);
    panel->directionSlider.reset(reverser);
    loco = scene.placeTrain(100, 2);
    ASSERT_NE(loco, nullptr);
    loco->ToggleEngine();
    panel->SetupTrain(loco);
    // The buffer stop 60 m ahead of the locomotive: a 3 m trigger across the track.
    boxS = 160;
    const railscene::TrackFrame f = scene.track->main().frame(boxS);
    SceneObject* o = scene.engine.createObject("Buffer stop");
    o->transform().setPositionAndRotation(f.position + f.up * 1.5f, math::lookRotation(f.tangent, f.up));
    auto* trigger = o->addComponent<physics::BoxCollider>();
    trigger->size = Vec3(4, 4, 3);
    trigger->setTrigger(true);
    box = o->addComponent<TrainStopperBox>();
    scene.run(0.1f);
  }
  void TearDown() override { log::setEcho(true); }
  // How far along the track the locomotive's centre is, measured from the box.
  float toBox() const {
    const railscene::TrackFrame f = scene.track->main().frame(boxS);
    return glm::dot(f.position - loco->transform().position(), f.tangent);
  }
};

TEST_F(BufferStop, HaltsTheTrainAndOnlyLetsItBackOut) {
  log::Capture logged;
  throttle->setValue(8);
  float stoppedAt = 0;
  for (int i = 0; i < 3000 && !logged.contains(log::Level::Message, "Stopping Train Loco"); ++i) scene.run(0.02f);
  ASSERT_TRUE(logged.contains(log::Level::Message, "Stopping Train Loco"));
  EXPECT_EQ(panel->disalloedDirection, 1);
  stoppedAt = toBox();
  scene.run(5);  // full throttle, reverser still forward
  EXPECT_LT(loco->Speed_KPH(), 0.5f);
  EXPECT_NEAR(toBox(), stoppedAt, 0.5f);
  EXPECT_EQ(box->enteredTrain.get(), &loco->sceneObject());

  reverser->setValue(-1);
  scene.run(8);
  EXPECT_GT(toBox(), stoppedAt + 10);  // backed out the way it came
  EXPECT_EQ(panel->disalloedDirection, 0);
  EXPECT_FALSE(scene.anyOffRail());

  throttle->setValue(0);  // let it come to rest, then drive forward again
  for (int i = 0; i < 100 && loco->Speed_KPH() > 0.5f; ++i) scene.run(1);
  ASSERT_LT(loco->Speed_KPH(), 0.5f);
  const float rest = toBox();
  throttle->setValue(8);
  reverser->setValue(1);
  scene.run(5);
  EXPECT_LT(toBox(), rest - 5);
  EXPECT_FALSE(scene.anyOffRail());
}

}  // namespace
