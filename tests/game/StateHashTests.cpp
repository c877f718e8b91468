// The end-of-run state number: the same bodies in the same state give the same number; a body
// moved or sped up by the least amount changes it.
#include <gtest/gtest.h>

#include <sstream>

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

// The trace names the bodies, and the column of the body that moved is the one that changes; a
// body that changes place in the scene (a figure boarding a coach) names them all again.
TEST(StateHash, TraceLinesShowWhichBodyParted) {
  platform::log::setEcho(false);
  Engine engine;
  physics::PhysicsSystem world;
  engine.addSystem(&world);
  SceneObject* coach = engine.createObject("Coach");
  coach->addComponent<physics::Rigidbody>();
  auto* walker = engine.createObject("Walker")->addComponent<physics::Rigidbody>();
  auto split = [](const std::string& line) {
    std::vector<std::string> words;
    std::istringstream in(line.substr(line.rfind('\n') + 1));
    for (std::string w; in >> w;) words.push_back(w);
    return words;
  };
  const std::string first = game::traceStateLine(engine, 0);
  EXPECT_EQ(first.rfind("state bodies Coach|Walker\nstate 0 ", 0), 0u) << first;
  const auto before = split(first);
  walker->transform().setPosition({0, 0, 1e-3f});
  const std::string second = game::traceStateLine(engine, 1);
  EXPECT_EQ(second.find("bodies"), std::string::npos) << "the same bodies were named again";
  const auto after = split(second);
  ASSERT_EQ(after.size(), 5u);
  EXPECT_EQ(after[1], "1");
  EXPECT_NE(after[2], before[2]);
  EXPECT_EQ(after[3], before[3]) << "the coach did not move";
  EXPECT_NE(after[4], before[4]);
  walker->transform().setParent(&coach->transform());
  EXPECT_EQ(game::traceStateLine(engine, 2).rfind("state bodies Coach|Coach/Walker\n", 0), 0u);
  engine.removeSystem(&world);
  platform::log::setEcho(true);
}
