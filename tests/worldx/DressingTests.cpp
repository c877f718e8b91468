/*
 * Exercises two components that pick at random when they start: one gives a whole set of renderers
 * a single material from its list, the other gives a mesh filter one mesh from its list. The tests
 * build objects in the fixture's engine, call onStart by hand and read back what the renderers or
 * the filter hold. Choices draw on the shared Random state, so tests that depend on the sequence
 * seed it first.
 */
#include <gtest/gtest.h>

#include "platform/render/MeshRenderer.h"
#include "world/RandomMaterails.h"
#include "world/RandomMesh.h"

using namespace platform;
using render::Material;
using render::Mesh;

namespace {

std::shared_ptr<Material> colour(float r) {
  auto m = std::make_shared<Material>();
  m->color = {r, 0, 0, 1};
  return m;
}

struct Dressing : ::testing::Test {
  Engine engine;
  std::vector<std::shared_ptr<Material>> palette{colour(0.1f), colour(0.2f), colour(0.3f), colour(0.4f)};
  void SetUp() override { log::setEcho(false); }
  void TearDown() override { log::setEcho(true); }

  // Gives each renderer its own child object under one parent. The lists are filled after
  // addComponent, so a test calls onStart itself once the component is complete.
  RandomMaterails* painter(int renderers, std::vector<std::shared_ptr<Material>> materials) {
    SceneObject* o = engine.createObject("House");
    auto* rm = o->addComponent<RandomMaterails>();
    for (int i = 0; i < renderers; ++i)
      rm->renderers.emplace_back(engine.createObject("Part", o)->addComponent<render::MeshRenderer>());
    rm->materials = std::move(materials);
    return rm;
  }
  // Returns the raw pointer, so tests compare which material object is held and not its colour.
  static const Material* materialOf(const RandomMaterails* rm, int i) {
    return rm->renderers[i]->material().get();
  }
};

}  // namespace

TEST_F(Dressing, OneMaterialPaintsEveryRenderer) {
  for (int run = 0; run < 5; ++run) {
    auto* rm = painter(3, {palette[2]});
    rm->onStart();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(materialOf(rm, i), palette[2].get());
  }
}

// The choice becomes each renderer's shared (first) material; its other slots keep theirs.
TEST_F(Dressing, OnlyTheSharedMaterialSlotIsPainted) {
  auto* rm = painter(2, {palette[2]});
  rm->renderers[0]->setMaterials({palette[0], palette[1]});
  rm->onStart();
  ASSERT_EQ(rm->renderers[0]->materials.size(), 2u);
  EXPECT_EQ(rm->renderers[0]->materials[0], palette[2]);
  EXPECT_EQ(rm->renderers[0]->materials[1], palette[1]);
  ASSERT_EQ(rm->renderers[1]->materials.size(), 1u);  // none before: the choice fills the first slot
  EXPECT_EQ(rm->renderers[1]->materials[0], palette[2]);
}

TEST_F(Dressing, RenderersOfOneComponentAlikeComponentsIndependent) {
  Random::seed(11);
  std::set<std::pair<const Material*, const Material*>> pairs;
  for (int run = 0; run < 40; ++run) {
    auto* a = painter(3, palette);
    auto* b = painter(2, palette);
    a->onStart();
    b->onStart();
    EXPECT_EQ(materialOf(a, 0), materialOf(a, 1));
    EXPECT_EQ(materialOf(a, 0), materialOf(a, 2));
    EXPECT_EQ(materialOf(b, 0), materialOf(b, 1));
    pairs.insert({materialOf(a, 0), materialOf(b, 0)});
  }
  // If b's choice followed from a's, at most 4 distinct pairs could occur, one per material of a.
  // Passing 8 rules that out and still leaves room for pairs that 40 draws happen to miss.
  EXPECT_GT(pairs.size(), 8u);  // of 16 combinations: not tied to each other
}

TEST_F(Dressing, SeedGivesTheSameChoices) {
  auto choices = [&](std::uint64_t seed) {
    // Seeding inside the lambda restarts the sequence on every call, so the comparisons below do
    // not depend on which call runs first.
    Random::seed(seed);
    std::vector<const Material*> out;
    for (int i = 0; i < 12; ++i) {
      auto* rm = painter(1, palette);
      rm->onStart();
      out.push_back(materialOf(rm, 0));
    }
    return out;
  };
  EXPECT_EQ(choices(5), choices(5));
  EXPECT_NE(choices(5), choices(6));
}

TEST_F(Dressing, RandomMeshPicksFromItsList) {
  Random::seed(3);
  std::vector<std::shared_ptr<Mesh>> meshes{Mesh::cube(), Mesh::sphere(), Mesh::cylinder()};
  std::set<const Mesh*> seen;
  for (int i = 0; i < 30; ++i) {
    SceneObject* o = engine.createObject("Bush");
    auto* f = o->addComponent<render::MeshFilter>();
    auto* rm = o->addComponent<RandomMesh>();
    rm->meshes = meshes;
    rm->onStart();
    ASSERT_TRUE(f->mesh);
    seen.insert(f->mesh.get());
  }
  EXPECT_EQ(seen.size(), 3u);
}

TEST_F(Dressing, EmptyListsWarnAndLeaveTheObjectAsAuthored) {
  // The capture has to exist before either onStart runs, because the count at the end expects one
  // warning from each of the two components.
  log::Capture cap;
  auto* rm = painter(1, {});
  rm->renderers[0]->setMaterials({palette[0]});
  rm->onStart();
  EXPECT_EQ(materialOf(rm, 0), palette[0].get());

  SceneObject* o = engine.createObject("Bush");
  auto* f = o->addComponent<render::MeshFilter>();
  const auto authored = Mesh::cube();
  f->mesh = authored;
  o->addComponent<RandomMesh>()->onStart();
  EXPECT_EQ(f->mesh, authored);
  EXPECT_EQ(cap.count(log::Level::Warning), 2);
}
