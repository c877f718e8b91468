// The cab view in the game scene: one more rig the CAM buttons reach, the only one whose camera
// draws the cabs' interior, heard through the cab walls, turned by a drag off the panel, and with
// the panel's read-outs hideable while it is live.
#include <gtest/gtest.h>

#include "GameRun.h"
#include "cameras/CabCamera.h"
#include "cameras/CamController.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/Toggle.h"
#include "track/CabReadouts.h"

using namespace platform;

namespace {

constexpr int kCabLayer = 13;

struct CabView : ::testing::Test {
  physics::PhysicsSystem physics;
  std::unique_ptr<e2e::GameRun> run;
  CamController* cams = nullptr;
  int cab = -1;

  void start(const char* script) {
    run = std::make_unique<e2e::GameRun>(std::string(CAB_SCRIPTS) + "/" + script, 7, &physics);
    ASSERT_TRUE(run->ok()) << run->error;
    run->frames(2);
    cams = run->engine.findObjectOfType<CamController>();
    ASSERT_NE(cams, nullptr);
    for (std::size_t i = 0; i < cams->cams.size(); ++i)
      if (cams->cams[i] && cams->cams[i]->getComponent<CabCamera>()) cab = int(i);
    ASSERT_GE(cab, 0) << "no cab rig among the rigs the CAM buttons step through";
  }
  void live(int r) {
    cams->currentCam = r;
    cams->SetCam();
    run->frames(2);
  }
  void TearDown() override { run.reset(); }
};

TEST_F(CabView, OnlyTheCabRigsCameraDrawsTheInteriorAndOnlyThereIsTheEngineMuffled) {
  start("idle.txt");
  render::Camera* main = render::Camera::main();
  ASSERT_NE(main, nullptr);
  auto* loco = run->locomotive();
  ASSERT_NE(loco, nullptr);
  // Every renderer on the cab layer belongs to a locomotive's cab.
  int cabRenderers = 0;
  for (auto* r : render::MeshRenderer::all()) {
    if (r->sceneObject().layer() != kCabLayer) continue;
    bool inCab = false;
    for (SceneObject* o = &r->sceneObject(); o; o = o->parent()) inCab = inCab || o->name() == "Cab";
    EXPECT_TRUE(inCab) << r->sceneObject().path();
    ++cabRenderers;
  }
  EXPECT_GT(cabRenderers, 5);
  // Twice round every rig, in the order the buttons take them.
  for (int pass = 0; pass < 2; ++pass)
    for (int r = 0; r < int(cams->cams.size()); ++r) {
      live(r);
      SCOPED_TRACE(cams->cams[r]->name());
      for (render::Camera* c : render::Camera::allCameras())
        EXPECT_EQ(c->drawsLayer(kCabLayer), c == main && r == cab) << c->sceneObject().name();
      EXPECT_EQ(loco->engineSFX->occlusion() > 0, r == cab);
      EXPECT_FLOAT_EQ(loco->hornSFX->occlusion(), 0.0f);
    }
  // In the cab the view sits at the driver's eye.
  live(cab);
  run->frames(90);  // past the blend into the cab
  auto* cc = cams->cams[cab]->getComponent<CabCamera>();
  ASSERT_NE(cc->seat(), nullptr);
  EXPECT_LT(glm::distance(main->transform().position(), cc->seat()->transform().position()), 0.01f);
  // CAR buttons step the other rigs along the train; the cab view stays in the locomotive.
  cams->PreviousWagon();
  run->frames(2);
  EXPECT_LT(glm::distance(main->transform().position(), cc->seat()->transform().position()), 0.01f);
}

TEST_F(CabView, ADragOffThePanelTurnsTheHeadOneOnASliderDoesNot) {
  start("cab_drag.txt");
  live(cab);
  auto* cc = cams->cams[cab]->getComponent<CabCamera>();
  ASSERT_TRUE(run->until([&] { return run->seconds() > 3.0f; }, 5));
  EXPECT_GT(cc->yaw, 10.0f);  // 200 pixels of a 720-pixel-high view
  const float yaw = cc->yaw;
  ASSERT_TRUE(run->until([&] { return run->seconds() > 5.0f; }, 7));
  EXPECT_FLOAT_EQ(cc->yaw, yaw);
  EXPECT_GT(run->panel()->accelerationSlider->value(), 2.0f);  // the drag went to the throttle
}

TEST_F(CabView, TheReadoutsCanHideInTheCabAndAlwaysShowOutsideIt) {
  start("idle.txt");
  auto* readouts = run->engine.findObjectOfType<CabReadouts>();
  ASSERT_NE(readouts, nullptr);
  ui::Toggle* toggle = readouts->toggle.get();
  ASSERT_NE(toggle, nullptr);
  SceneObject* speed = run->panel()->speedText ? &run->panel()->speedText->sceneObject() : nullptr;
  ASSERT_NE(speed, nullptr);
  const int chase = cab == 0 ? 1 : 0;
  live(chase);
  EXPECT_FALSE(toggle->sceneObject().activeInHierarchy());  // the option shows only in the cab
  EXPECT_TRUE(speed->activeSelf());
  live(cab);
  EXPECT_TRUE(toggle->sceneObject().activeInHierarchy());
  EXPECT_TRUE(speed->activeSelf());
  toggle->setIsOn(false);
  run->frames(1);
  EXPECT_FALSE(speed->activeSelf());
  EXPECT_EQ(Prefs::getInt("CAB-READOUTS", 1), 0);
  live(chase);
  EXPECT_TRUE(speed->activeSelf());
  live(cab);
  EXPECT_FALSE(speed->activeSelf());  // the choice holds each time the cab comes back
  toggle->setIsOn(true);
  run->frames(1);
  EXPECT_TRUE(speed->activeSelf());
}

}  // namespace
