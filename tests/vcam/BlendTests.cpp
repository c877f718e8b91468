/*
 * Checks how the camera brain moves its view from one virtual camera to another. The weight of a
 * blend is tested alone first, then whole blends run through the engine frame by frame. The shared
 * scene has A at x = 0 live and B at x = 10 switched off, so in a plain blend from A to B the
 * shown x is ten times the weight. The default blend must be set before the frame that notices the
 * switch, because that frame starts the blend with the settings it finds.
 */
#include "VcamFixture.h"

#include "platform/render/Camera.h"

using namespace vcamtest;

namespace {

// Rises in a straight line to 1 by half time, then stays.
FloatCurve quickStart() { return FloatCurve({{0, 0, 2, 2}, {0.5f, 1, 2, 0}, {1, 1, 0, 0}}); }

TEST(CameraBlendWeight, ByStyle) {
  // Elapsed time is divided by the duration before the style shapes it. Custom over 4 s at 1 s
  // reads the curve at 0.25, where slope 2 gives 0.5; EaseInOut over 2 s at 1.5 s has t = 0.75, so
  // 1.6875 − 0.84375 = 0.84375.
  struct Case {
    BlendStyle style;
    float duration, elapsed, weight;
  } cases[] = {
      {BlendStyle::Cut, 2, 0, 1},
      {BlendStyle::Linear, 2, 0, 0},
      {BlendStyle::Linear, 2, 0.5f, 0.25f},
      {BlendStyle::Linear, 2, 3, 1},
      {BlendStyle::EaseInOut, 1, 0.25f, 0.15625f},  // 3t² − 2t³
      {BlendStyle::EaseInOut, 1, 0.5f, 0.5f},
      {BlendStyle::EaseInOut, 2, 1.5f, 0.84375f},
      {BlendStyle::Custom, 4, 1, 0.5f},
      {BlendStyle::Custom, 4, 3, 1},
      {BlendStyle::Linear, 0, 0, 1},  // no duration is a cut
      {BlendStyle::EaseInOut, -1, 0, 1},
  };
  for (const Case& c : cases) {
    // The curve is handed to every style, yet only Custom may use it: Linear at a quarter expects
    // 0.25, where the curve would give 0.5.
    CameraBlend b{c.style, c.duration, quickStart()};
    EXPECT_NEAR(b.weightAt(c.elapsed), c.weight, 1e-5f)
        << "style " << int(c.style) << " duration " << c.duration << " at " << c.elapsed;
  }
}

TEST(CameraBlendWeight, CustomCurveIsClampedAndAlwaysEndsOnTheNewCamera) {
  // The line runs from −1 to 3, so its value is −1 + 4t.
  CameraBlend overshoot{BlendStyle::Custom, 1, FloatCurve::linear(0, -1, 1, 3)};
  EXPECT_EQ(overshoot.weightAt(0.1f), 0.0f);  // -0.6 clamped
  EXPECT_EQ(overshoot.weightAt(0.9f), 1.0f);  // 2.6 clamped
  // A curve without keys weighs 0 during the blend, but once the duration is reached the weight is
  // 1, so the old camera can't stay on screen.
  CameraBlend empty{BlendStyle::Custom, 1, FloatCurve()};
  EXPECT_EQ(empty.weightAt(0.5f), 0.0f);
  EXPECT_EQ(empty.weightAt(1.0f), 1.0f);
}

struct BrainBlends : VcamScene {
  VirtualCamera* a = nullptr;
  VirtualCamera* b = nullptr;
  void SetUp() override {
    VcamScene::SetUp();
    a = addCamera("A", {0, 0, 0});
    a->lens.fieldOfView = 60;
    a->lens.farClipPlane = 500;
    // Both priorities are 10 and a tie goes to the latest activated, so B has to start inactive
    // for A to be live.
    b = addCamera("B", {10, 0, 0}, 10, false);
    b->lens.fieldOfView = 30;
    b->lens.farClipPlane = 1000;
    // Makes A live before the test body starts; otherwise the switch to B would be the first
    // camera, which is cut to.
    engine.frame(0.25f);
  }
  // Switches the way the rig switcher does: the old rig off, the new one on.
  void switchToB() {
    // Both calls fall between two frames, so no update runs while neither camera is active.
    a->sceneObject().setActive(false);
    b->sceneObject().setActive(true);
  }
  // Called right after a switch, the first entry belongs to the switching frame, where a blend
  // still has weight 0.
  std::vector<float> shownX(int frames, float dt) {
    std::vector<float> xs;
    for (int i = 0; i < frames; ++i) {
      engine.frame(dt);
      xs.push_back(shown().x);
    }
    return xs;
  }
};

void expectSeries(const std::vector<float>& got, const std::vector<float>& want) {
  // A fatal assertion only leaves this helper, not the calling test, but that keeps the loop from
  // reading past the shorter list.
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-4f) << "frame " << i;
}

TEST_F(BrainBlends, FirstLiveCameraIsCutTo) {
  EXPECT_EQ(brain->liveCamera(), a);
  EXPECT_FALSE(brain->isBlending());
  expectNear(shown(), {0, 0, 0});
  EXPECT_EQ(brain->output().lens.farClipPlane, 500);
}

TEST_F(BrainBlends, CutShowsTheNewCameraInTheSameFrame) {
  // The 2 s have no effect on a cut: x is 10 from the first frame.
  brain->setDefaultBlend({BlendStyle::Cut, 2, {}});
  switchToB();
  expectSeries(shownX(2, 0.25f), {10, 10});
  EXPECT_FALSE(brain->isBlending());
  EXPECT_EQ(brain->output().lens.fieldOfView, 30);
}

TEST_F(BrainBlends, LinearBlendOverItsDuration) {
  brain->setDefaultBlend({BlendStyle::Linear, 1, {}});
  switchToB();
  engine.frame(0.25f);
  EXPECT_TRUE(brain->isBlending());
  EXPECT_EQ(brain->liveCamera(), b);
  EXPECT_NEAR(shown().x, 0, 1e-5f);  // the switching frame still shows the old view
  engine.frame(0.25f);
  EXPECT_NEAR(shown().x, 2.5f, 1e-4f);
  engine.frame(0.25f);
  // Halfway: lens values mix as well.
  EXPECT_NEAR(shown().x, 5, 1e-4f);
  EXPECT_NEAR(brain->output().lens.fieldOfView, 45, 1e-4f);
  EXPECT_NEAR(brain->output().lens.farClipPlane, 750, 1e-3f);
  // Elapsed time stands at 0.5 s here, so these frames have weights 0.75, 1 and 1.
  expectSeries(shownX(3, 0.25f), {7.5f, 10, 10});
  EXPECT_FALSE(brain->isBlending());
}

TEST_F(BrainBlends, BlendEndsOnTimeWhateverTheFrameTimesAddUpTo) {
  brain->setDefaultBlend({BlendStyle::Linear, 1, {}});
  switchToB();
  // 0.1 has no exact binary form, so the ten steps may not add up to exactly 1. The blend must
  // still be over, with x exactly 10.
  shownX(11, 0.1f);  // the switching frame, then ten frames of 0.1 s
  EXPECT_FALSE(brain->isBlending());
  EXPECT_EQ(shown().x, 10);
}

TEST_F(BrainBlends, EaseInOutBlendOfTwoSeconds) {
  brain->setDefaultBlend({BlendStyle::EaseInOut, 2, {}});
  switchToB();
  // Steps of a quarter: t = 0.25 weighs 0.15625, hence 1.5625, and t = 0.75 weighs 0.84375.
  expectSeries(shownX(6, 0.5f), {0, 1.5625f, 5, 8.4375f, 10, 10});
}

TEST_F(BrainBlends, CustomCurveBlend) {
  brain->setDefaultBlend({BlendStyle::Custom, 4, quickStart()});
  switchToB();
  // The curve reaches 1 at half time, so B is fully shown after 2 of the 4 seconds.
  expectSeries(shownX(5, 1.0f), {0, 5, 10, 10, 10});
}

TEST_F(BrainBlends, LensReachesTheRenderingCamera) {
  auto* cam = brain->sceneObject().addComponent<render::Camera>();
  brain->setDefaultBlend({BlendStyle::Linear, 1, {}});
  switchToB();
  shownX(3, 0.25f);  // weight 0.5
  EXPECT_NEAR(cam->fieldOfView, 45, 1e-4f);
  EXPECT_NEAR(cam->farClipPlane, 750, 1e-3f);
  // Neither camera's near plane is set by the scene, so both ends hold 0.3 and mixing leaves it
  // there.
  EXPECT_NEAR(cam->nearClipPlane, 0.3f, 1e-6f);
  expectNear(cam->transform().position(), {5, 0, 0});
}

TEST_F(BrainBlends, RotationsBlendBySlerp) {
  a->transform().setRotation(math::euler(0, 0, 0));
  b->transform().setRotation(math::euler(0, 90, 0));
  brain->setDefaultBlend({BlendStyle::Linear, 1, {}});
  switchToB();
  shownX(3, 0.25f);  // weight 0.5
  EXPECT_NEAR(brain->transform().eulerAngles().y, 45, 1e-3f);
}

TEST_F(BrainBlends, OldCameraKeepsFollowingItsTargetWhileBlendingAway) {
  SceneObject* target = engine.createObject("Target");
  a->follow.reset(&target->transform());
  a->followOffset = {0, 0, 0};
  engine.frame(0.25f);
  brain->setDefaultBlend({BlendStyle::Linear, 1, {}});
  switchToB();
  engine.frame(0.25f);
  target->transform().setPosition({-4, 0, 0});
  engine.frame(0.25f);
  // A now stands at −4 and B at 10, 14 apart, so weight 0.25 gives −0.5. A start frozen at the
  // switch would give 2.5.
  EXPECT_NEAR(shown().x, -4 + 14 * 0.25f, 1e-4f);
}

TEST_F(BrainBlends, InterruptedBlendGoesOnFromWhatIsShown) {
  brain->setDefaultBlend({BlendStyle::Linear, 1, {}});
  switchToB();
  shownX(3, 0.25f);
  ASSERT_NEAR(shown().x, 5, 1e-4f);
  // Back to A halfway: no jump, a fresh blend from x = 5.
  b->sceneObject().setActive(false);
  a->sceneObject().setActive(true);
  // The new blend takes its full second from 5 to 0, losing 1.25 per quarter.
  expectSeries(shownX(5, 0.25f), {5, 3.75f, 2.5f, 1.25f, 0});
}

TEST_F(BrainBlends, BlendSetByCodeDuringABlendAppliesToTheNextOne) {
  brain->setDefaultBlend({BlendStyle::Linear, 1, {}});
  switchToB();
  engine.frame(0.25f);
  brain->setDefaultBlend({BlendStyle::Cut, 0, {}});
  engine.frame(0.25f);
  // Still the linear weight 0.25; the cut would already show 10.
  EXPECT_NEAR(shown().x, 2.5f, 1e-4f);
}

TEST_F(BrainBlends, NothingLiveLeavesTheCameraWhereItIs) {
  a->sceneObject().setActive(false);
  engine.frame(0.25f);
  EXPECT_EQ(brain->liveCamera(), nullptr);
  expectNear(shown(), {0, 0, 0});
  // The next live camera is blended to from that view.
  brain->setDefaultBlend({BlendStyle::Linear, 1, {}});
  b->sceneObject().setActive(true);
  expectSeries(shownX(3, 0.5f), {0, 5, 10});
}

TEST_F(BrainBlends, BlendComesFromContent) {
  std::string error;
  // Has to be fatal: the lookups below dereference what find returns.
  ASSERT_TRUE(engine.loadSceneDocument(json::parse(R"({"objects": [
    {"name": "Cam", "components": [{"type": "CameraBrain", "fields": {"defaultBlend":
      {"style": 3, "duration": 1.5, "customCurve": [[0, 0, 0, 0], [1, 1, 0, 0]]}}}]}]})"),
                                       "test", error))
      << error;
  auto* loaded = engine.find("Cam")->getComponent<CameraBrain>();
  ASSERT_NE(loaded, nullptr);
  // Content stores the style as a number, and 3 reads back as Custom.
  EXPECT_EQ(loaded->defaultBlend.style, BlendStyle::Custom);
  EXPECT_EQ(loaded->defaultBlend.duration, 1.5f);
  EXPECT_EQ(loaded->defaultBlend.customCurve.keys().size(), 2u);
}

}  // namespace
