/*
 * Runs the town generator in memory and checks its output in two ways. The first test compares
 * whole outputs across seeds; the second loads the generated scene and template text into the
 * engine, inspects the traffic, buildings and paths, then steps frames to see the cars drive. Both
 * need the content folder, since the generator is given its location.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "TownGen.h"
#include "platform/core/Core.h"
#include "world/CarMovement.h"
#include "world/CGBuilding.h"
#include "world/PathObject.h"

using namespace platform;

namespace {
std::string contentDir() {
  // The environment variable lets a test run point at the content from elsewhere; otherwise the
  // folder is looked up relative to the working directory.
  const char* d = std::getenv("TRAIN_CONTENT_DIR");
  return d ? d : "content";
}
}  // namespace

TEST(TownGen, ASeedGivesTheSameTownAnotherSeedAnother) {
  log::setEcho(false);
  towngen::Output a, b, c;
  std::string error;
  ASSERT_TRUE(towngen::generate(7, contentDir(), a, error)) << error;
  ASSERT_TRUE(towngen::generate(7, contentDir(), b, error)) << error;
  ASSERT_TRUE(towngen::generate(8, contentDir(), c, error)) << error;
  log::setEcho(true);
  EXPECT_EQ(a.files, b.files);
  EXPECT_EQ(a.meshes, b.meshes);
  EXPECT_NE(a.files.at("scenes/demo_town.json"), c.files.at("scenes/demo_town.json"));
  // The kit does not depend on the seed, only the layout does.
  EXPECT_EQ(a.files.at("templates/town/car.json"), c.files.at("templates/town/car.json"));
}

TEST(TownGen, TheTownLoadsWithTrafficBuildingsAndBakedPaths) {
  log::setEcho(false);
  towngen::Output out;
  std::string error;
  ASSERT_TRUE(towngen::generate(7, contentDir(), out, error)) << error;
  log::setEcho(true);
  Engine engine;
  ASSERT_TRUE(engine.loadSceneDocument(json::parse(out.files.at("scenes/demo_town.json")), "demo_town", error)) << error;
  const auto cars = engine.findObjectsOfType<Quorlis::CityGenerator::CarMovement>();
  // Three cars circle the town, which leaves 12, or two for each of 6 blocks.
  EXPECT_EQ(cars.size(), 15u);  // two round every block, three round the town
  for (auto* car : cars) {
    EXPECT_EQ(car->waypoints.size(), 4u);
    EXPECT_TRUE(car->wheelsEnabled);
    EXPECT_EQ(car->car->position(), car->waypoints[0]->position());
  }
  for (auto* b : engine.findObjectsOfType<Quorlis::CityGenerator::CGBuilding>()) {
    int alive = 0;
    // Counts the entries that still test true; a building must be left with exactly one of its
    // props.
    for (auto& p : b->props) alive += p ? 1 : 0;
    EXPECT_EQ(alive, 1) << b->sceneObject().path();
  }
  const auto paths = engine.findObjectsOfType<PathObject>();
  EXPECT_EQ(paths.size(), 5u);
  for (auto* p : paths) EXPECT_GT(p->bezier.NumMeshes, 20) << p->sceneObject().path();

  // The town alone loads as one template root with the same traffic.
  LoadResult t = loadObjects(json::parse(out.files.at("templates/town/town.json")), "town.json");
  ASSERT_TRUE(t.ok()) << t.error;
  ASSERT_EQ(t.roots.size(), 1u);
  EXPECT_EQ(t.roots[0]->getComponentsInChildren<Quorlis::CityGenerator::CarMovement>().size(), 15u);

  // A few seconds of play: every car moves off its start and stays on the ground.
  std::vector<Vec3> start;
  // Positions are taken before the first frame, because the distance check below measures from
  // them.
  for (auto* car : cars) start.push_back(car->car->position());
  // 120 frames of 1/60 s make 2 s, so a car must average more than 2.5 units per second in a
  // straight line to pass the 5 unit check.
  for (int f = 0; f < 120; ++f) engine.frame(1.0f / 60);
  for (size_t i = 0; i < cars.size(); ++i) {
    EXPECT_GT(math::magnitude(cars[i]->car->position() - start[i]), 5.0f);
    EXPECT_NEAR(cars[i]->car->position().y, 0.0f, 1e-4f);
  }
}
