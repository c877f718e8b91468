/*
 * Checks what places and turns a camera: speed-limited axes, the free-look orbits, point-of-view
 * aiming, and following a target with offset and damping. Most tests call the update of an axis or
 * rig directly with a chosen time step, so the result depends on that step alone and not on the
 * engine's frames or the brain. An axis takes its input from the input layer by name, or from
 * inputValue once its name is cleared.
 */
#include "VcamFixture.h"

#include "platform/input/Input.h"

using namespace vcamtest;

namespace {

TEST(InputAxisSpeed, FullInputMovesAtMaximumSpeedAndNoFaster) {
  // The step is the input, limited to ±1, times maxSpeed times dt. Input −3 at speed 100 for 0.1 s
  // moves −10, and −175 − 10 = −185 wraps to 175. Without wrap the value stops at the range's end:
  // 0.5 + 0.7 = 1.2 becomes 1.
  struct Case {
    float input, maxSpeed, dt, start, after;
    float minV, maxV;
    bool wrap;
  } cases[] = {
      {1, 100, 0.1f, 0, 10, -180, 180, true},
      {5, 100, 0.1f, 0, 10, -180, 180, true},      // input beyond full counts as full
      {-0.5f, 100, 0.1f, 0, -5, -180, 180, true},
      {-3, 100, 0.1f, -175, 175, -180, 180, true},  // wraps around
      {1, 0.7f, 0.5f, 0.5f, 0.85f, 0, 1, false},
      {1, 0.7f, 1, 0.5f, 1, 0, 1, false},          // clamped at the high orbit
      {-1, 200, 1, 0, -70, -70, 70, false},
      {1, 0, 1, 0.3f, 0.3f, 0, 1, false},           // speed 0 freezes the axis
  };
  for (const Case& c : cases) {
    InputAxis a;
    a.value = c.start;
    a.maxSpeed = c.maxSpeed;
    a.minValue = c.minV;
    a.maxValue = c.maxV;
    a.wrap = c.wrap;
    a.inputValue = c.input;
    a.update(c.dt);
    EXPECT_NEAR(a.value, c.after, 1e-4f) << "input " << c.input << " speed " << c.maxSpeed;
  }
}

// Hands the input layer one mouse movement per frame.
struct MouseMover : platform::input::InputBackend {
  glm::vec2 pos{100, 100};
  glm::vec2 step{0, 0};
  // Moves by the current step on each poll and reports both the new position and the delta, so a
  // test sets step before it begins a frame.
  void poll(double, std::vector<platform::input::InputEvent>& out) override {
    platform::input::InputEvent e;
    e.type = platform::input::InputEvent::Type::MouseMove;
    pos += step;
    e.position = pos;
    e.delta = step;
    out.push_back(e);
  }
  bool hasTouchScreen() const override { return false; }
};

TEST(InputAxisSpeed, ReadsTheNamedInputAxis) {
  MouseMover mouse;
  // The input layer is static, so anything left from another test would reach this one.
  platform::input::Input::reset();
  platform::input::Input::setBackend(&mouse);
  InputAxis a;
  a.inputName = "Mouse X";
  a.maxSpeed = 100;
  mouse.step = {3, 0};  // 0.3 on the axis
  // The movement has to be polled before the axis update can read it: 0.3 × 100 × 0.1 s = 3.
  platform::input::Input::beginFrame(0.1);
  a.update(0.1f);
  EXPECT_NEAR(a.value, 3, 1e-4f);
  mouse.step = {50, 0};  // far past full input: still 100 per second
  platform::input::Input::beginFrame(0.2);
  // 50 would be 5 on the axis; held to 1 it adds 10 to the 3 already there.
  a.update(0.1f);
  EXPECT_NEAR(a.value, 13, 1e-4f);
  // The backend lives on this test's stack, so the static input layer must let go of it before the
  // test returns. The checks above are not fatal, so this runs even when they fail.
  platform::input::Input::setBackend(nullptr);
  platform::input::Input::reset();
}

struct Rigs : VcamScene {
  SceneObject* target = nullptr;
  void SetUp() override {
    VcamScene::SetUp();
    target = engine.createObject("Target");
  }
  FreeLookCamera* addFreeLook() {
    auto* f = engine.createObject("FreeLook")->addComponent<FreeLookCamera>();
    f->follow.reset(&target->transform());
    f->lookAt.reset(&target->transform());
    // With the names cleared the axes follow inputValue, which the tests set by hand, and without
    // inversion a positive input raises the vertical value.
    f->verticalAxis.inputName.clear();
    f->verticalAxis.invertInput = false;
    f->horizontalAxis.inputName.clear();
    return f;
  }
};

TEST_F(Rigs, FreeLookOrbitPositions) {
  auto* f = addFreeLook();
  struct Case {
    // Vertical goes from 0, the low orbit, through 0.5, the middle one, to 1, the high one. At
    // 0.25 the height is (0.5 + 2.5) / 2 = 1.5 and the radius (4 + 7) / 2 = 5.5. Horizontal is in
    // degrees around the target: 90 takes the camera from −z to −x.
    float vertical, horizontal;
    Vec3 position;
  } cases[] = {
      {0.5f, 0, {0, 2.5f, -7}},    // the middle orbit, behind along world z
      {0.5f, 90, {-7, 2.5f, 0}},
      {0.25f, 0, {0, 1.5f, -5.5f}},  // halfway between low and middle
      {0, 180, {0, 0.5f, 4}},
      {1, 0, {0, 7, -4.5f}},
  };
  for (const Case& c : cases) {
    f->verticalAxis.value = c.vertical;
    f->horizontalAxis.value = c.horizontal;
    f->updateCamera(0.02f);
    expectNear(f->transform().position(), c.position);
    // Always looking at the target.
    expectNear(f->transform().forward(), math::normalized(-c.position));
  }
}

TEST_F(Rigs, FreeLookFollowsTheTargetsHeadingWhenAsked) {
  auto* f = addFreeLook();
  f->followHeading = true;
  target->transform().setPosition({5, 0, 5});
  target->transform().setRotation(math::euler(0, 90, 0));  // facing +x
  f->updateCamera(0.02f);
  // Behind a target facing +x means lower x, so the radius of 7 comes off x and not z.
  expectNear(f->transform().position(), {5 - 7, 2.5f, 5});
}

TEST_F(Rigs, FreeLookAxesAreSpeedLimited) {
  auto* f = addFreeLook();
  f->verticalAxis.maxSpeed = 0.7f;
  f->horizontalAxis.maxSpeed = 100;
  f->verticalAxis.inputValue = 10;
  f->horizontalAxis.inputValue = -10;
  f->updateCamera(0.5f);
  // Both inputs count as full: 0.5 + 0.7 × 0.5 s = 0.85, and −100 × 0.5 s = −50.
  EXPECT_NEAR(f->verticalAxis.value, 0.85f, 1e-5f);
  EXPECT_NEAR(f->horizontalAxis.value, -50, 1e-4f);
}

TEST_F(Rigs, PointOfViewAimTurnsTheCameraBySpeedLimitedAxes) {
  auto* cam = addCamera("Pov", {0, 0, 0});
  auto* pov = cam->sceneObject().addComponent<PointOfViewAim>();
  // The aim component is found on the camera's own object, and the camera's update drives it.
  ASSERT_EQ(cam->pointOfView(), pov);
  pov->verticalAxis.inputName.clear();
  pov->horizontalAxis.inputName.clear();
  pov->verticalAxis.invertInput = false;
  pov->verticalAxis.maxSpeed = 200;
  pov->horizontalAxis.maxSpeed = 200;
  pov->verticalAxis.inputValue = 1;
  pov->horizontalAxis.inputValue = 4;
  cam->updateCamera(0.15f);  // 30 degrees of pitch, 30 of yaw
  EXPECT_NEAR(pov->verticalAxis.value, 30, 1e-4f);
  EXPECT_NEAR(pov->horizontalAxis.value, 30, 1e-4f);
  // Each axis would gain 60. Pitch stops at its limit while yaw goes on, so the two are limited
  // separately.
  cam->updateCamera(0.3f);   // pitch stops at 70; yaw reaches 90
  EXPECT_NEAR(pov->verticalAxis.value, 70, 1e-4f);
  EXPECT_NEAR(pov->horizontalAxis.value, 90, 1e-4f);
  // At 70 degrees of pitch the forward vector keeps cos 70 of its length level and drops by sin
  // 70; the yaw of 90 turns the level part to +x.
  const float s = std::sin(70 * math::kDeg2Rad), co = std::cos(70 * math::kDeg2Rad);
  expectNear(cam->transform().forward(), {co, -s, 0});  // looking down and along +x
  // The inputs are still set, so a whole second without movement shows that speed 0 holds the
  // axis.
  pov->verticalAxis.maxSpeed = 0;
  pov->horizontalAxis.maxSpeed = 0;
  cam->updateCamera(1.0f);
  EXPECT_NEAR(pov->horizontalAxis.value, 90, 1e-4f);
}

TEST_F(Rigs, VirtualCameraSitsAtItsOffsetAndLooksAtItsTarget) {
  auto* cam = addCamera("Chase", {0, 0, 0});
  target->transform().setRotation(math::euler(0, 90, 0));  // facing +x
  cam->follow.reset(&target->transform());
  cam->lookAt.reset(&target->transform());
  // The offset is in the target's frame: 8 behind a target facing +x becomes x = −8, while the
  // height stays 2.
  cam->followOffset = {0, 2, -8};
  cam->updateCamera(0.02f);
  expectNear(cam->transform().position(), {-8, 2, 0});
  expectNear(cam->transform().forward(), math::normalized(Vec3{8, -2, 0}));
}

TEST_F(Rigs, BodyDampingLagsOnlyOnDampedAxes) {
  auto* cam = addCamera("Chase", {0, 0, 0});
  cam->follow.reset(&target->transform());
  cam->followOffset = {0, 0, -8};
  cam->damping = {0, 0, 1};  // lags along the target's forward only
  cam->updateCamera(0.5f);   // the first placement is exact
  expectNear(cam->transform().position(), {0, 0, -8});
  target->transform().setPosition({3, 0, 10});
  cam->updateCamera(0.5f);
  // One spring step with smoothing time 1 over 0.5 s: ω = 2, x = 1, k = 1 / 2.715;
  // the gap of −10 becomes (−10 − 10)·k.
  const float k = 1.0f / (1 + 1 + 0.48f + 0.235f);
  // The wanted z is 10 − 8 = 2, and 2 − 20 / 2.715 leaves the camera near −5.37. The undamped x
  // reaches 3 at once.
  expectNear(cam->transform().position(), {3, 0, 2 - 20 * k});
}

TEST_F(Rigs, ReactivatedCameraSnapsInsteadOfSliding) {
  auto* cam = addCamera("Chase", {0, 0, 0});
  cam->follow.reset(&target->transform());
  cam->followOffset = {0, 0, 0};
  cam->damping = {1, 1, 1};
  cam->updateCamera(0.5f);
  cam->sceneObject().setActive(false);
  target->transform().setPosition({50, 0, 0});
  cam->sceneObject().setActive(true);
  cam->updateCamera(0.5f);
  // Damping across the gap would have left x near 50 − 100 / 2.715 ≈ 13.2, so activation has to
  // drop the earlier placement.
  expectNear(cam->transform().position(), {50, 0, 0});
}

TEST_F(Rigs, FarClipSetOnEveryCameraReachesTheRenderingCamera) {
  auto* cam = addCamera("A", {0, 0, 0});
  cam->lens.farClipPlane = 300;
  engine.frame(0.02f);
  EXPECT_EQ(brain->output().lens.farClipPlane, 300);
  // Found by type, inactive ones included, as the graphics settings do.
  addCamera("B", {0, 0, 0}, 10, false);
  auto* free = addFreeLook();
  free->sceneObject().setActive(false);
  // Searching by the base type finds both kinds of rig, and true adds the inactive ones: A, B and
  // the free-look camera.
  EXPECT_EQ(engine.findObjectsOfType<VirtualCameraBase>(true).size(), 3u);
}

TEST_F(Rigs, RigsComeFromContent) {
  std::string error;
  ASSERT_TRUE(engine.loadSceneDocument(json::parse(R"({"objects": [
    {"name": "T", "id": 1},
    {"name": "Orbit", "components": [{"type": "FreeLookCamera", "fields": {
      "follow": {"ref": 1}, "lookAt": {"ref": 1}, "priority": 12, "lens": {"farClipPlane": 800},
      "middleOrbit": {"height": 3, "radius": 9}, "verticalAxis": {"maxSpeed": 0.7}}}]},
    {"name": "Pov", "components": [{"type": "VirtualCamera", "fields": {"followOffset": [0, 1, 0]}},
                                   {"type": "PointOfViewAim", "fields": {"horizontalAxis": {"maxSpeed": 200}}}]}]})"),
                                       "test", error))
      << error;
  auto* f = engine.find("Orbit")->getComponent<FreeLookCamera>();
  ASSERT_NE(f, nullptr);
  // The content refers to an object by its id, and the reference resolves to that object's
  // transform.
  EXPECT_EQ(f->follow.get(), &engine.find("T")->transform());
  EXPECT_EQ(f->priority, 12);
  EXPECT_EQ(f->lens.farClipPlane, 800);
  EXPECT_EQ(f->middleOrbit.radius, 9);
  EXPECT_EQ(f->verticalAxis.maxSpeed, 0.7f);
  EXPECT_EQ(f->verticalAxis.maxValue, 1);  // the rest keeps the rig's own defaults
  // The two components are listed on the same object, and the camera finds its aim after loading
  // just as when built by code.
  auto* pov = engine.find("Pov")->getComponent<VirtualCamera>()->pointOfView();
  ASSERT_NE(pov, nullptr);
  EXPECT_EQ(pov->horizontalAxis.maxSpeed, 200);
}

}  // namespace
