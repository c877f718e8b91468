// The physics on its own: this program links the physics, geometry and core libraries only, so a
// mesh or terrain collider that still needed the renderer would fail to link here.
#include <gtest/gtest.h>

#include "platform/core/Core.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/TerrainCollider.h"

using namespace platform;
using namespace platform::physics;

TEST(PhysicsWithoutRenderer, MeshAndTerrainCollidersLoadAndAreHit) {
  Engine engine;
  PhysicsSystem physics;
  engine.addSystem(&physics);
  std::string error;
  // A cube mesh 10 m up and a flat terrain of 4 × 4 samples at the origin.
  auto data = std::make_shared<geometry::TerrainData>();
  data->resolution = 4;
  data->cellSize = 10.0f;
  data->heights.assign(16, 2.0f);
  ASSERT_TRUE(engine.loadSceneDocument(nlohmann::json::parse(R"({"objects": [
    {"name": "Box", "id": 1, "position": [5, 10, 5],
     "components": [{"type": "MeshCollider", "id": 2, "fields": {"sharedMesh": "primitives/cube"}}]},
    {"name": "Ground", "id": 3, "components": [{"type": "TerrainCollider", "id": 4}]}]})"),
                                       "test", error))
      << error;
  engine.find("Ground")->getComponent<TerrainCollider>()->terrainData = data;
  engine.find("Ground")->getComponent<TerrainCollider>()->setEnabled(false);
  engine.find("Ground")->getComponent<TerrainCollider>()->setEnabled(true);
  engine.frame(0.02f);
  RaycastHit hit;
  ASSERT_TRUE(physics.raycast({5, 20, 5}, {0, -1, 0}, 30.0f, hit));
  EXPECT_NEAR(hit.point.y, 10.5f, 1e-3f);  // the top of the unit cube
  ASSERT_TRUE(physics.raycast({20, 5, 20}, {0, -1, 0}, 30.0f, hit));
  EXPECT_NEAR(hit.point.y, 2.0f, 1e-3f);
  engine.shutdown();
  engine.removeSystem(&physics);
}
