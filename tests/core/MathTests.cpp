/*
 * Checks the math helpers against results worked by hand, then a transform hierarchy that builds
 * on the same rotations. Vectors are compared by component through expectVec. Rotations are
 * compared through the absolute dot product of two quaternions, because q and -q describe the same
 * rotation. Angles are in degrees, and the expected axes fix forward as +z and up as +y.
 */
#include <gtest/gtest.h>

#include "platform/core/Core.h"

using namespace platform;

namespace {

void expectVec(const Vec3& a, const Vec3& b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

TEST(MathTest, EulerAxesFollowTheGameConventions) {
  struct Case {
    Vec3 euler, forward, up;
  } cases[] = {
      {{0, 90, 0}, {1, 0, 0}, {0, 1, 0}},      // yaw right turns forward to +x
      {{90, 0, 0}, {0, -1, 0}, {0, 0, 1}},     // pitch down
      {{0, 0, 90}, {0, 0, 1}, {-1, 0, 0}},     // roll
      {{0, 180, 0}, {0, 0, -1}, {0, 1, 0}},
  };
  for (auto& c : cases) {
    Quat q = math::euler(c.euler);
    expectVec(q * math::kForward, c.forward);
    expectVec(q * math::kUp, c.up);
  }
  // Roll applies first, then pitch, then yaw.
  Quat q = math::euler(30, 40, 50);
  Quat manual = math::angleAxis(40, math::kUp) * math::angleAxis(30, math::kRight) * math::angleAxis(50, math::kForward);
  EXPECT_NEAR(std::fabs(glm::dot(q, manual)), 1.0f, 1e-6f);
}

TEST(MathTest, EulerRoundTripsIntoZeroTo360) {
  const Vec3 cases[] = {{10, 20, 30}, {350, 270, 5}, {80, 0, 0}, {0, 359, 1}, {45, 135, 225}};
  for (auto& e : cases) {
    Vec3 back = math::eulerAngles(math::euler(e));
    // Rebuilding a quaternion from the returned angles tests the rotation itself, so a different
    // triple that describes the same turn would also pass.
    Quat a = math::euler(e), b = math::euler(back);
    EXPECT_NEAR(std::fabs(glm::dot(a, b)), 1.0f, 1e-5f) << e.x << "," << e.y << "," << e.z;
    for (int i = 0; i < 3; ++i) {
      EXPECT_GE(back[i], 0.0f);
      EXPECT_LT(back[i], 360.0f);
    }
  }
  expectVec(math::eulerAngles(math::euler(-10, -20, -30)), {350, 340, 330}, 1e-3f);
}

TEST(MathTest, LookRotationAgainstHandWorkedCases) {
  expectVec(math::lookRotation({1, 0, 0}) * math::kForward, {1, 0, 0});
  expectVec(math::lookRotation({1, 0, 0}) * math::kUp, {0, 1, 0});
  Quat q = math::lookRotation({0, 0, 1}, {1, 1, 0});
  expectVec(q * math::kUp, glm::normalize(Vec3(1, 1, 0)));
  // Up parallel to forward still gives a valid rotation pointing forward.
  expectVec(math::lookRotation({0, 1, 0}) * math::kForward, {0, 1, 0});
  EXPECT_EQ(math::lookRotation({0, 0, 0}), math::kIdentity);
}

TEST(MathTest, Helpers) {
  EXPECT_EQ(math::normalized(Vec3(0.000005f, 0, 0)), Vec3(0.0f));
  EXPECT_FLOAT_EQ(math::moveTowards(0, 10, 3), 3);
  EXPECT_FLOAT_EQ(math::moveTowards(9, 10, 3), 10);
  // The factor is clamped, so 2 ends at the target and does not run on to 20.
  EXPECT_FLOAT_EQ(math::lerp(0, 10, 2), 10);
  EXPECT_FLOAT_EQ(math::inverseLerp(2, 4, 3), 0.5f);
  EXPECT_FLOAT_EQ(math::inverseLerp(2, 2, 3), 0);
  EXPECT_FLOAT_EQ(math::deltaAngle(350, 10), 20);
  EXPECT_FLOAT_EQ(math::deltaAngle(10, 350), -20);
  EXPECT_FLOAT_EQ(math::repeat(-1, 3), 2);
  EXPECT_FLOAT_EQ(math::pingPong(4, 3), 2);
  float v = 0;
  float x = 0;
  for (int i = 0; i < 200; ++i) x = math::smoothDamp(x, 1, v, 0.3f, 1e9f, 0.02f);
  EXPECT_NEAR(x, 1, 1e-3f);
  // One step by the polynomial: omega = 2/0.3, x = omega*dt.
  v = 0;
  // With these inputs k is about 0.133 and e about 0.875. change and temp sum to about -1.133, so
  // one step from 0 lands near 0.008.
  float o = 2.0f / 0.3f, k = o * 0.02f;
  float e = 1.0f / (1 + k + 0.48f * k * k + 0.235f * k * k * k);
  float change = -1, temp = (0 + o * change) * 0.02f;
  EXPECT_NEAR(math::smoothDamp(0, 1, v, 0.3f, 1e9f, 0.02f), 1 + (change + temp) * e, 1e-6f);
  float av = 0;
  // The short way from 350 to 10 leads up through 360, so the first step must raise the angle.
  EXPECT_GT(math::smoothDampAngle(350, 10, av, 0.1f, 1e9f, 0.02f), 350);
}

TEST(TransformTest, WorldAndLocalStayConsistentUnderReparenting) {
  Engine engine;
  SceneObject* a = engine.createObject("A");
  SceneObject* b = engine.createObject("B");
  a->transform().setPosition({10, 0, 0});
  a->transform().setRotation(math::euler(0, 90, 0));
  b->transform().setPosition({10, 0, 5});
  // Reparenting keeps the world position by default. The world offset from A is (0, 0, 5), and A's
  // yaw of 90 turns local -x to world +z, which gives the local (-5, 0, 0).
  b->transform().setParent(&a->transform());
  expectVec(b->transform().position(), {10, 0, 5});
  expectVec(b->transform().localPosition(), {-5, 0, 0});
  a->transform().setPosition({0, 0, 0});
  expectVec(b->transform().position(), {0, 0, 5});
  expectVec(a->transform().transformPoint({0, 0, 1}), {1, 0, 0});
  expectVec(a->transform().inverseTransformPoint({1, 0, 0}), {0, 0, 1});
  // Passing false keeps the local values instead, so the local (-5, 0, 0) becomes the world
  // position.
  b->transform().setParent(nullptr, false);
  expectVec(b->transform().position(), {-5, 0, 0});
  auto v = a->transform().version();
  // The step is taken along A's own axes: its forward is world +x.
  a->transform().translate({0, 0, 1});
  EXPECT_GT(a->transform().version(), v);
  expectVec(a->transform().position(), {1, 0, 0});
  a->transform().lookAt(Vec3(1, 0, 10));
  expectVec(a->transform().forward(), {0, 0, 1});
}

}  // namespace
