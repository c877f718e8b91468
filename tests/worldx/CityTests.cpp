/*
 * Checks the pieces a generated city is made of: street tiles that drop unwanted decoration,
 * buildings that keep one random prop, and cars that drive round a closed path of waypoints. The
 * street and building tests hand over real child objects and count which references are still
 * alive after setup. The car tests mostly call drive directly with a fixed time step, so that each
 * movement can be worked out exactly. A car needs SetUp for its waypoints and then onStart for its
 * path before it can move.
 */
#include <gtest/gtest.h>

#include "world/CGBuilding.h"
#include "world/CGStreet.h"
#include "world/CarMovement.h"
#include "world/CityGenerator.h"

using namespace platform;
using namespace Quorlis::CityGenerator;

namespace {

struct Town : ::testing::Test {
  Engine engine;
  // Silences log echo for the length of a test; TearDown turns it back on, and fixtures that
  // override SetUp have to call this one.
  void SetUp() override { log::setEcho(false); }
  void TearDown() override { log::setEcho(true); }

  std::vector<Ref<SceneObject>> children(SceneObject* parent, const std::string& name, int n) {
    std::vector<Ref<SceneObject>> out;
    for (int i = 0; i < n; ++i) out.emplace_back(engine.createObject(name + std::to_string(i), parent));
    return out;
  }
  // A Ref tests false once its object is destroyed, so this counts survivors while the list keeps
  // its length.
  int alive(const std::vector<Ref<SceneObject>>& v) {
    int n = 0;
    for (auto& r : v) n += r ? 1 : 0;
    return n;
  }
};

}  // namespace

TEST_F(Town, StreetKeepsOnlyTheDecorationItIsAskedFor) {
  struct Case {
    bool traffic, lights, bushes, trees;
  } cases[] = {{true, true, true, true}, {false, false, false, false}, {true, false, true, false}, {false, true, false, true}};
  for (const Case& c : cases) {
    SceneObject* tile = engine.createObject("Tile");
    auto* st = tile->addComponent<CGStreet>();
    st->obj_trafficLights = children(tile, "traffic", 2);
    st->obj_streetLights = children(tile, "lamp", 3);
    st->obj_streetBushes = children(tile, "bush", 1);
    st->obj_streetTrees = children(tile, "tree", 2);
    st->SetUpStreet(c.traffic, c.lights, c.bushes, c.trees);
    EXPECT_EQ(alive(st->obj_trafficLights), c.traffic ? 2 : 0);
    EXPECT_EQ(alive(st->obj_streetLights), c.lights ? 3 : 0);
    EXPECT_EQ(alive(st->obj_streetBushes), c.bushes ? 1 : 0);
    EXPECT_EQ(alive(st->obj_streetTrees), c.trees ? 2 : 0);
    // Counts the tile's real children as well, so that destroyed pieces must also have left the
    // hierarchy. The third case, traffic lights and bushes, leaves 2 + 1 = 3.
    EXPECT_EQ(tile->children().size(), static_cast<size_t>((c.traffic ? 2 : 0) + (c.lights ? 3 : 0) +
                                                           (c.bushes ? 1 : 0) + (c.trees ? 2 : 0)));
  }
}

TEST_F(Town, BuildingKeepsOnePropChosenBySeed) {
  // Reseeds the shared generator just before each building, so the choice depends on the seed
  // alone. Returns the index of the surviving prop, or -1 if none is left.
  auto build = [&](std::uint64_t seed) {
    Random::seed(seed);
    auto* b = engine.createObject("Block")->addComponent<CGBuilding>();
    b->props = children(&b->sceneObject(), "prop", 4);
    b->SetUpBuilding();
    EXPECT_EQ(b->props.size(), 4u);  // the list keeps its dead entries
    EXPECT_EQ(alive(b->props), 1);
    for (int i = 0; i < 4; ++i)
      if (b->props[i]) return i;
    return -1;
  };
  std::set<int> kept;
  // The seeds are fixed, so whether all four variants turn up doesn't vary from run to run.
  for (std::uint64_t seed = 1; seed <= 24; ++seed) {
    const int k = build(seed);
    EXPECT_EQ(build(seed), k) << seed;  // the same seed, the same town
    kept.insert(k);
  }
  EXPECT_EQ(kept.size(), 4u);  // every variant comes up
}

namespace {
// Three markers, A (0, 0, 0), B (2, 0, 0) and C (2, 0, 2), and a car with one wheel. The car
// starts away from them at (9, 0, 9), so being placed on A shows as a change.
struct Traffic : Town {
  CarMovement* cm = nullptr;
  Transform* body = nullptr;
  std::vector<CarWayPoint*> marks;
  Transform* wheel = nullptr;

  void SetUp() override {
    Town::SetUp();
    for (Vec3 p : {Vec3(0, 0, 0), Vec3(2, 0, 0), Vec3(2, 0, 2)}) {
      auto* w = engine.createObject("wp")->addComponent<CarWayPoint>();
      w->transform().setPosition(p);
      marks.push_back(w);
    }
    SceneObject* carObj = engine.createObject("Car");
    carObj->transform().setPosition({9, 0, 9});
    body = &carObj->transform();
    wheel = &engine.createObject("Wheel", carObj)->transform();
    cm = carObj->addComponent<CarMovement>();
    cm->car.reset(body);
    cm->wheels = {wheel};
  }
};
}  // namespace

TEST_F(Traffic, SetUpTakesTheMarkersAndPlacesTheCar) {
  EXPECT_EQ(cm->accuracy, 0.1f);
  EXPECT_EQ(cm->speed, 10.0f);
  EXPECT_EQ(cm->rotationSpeed, 5.0f);
  EXPECT_EQ(cm->wheelSpeed, 10.0f);
  cm->SetUp(marks, true, true);
  ASSERT_EQ(cm->waypoints.size(), 3u);
  EXPECT_EQ(cm->waypoints[2].get(), &marks[2]->transform());
  EXPECT_TRUE(cm->sfxEnabled);
  EXPECT_TRUE(cm->wheelsEnabled);
  EXPECT_EQ(body->position(), Vec3(0, 0, 0));
}

TEST_F(Traffic, DrivesTheLoopAndWrapsToTheStart) {
  cm->SetUp(marks, false, true);
  engine.frame(0.02f);  // start, then one physics step
  // The path repeats its first point at the end to close the loop, so indices 0 and 3 are the same
  // place.
  EXPECT_EQ(cm->pathPoints, (std::vector<Vec3>{{0, 0, 0}, {2, 0, 0}, {2, 0, 2}, {0, 0, 0}}));
  // At the first point already: the first step only moves the target on.
  EXPECT_EQ(cm->currentWaypoint, 1);

  std::vector<int> visited{cm->currentWaypoint};
  Vec3 last = body->position();
  // A lap is 2 + 2 + 2.83, about 6.8 units, or some 35 steps of 0.2, so 200 steps leave ample room
  // for the six targets compared below.
  for (int step = 0; step < 200; ++step) {
    cm->drive(0.02f);
    EXPECT_LE(math::magnitude(body->position() - last), 0.2f + 1e-5f);  // 10 × 0.02 at most
    last = body->position();
    // Notes a waypoint only when it changes, which turns many steps per leg into one entry.
    if (cm->currentWaypoint != visited.back()) visited.push_back(cm->currentWaypoint);
  }
  // A → B → C → A (index 3), then A at index 0 is reached at once and it goes on to B.
  ASSERT_GE(visited.size(), 6u);
  EXPECT_EQ(std::vector<int>(visited.begin(), visited.begin() + 6), (std::vector<int>{1, 2, 3, 0, 1, 2}));
  // The car turned towards its heading and its wheel spun about its own z.
  EXPECT_GT(math::angle(body->rotation(), math::kIdentity), 1.0f);
  EXPECT_GT(math::angle(wheel->localRotation(), math::kIdentity), 1.0f);
}

TEST_F(Traffic, FullStepsOfTwoTenthsUntilWithinAccuracy) {
  cm->SetUp(marks, false, false);
  // Called by hand because no engine frame runs here; it builds the path from the waypoints.
  // Setting the target to B then skips the step that would be spent on A.
  cm->onStart();
  cm->currentWaypoint = 1;
  for (int i = 1; i <= 9; ++i) {
    cm->drive(0.02f);
    // Speed 10 × 0.02 s is 0.2 a step. After nine steps x is 1.8, still 0.2 short and outside the
    // accuracy of 0.1, so the target stays B until the tenth.
    EXPECT_NEAR(body->position().x, 0.2f * i, 1e-4f) << i;
    EXPECT_EQ(cm->currentWaypoint, 1) << i;  // 0.2 or more short of B
  }
  cm->drive(0.02f);  // lands on B without overshooting
  EXPECT_NEAR(body->position().x, 2.0f, 1e-5f);
  EXPECT_EQ(cm->currentWaypoint, 2);
  EXPECT_EQ(wheel->localRotation(), math::kIdentity);  // wheels off
}

TEST_F(Traffic, NoWaypointsNoMovement) {
  // Started without SetUp, so there are no waypoints: the path stays empty and drive must leave
  // the car where it stands.
  cm->onStart();
  cm->drive(0.02f);
  EXPECT_EQ(body->position(), Vec3(9, 0, 9));
  EXPECT_TRUE(cm->pathPoints.empty());
}
