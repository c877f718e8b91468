// Track geometry with the physics layer: generated collider outputs are rail colliders swept
// from their centre line, and follow-terrain finds the ground below the track's own colliders.
#include <gtest/gtest.h>

#include "TrackFixtures.h"
#include "platform/physics/PhysicsSystem.h"

using namespace Varnock::Splines;
using namespace platform;

namespace {

// The engine is given a plain pointer to physics. As the later member, physics is destroyed before
// engine, so the destructor has to take it out of the engine first.
struct TrackPhysics : ::testing::Test {
  Engine engine;  // playing: the physics system runs the colliders
  physics::PhysicsSystem physics;
  TrackPhysics() { engine.addSystem(&physics); }
  ~TrackPhysics() override { engine.removeSystem(&physics); }
};

std::shared_ptr<SplineMesh> runningStrip() {
  auto strip = trackfix::plank(-0.5f, 0.5f);
  // Widens x from ±1 to ±1.6, hence the width of 3.2 expected below, and lifts the strip to y =
  // 0.6.
  for (auto& v : strip->vertices) v.x *= 1.6f, v.y = 0.6f;
  return strip;
}

TEST_F(TrackPhysics, ColliderOutputIsARailColliderOnTheRunningSurface) {
  trackfix::Track track = trackfix::straightTrack(engine);
  auto profile = trackfix::profileWith(trackfix::plank(-0.5f, 0.5f));
  profile->meshColliders.push_back(runningStrip());
  profile->physicMaterials.push_back(std::make_shared<physics::PhysicsMaterial>());
  track.renderer->SetMeshGenerationProfile(profile);
  auto* out = track.renderer->GeneratedColliders().at(0).get();
  auto* rail = out->sceneObject().getComponent<physics::RailCollider>();
  ASSERT_NE(rail, nullptr);
  EXPECT_EQ(rail->material, profile->physicMaterials[0]);
  EXPECT_FLOAT_EQ(rail->width, 3.2f);
  ASSERT_EQ(rail->positions.size(), 43u);
  engine.frame(0.02f);
  physics::RaycastHit hit;
  // x = 1.2 lies beyond the plank's edge at 1 but within the strip's at 1.6, so the hit has to
  // come from the collider's wider surface.
  ASSERT_TRUE(physics.raycast(Vec3(1.2f, 5, 7), Vec3(0, -1, 0), 10.0f, hit));
  EXPECT_EQ(hit.collider, rail);
  EXPECT_NEAR(hit.point.y, 0.6f, 1e-3f);
}

TEST_F(TrackPhysics, FollowTerrainProbesTheGroundNotTheTracksOwnColliders) {
  SceneObject* ground = engine.createObject("Ground");
  // The box is 1 high and centred at -2.5, so its top is at -2, the height expected of the points
  // below. The track's own strip at 0.6 lies above it and would stop a downward probe first.
  ground->transform().setPosition(Vec3(0, -2.5f, 0));
  ground->addComponent<physics::BoxCollider>()->size = Vec3(100, 1, 100);
  trackfix::Track track = trackfix::straightTrack(engine);
  auto profile = trackfix::profileWith(trackfix::plank(-0.5f, 0.5f));
  profile->meshColliders.push_back(runningStrip());
  track.renderer->SetMeshGenerationProfile(profile);
  // Lets the physics system take in the ground and the rail collider before the spline probes for
  // terrain.
  engine.frame(0.02f);
  auto* rail = track.renderer->GeneratedColliders().at(0)->sceneObject().getComponent<physics::RailCollider>();
  track.spline->SetFollowTerrain(true);
  const auto pts = track.spline->CalculateOrientedPoints(1.0f, false, 10.0f);
  // 15 units at a spacing of 1, counting both ends.
  ASSERT_EQ(pts.size(), 16u);
  for (auto& p : pts) EXPECT_NEAR(p.Position().y, -2.0f, 1e-3f);
  EXPECT_TRUE(rail->enabled());  // switched back on afterwards
}

}  // namespace
