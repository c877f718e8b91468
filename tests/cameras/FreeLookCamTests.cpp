#include <gtest/gtest.h>

#include "ManualInput.h"
#include "cameras/FreeLookCam.h"
#include "platform/input/InputSystem.h"

using namespace platform;
using namespace camtest;
namespace Key = platform::input::Key;

namespace {

void expectNear(const Vec3& a, const Vec3& b, float eps = 1e-3f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

struct FreeLook : ::testing::Test {
  ManualInput backend;
  Engine engine;
  std::unique_ptr<input::InputSystem> inputSystem;
  FreeLookCam* fl = nullptr;
  render::Camera* camera = nullptr;
  SceneObject* stick = nullptr;

  void SetUp() override {
    Time::setTimeScale(1.0f);
    input::Input::reset();
    inputSystem = std::make_unique<input::InputSystem>(&backend);
    engine.addSystem(inputSystem.get());
    camera = engine.createObject("Cam")->addComponent<render::Camera>();
    camera->transform().setLocalEulerAngles({0, 90, 0});  // facing +x
    stick = engine.createObject("Stick");
    stick->addComponent<joystick::Joystick>();
    stick->setActive(false);
    fl = engine.createObject("Rig")->addComponent<FreeLookCam>();
    fl->cam.reset(camera);
    fl->objJoystick.reset(stick);
    fl->joystick.reset(stick->getComponent<joystick::Joystick>());
    fl->Speed = 2;
    fl->mouseSensitivity = 0.01f;
    // Enabled again now that it knows its camera, as content loading would have it.
    fl->setEnabled(false);
    fl->setEnabled(true);
  }
  void TearDown() override {
    engine.removeSystem(inputSystem.get());
    inputSystem.reset();
    input::Input::reset();
  }
  Vec3 camPos() const { return camera->transform().position(); }
};

TEST_F(FreeLook, EnablingShowsTheJoystickAndTakesTheCamerasAngles) {
  EXPECT_TRUE(stick->activeSelf());
  EXPECT_NEAR(fl->yRotation, 90, 1e-3f);
  EXPECT_NEAR(fl->transform().eulerAngles().y, 90, 1e-3f);
  fl->setEnabled(false);
  EXPECT_FALSE(stick->activeSelf());
}

TEST_F(FreeLook, MovementUsesLastFramesSpeed) {
  backend.key(Key::W, true);
  engine.frame(0.1f);  // speed is still its initial 0
  expectNear(camPos(), {0, 0, 0});
  engine.frame(0.1f);
  expectNear(camPos(), {0.2f, 0, 0});  // 2 per second along the camera's forward (+x)
}

TEST_F(FreeLook, FirstHeldKeyWinsAndLiftAndLowerCancel) {
  engine.frame(0.1f);
  backend.key(Key::W, true);
  backend.key(Key::S, true);
  fl->SetUp(true);
  fl->SetDown(true);
  engine.frame(0.1f);
  expectNear(camPos(), {0.2f, 0, 0});
  fl->SetDown(false);
  backend.key(Key::W, false);
  engine.frame(0.1f);
  expectNear(camPos(), {0, 0.2f, 0});  // S backs up, lift raises
}

TEST_F(FreeLook, JoystickMovesLevelAlongTheHeading) {
  camera->transform().setLocalEulerAngles({30, 90, 0});  // looking down, heading +x
  fl->setEnabled(false);
  fl->setEnabled(true);
  engine.frame(0.1f);
  fl->joystick->setInput({0, 1});
  engine.frame(0.5f);
  expectNear(camPos(), {1, 0, 0});
  fl->joystick->setInput({-1, 0});
  engine.frame(0.5f);
  expectNear(camPos(), {1, 0, 1});  // left of heading +x is +z
}

TEST_F(FreeLook, ZoomNarrowsTheViewSmoothlyAndSpeedsUpMovement) {
  engine.frame(0.1f);
  backend.key(Key::LeftAlt, true);
  float last = camera->fieldOfView;
  for (int i = 0; i < 10; ++i) {
    engine.frame(0.1f);
    EXPECT_LT(camera->fieldOfView, last);
    last = camera->fieldOfView;
  }
  // A critically damped spring of smoothing time 1 keeps (1 + 2t)e^(−2t) of the gap: about 41 %.
  EXPECT_NEAR(camera->fieldOfView, 30 + 30 * 3 * std::exp(-2.0f), 0.5f);
  EXPECT_EQ(fl->speed, 10);
  for (int i = 0; i < 40; ++i) engine.frame(0.1f);
  EXPECT_NEAR(camera->fieldOfView, 30, 0.05f);
  EXPECT_GE(camera->fieldOfView, 30);
  backend.key(Key::LeftAlt, false);
  for (int i = 0; i < 50; ++i) engine.frame(0.1f);
  EXPECT_NEAR(camera->fieldOfView, 60, 0.05f);
  EXPECT_EQ(fl->speed, 2);
}

TEST_F(FreeLook, MouseTurnsByFieldOfViewAndPitchIsNotLimited) {
  backend.mouseTo({100, 100});
  engine.frame(0.02f);  // the mouse's first move from (0, 0) turns the camera too
  camera->transform().setLocalEulerAngles({0, 90, 0});
  fl->AllowRotate(true);  // re-bases on the mouse and the camera
  backend.mouseTo({110, 300});  // 10 px right, 200 px up
  engine.frame(0.02f);
  EXPECT_NEAR(fl->mouseX, 10 * 0.01f * 60, 1e-3f);
  EXPECT_NEAR(fl->xRotation, -120, 1e-3f);  // 200 × 0.01 × 60 upwards
  EXPECT_NEAR(fl->yRotation, 96, 1e-3f);
  // Turned over: looking up and back against the heading (+x).
  const Vec3 f = camera->transform().forward();
  EXPECT_GT(f.y, 0.8f);
  EXPECT_LT(f.x, -0.4f);
}

TEST_F(FreeLook, NotAllowedToRotateKeepsTheAngles) {
  fl->AllowRotate(false);
  backend.mouseTo({400, 400});
  engine.frame(0.02f);
  EXPECT_NEAR(fl->yRotation, 90, 1e-3f);
  // Allowing again re-bases on the mouse where it is now: no jump.
  fl->AllowRotate(true);
  engine.frame(0.02f);
  EXPECT_NEAR(fl->yRotation, 90, 1e-3f);
}

TEST_F(FreeLook, OnlyTheTouchPickedByAllowRotateTurns) {
  backend.touchScreen = true;
  input::Input::reset();
  engine.frame(0.02f);  // no finger down: nothing to read, nothing turns
  backend.finger(InputEvent::Type::TouchDown, 7, {100, 100});
  engine.frame(0.02f);
  fl->AllowRotate(true);
  EXPECT_EQ(fl->rotTouch, 0);
  backend.finger(InputEvent::Type::TouchDown, 8, {500, 100});
  engine.frame(0.02f);
  backend.finger(InputEvent::Type::TouchMove, 8, {600, 100});  // second finger: ignored
  engine.frame(0.02f);
  EXPECT_NEAR(fl->yRotation, 90, 1e-3f);
  backend.finger(InputEvent::Type::TouchMove, 7, {105, 100});
  engine.frame(0.02f);
  EXPECT_NEAR(fl->yRotation, 90 + 5 * 0.01f * 60, 1e-3f);
  fl->AllowRotate(true);  // now the newest finger takes over
  EXPECT_EQ(fl->rotTouch, 1);
  backend.finger(InputEvent::Type::TouchMove, 8, {610, 100});
  engine.frame(0.02f);
  EXPECT_NEAR(fl->yRotation, 90 + 15 * 0.01f * 60, 1e-3f);
}

TEST_F(FreeLook, DeviceZoomComesFromTheButton) {
  backend.touchScreen = true;
  input::Input::reset();
  engine.frame(0.1f);
  fl->SetZoom(true);
  engine.frame(0.1f);
  EXPECT_TRUE(fl->zoom);
  EXPECT_EQ(fl->speed, 10);
  EXPECT_LT(camera->fieldOfView, 60);
}

}  // namespace
