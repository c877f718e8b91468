// The end-of-run state number: the same bodies in the same state give the same number; a body
// moved or sped up by the least amount changes it.
#include <gtest/gtest.h>

#include "game/StateHash.h"
#include "platform/core/Core.h"
#include "platform/physics/PhysicsSystem.h"

using namespace platform;

TEST(StateHash, FollowsEveryBodysPositionAndVelocity) {
  platform::log::setEcho(false);
  Engine engine;
  physics::PhysicsSystem world;
  engine.addSystem(&world);
  auto* a = engine.createObject("A")->addComponent<physics::Rigidbody>();
  engine.createObject("B")->addComponent<physics::Rigidbody>();
  const auto h0 = game::bodyStateHash(engine);
  EXPECT_EQ(game::bodyStateHash(engine), h0);
  a->transform().setPosition({0, 0, std::nextafter(0.0f, 1.0f)});
  const auto h1 = game::bodyStateHash(engine);
  EXPECT_NE(h1, h0);
  a->setVelocity({0, 0, 1e-6f});
  EXPECT_NE(game::bodyStateHash(engine), h1);
  EXPECT_EQ(game::finalStateLine(engine).rfind("final state hash ", 0), 0u);
  // The hash's 16 hex digits, then where the driven locomotive stands (none here: the origin).
  EXPECT_EQ(game::finalStateLine(engine).substr(17 + 16), ", locomotive at 0.000 0.000 0.000");
  engine.removeSystem(&world);
  platform::log::setEcho(true);
}
