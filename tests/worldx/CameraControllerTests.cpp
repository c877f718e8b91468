/*
 * Runs a camera controller through whole engine frames with mouse movement fed in by hand, and
 * checks where the rig, pivot and camera end up. The fixture builds the three-level hierarchy and
 * a target; a test then sets the variables of one mode, advances frames and reads back the angles
 * and transforms. The rig takes the target's position and the yaw, the pivot adds the pitch, and
 * the camera gets a local offset that depends on the mode and on wall detection.
 */
#include <gtest/gtest.h>

#include "ManualInput.h"
#include "cameras/CameraController.h"
#include "platform/input/InputSystem.h"
#include "platform/physics/PhysicsSystem.h"

using namespace platform;
using namespace Quorlis::Characters::BGCharacterConteoller;
using camtest::ManualInput;

namespace {

void expectNear(const Vec3& a, const Vec3& b, float eps = 1e-3f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}
// Compares by the angle between the two rotations, so different Euler angles for the same
// orientation count as equal.
void expectRotation(const Quat& q, const Vec3& euler) {
  EXPECT_LT(math::angle(q, math::euler(euler)), 0.01f) << euler.x << " " << euler.y << " " << euler.z;
}

// Rig → pivot → camera, following a target at (3, 1, 4).
struct Rig : ::testing::Test {
  ManualInput backend;
  Engine engine;
  std::unique_ptr<input::InputSystem> inputSystem;
  CameraController* cc = nullptr;
  Transform* target = nullptr;
  Transform* pivot = nullptr;
  Transform* cam = nullptr;

  void SetUp() override {
    // Input state is static and outlives a test, so each one starts by clearing it.
    input::Input::reset();
    inputSystem = std::make_unique<input::InputSystem>(&backend);
    engine.addSystem(inputSystem.get());
    target = &engine.createObject("Player")->transform();
    target->setPosition({3, 1, 4});
    SceneObject* rig = engine.createObject("Rig");
    pivot = &engine.createObject("Pivot", rig)->transform();
    // With the rig on the target at (3, 1, 4), this puts the pivot at (3, 2.5, 4) in the world,
    // the point the wall test measures from.
    pivot->setLocalPosition({0, 1.5f, 0});
    cam = &engine.createObject("Camera", &pivot->sceneObject())->transform();
    cc = rig->addComponent<CameraController>();
    cc->target.reset(target);
    cc->pivotPoint.reset(pivot);
    cc->camera.reset(cam);
  }
  // The engine is declared first and so outlives inputSystem; without this it would be left with a
  // pointer to a destroyed system.
  void TearDown() override { engine.removeSystem(inputSystem.get()); }

  // One frame in which the mouse moved by `px` pixels (the axes read 0.1 per pixel).
  void frameWithMouse(Vec2 px) {
    // The pointer's position stays the same and px is the movement reported for this frame, so a
    // frame without movement is asked for with {0, 0}.
    backend.mouseTo({100, 100}, px);
    engine.frame(0.02f);
  }
};

}  // namespace

TEST_F(Rig, Defaults) {
  EXPECT_EQ(cc->cameraMode, CameraControllerMode::Mouse3rdPerson);
  EXPECT_EQ(cc->mouse3rdPersonVars.speed, Vec2(2, 2));
  EXPECT_EQ(cc->mouse3rdPersonVars.inputX, "Mouse X");
  EXPECT_EQ(cc->touch3rdPersonVars.inputY, "Mouse Y");
  EXPECT_EQ(cc->topViewVars.speed, 2.0f);
  EXPECT_EQ(cc->topViewVars.distance, 5.0f);
  EXPECT_EQ(cc->Camera(), nullptr);  // no camera component on the camera object yet
}

TEST_F(Rig, MouseModeTurnsAndPlacesTheCameraAtTwiceTheOffset) {
  cc->mouse3rdPersonVars.offset = {0.5f, 1, -2};
  cc->mouse3rdPersonVars.distance = -6;
  frameWithMouse({10, 5});  // axes 1 and 0.5
  // Axis times speed: 1 × 2 turns the yaw to 2, while the pitch is subtracted, 0 - 0.5 × 2 = -1.
  // The second frame gives 2 - 3 × 2 = -4 and -1 + 2 × 2 = 3.
  EXPECT_FLOAT_EQ(cc->mouse3rdPersonVars.yaw, 2);
  EXPECT_FLOAT_EQ(cc->mouse3rdPersonVars.pitch, -1);
  frameWithMouse({-30, -20});  // axes −3 and −2: the angles accumulate, unclamped
  EXPECT_FLOAT_EQ(cc->mouse3rdPersonVars.yaw, -4);
  EXPECT_FLOAT_EQ(cc->mouse3rdPersonVars.pitch, 3);
  expectNear(cc->transform().position(), {3, 1, 4});
  // The rig carries the yaw alone. The pivot, its child, shows yaw and pitch together in world
  // space.
  expectRotation(cc->transform().rotation(), {0, -4, 0});
  expectRotation(pivot->rotation(), {3, -4, 0});
  // The offset counts twice and the distance once, on z: (1, 2, -4) plus -6 on z gives -10.
  expectNear(cam->localPosition(), {1, 2, -10});
}

TEST_F(Rig, TouchModeTurnsOnlyWhileHeldButAlwaysFollows) {
  cc->cameraMode = CameraControllerMode::Touch3rdPerson;
  cc->touch3rdPersonVars.distance = -5;
  frameWithMouse({20, 10});
  EXPECT_EQ(cc->touch3rdPersonVars.yaw, 0);
  expectRotation(pivot->rotation(), {0, 0, 0});
  expectNear(cam->localPosition(), {0, 0, -5});  // placed every frame

  target->setPosition({10, 0, 0});
  // Held from here on, so the same mouse movement that did nothing above now turns the view: 2 × 2
  // = 4 for yaw and -(1 × 2) = -2 for pitch.
  cc->MD_1_ActiveTouchRotate(true);
  EXPECT_TRUE(cc->touch3rdPersonVars.rotateActive);
  EXPECT_EQ(cc->touch3rdPersonVars.currentTouch, -1);  // no touch down: count − 1
  frameWithMouse({20, 10});
  expectNear(cc->transform().position(), {10, 0, 0});
  EXPECT_FLOAT_EQ(cc->touch3rdPersonVars.yaw, 4);
  EXPECT_FLOAT_EQ(cc->touch3rdPersonVars.pitch, -2);
  expectRotation(pivot->rotation(), {-2, 4, 0});
  // Letting go keeps the yaw at 4; it neither goes on turning nor springs back.
  cc->MD_1_ActiveTouchRotate(false);
  frameWithMouse({20, 10});
  EXPECT_FLOAT_EQ(cc->touch3rdPersonVars.yaw, 4);
}

TEST_F(Rig, TopViewTurnsAboutTheVerticalOnlyWhenAllowedAndHeld) {
  cc->cameraMode = CameraControllerMode::TopView;
  md_2_vars& v = cc->topViewVars;
  v.offset = {0, 30, -1};
  v.distance = -4;
  v.offsetRot = {80, 0, 0};
  v.pitch = 7;
  cc->MD_2_ActiveTouchRotate(true);  // rotation not enabled: no effect
  frameWithMouse({10, 10});
  EXPECT_EQ(v.yaw, 0);
  expectRotation(cc->transform().rotation(), {0, 0, 0});
  // Here the offset counts once, unlike in mouse mode: y stays 30 and z is -1 - 4 = -5.
  expectNear(cam->localPosition(), {0, 30, -5});
  expectRotation(cam->localRotation(), {80, 0, 0});

  // The hold isn't asked for again: the call made above takes effect once rotation is allowed.
  v.enableRotation = true;
  frameWithMouse({10, 50});
  EXPECT_FLOAT_EQ(v.yaw, 2);
  EXPECT_FLOAT_EQ(v.pitch, 7);  // never changed here
  expectRotation(cc->transform().rotation(), {0, 2, 0});
  // The pitch of 7 set by hand still tilts the pivot; it is just not driven by the 50 pixels of
  // vertical movement.
  expectRotation(pivot->rotation(), {7, 2, 0});
}

TEST_F(Rig, ModesKeepTheirOwnAngles) {
  frameWithMouse({10, 0});
  cc->cameraMode = CameraControllerMode::Touch3rdPerson;
  cc->MD_1_ActiveTouchRotate(true);
  frameWithMouse({-10, 0});
  cc->cameraMode = CameraControllerMode::Mouse3rdPerson;
  // Back in mouse mode with no movement: the rig must return to this mode's own yaw of 2, not keep
  // the -2 that touch mode reached.
  frameWithMouse({0, 0});
  EXPECT_FLOAT_EQ(cc->mouse3rdPersonVars.yaw, 2);
  EXPECT_FLOAT_EQ(cc->touch3rdPersonVars.yaw, -2);
  expectRotation(cc->transform().rotation(), {0, 2, 0});
}

TEST_F(Rig, WallDetectionWithNothingBehindUsesTheLongestDistance) {
  cc->wallDetection = true;
  cc->maxWallDistance = 8;
  cc->wallOffset = 0.5f;
  cc->mouse3rdPersonVars.offset = {0.25f, 0.5f, 1};
  cc->mouse3rdPersonVars.distance = 100;  // not used with wall detection
  frameWithMouse({0, 0});
  // With wall detection the offset counts once and z is offset + wallOffset - distance: 1 + 0.5 -
  // 8 = -6.5.
  expectNear(cam->localPosition(), {0.25f, 0.5f, 1 + 0.5f - 8});
}

TEST_F(Rig, WallDetectionPullsTheCameraInFrontOfAWall) {
  // A local that dies before the fixture's engine, hence the removeSystem at the end of the test.
  physics::PhysicsSystem physics;
  engine.addSystem(&physics);
  cc->wallDetection = true;
  cc->maxWallDistance = 8;
  cc->wallOffset = 0.5f;
  cc->mouse3rdPersonVars.offset = {0, 0, 1};
  // A wall whose near face is 2 units behind the pivot (the pivot faces +z, so behind is −z).
  SceneObject* wall = engine.createObject("Wall");
  // The centre is at z = 1.5 and the wall is 1 deep, so its near face is at z = 2, against the
  // pivot's z of 4. Its height matches the pivot's 2.5.
  wall->transform().setPosition({3, 2.5f, 4 - 2 - 0.5f});
  wall->addComponent<physics::BoxCollider>()->size = {10, 10, 1};
  frameWithMouse({0, 0});
  // The hit distance of 2 replaces the maximum of 8, so z is 1 + 0.5 - 2 = -0.5.
  expectNear(cam->localPosition(), {0, 0, 1 + 0.5f - 2});

  wall->setActive(false);  // nothing behind any more
  frameWithMouse({0, 0});
  expectNear(cam->localPosition(), {0, 0, 1 + 0.5f - 8});

  // A mask with bit 3 alone, so the wall is active again but not seen, and the camera returns to
  // -6.5.
  cc->wallLayers = 1u << 3;  // the wall's layer (0) no longer counts
  wall->setActive(true);
  frameWithMouse({0, 0});
  expectNear(cam->localPosition(), {0, 0, 1 + 0.5f - 8});
  engine.removeSystem(&physics);
}

TEST_F(Rig, HiddenCursorWhenEnabledInMouseMode) {
  input::Input::setCursorVisible(true);
  // The cursor is hidden as the controller is enabled, and SetUp already added it enabled, so the
  // flag is set between switching it off and on.
  cc->setEnabled(false);
  cc->mouse3rdPersonVars.hideCursor = true;
  cc->setEnabled(true);
  EXPECT_FALSE(input::Input::cursorVisible());
  EXPECT_TRUE(input::Input::cursorLocked());
  // Cursor state is static too, so it is put back for whatever runs next in this process.
  input::Input::setCursorLocked(false);
  input::Input::setCursorVisible(true);
}
