// The physics world: triggers, constraint flags, joints, queries, layers and bad input.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/core/Log.h"
#include "platform/physics/Rail.h"
#include "platform/physics/World.h"

using namespace platform;
using namespace platform::physics;

namespace {

// The extents are halves: Vec3(2) makes a cube of 4 m. The place is relative to the body when the
// collider is created on one, and in the world when it has none.
ColliderDesc box(Vec3 half, Vec3 at = Vec3(0.0f), int layer = 0, bool trigger = false) {
  ColliderDesc d;
  d.shape.type = ShapeType::Box;
  d.shape.halfExtents = half;
  d.pose.position = at;
  d.layer = layer;
  d.trigger = trigger;
  return d;
}

ColliderDesc sphere(float r, int layer = 0, bool trigger = false) {
  ColliderDesc d;
  d.shape.type = ShapeType::Sphere;
  d.shape.radius = r;
  d.layer = layer;
  d.trigger = trigger;
  return d;
}

// A body that stays where it is put, so a test sees only the motion it causes itself. It has no
// shape until a collider is created on it.
Body* floatingBody(World& w, Vec3 at) {
  BodyDesc bd;
  bd.pose.position = at;
  bd.useGravity = false;
  return w.createBody(bd);
}

using Kind = TriggerEvent::Kind;

// A trigger volume at the origin and a small ball on a body that the test moves about.
struct TriggerScene : ::testing::Test {
  // The world has to come first: members are initialised in the order they are declared, and the
  // ones below are created in it.
  World world;
  Collider* volume = world.createCollider(box(Vec3(2.0f), Vec3(0.0f), 0, true));
  Body* ball = floatingBody(world, Vec3(10, 0, 0));
  Collider* ballShape = world.createCollider(sphere(0.5f), ball);

  // Steps once and returns the kinds of the events. Each event must also name the volume as the
  // trigger and the ball as the other side.
  std::vector<Kind> step() {
    world.step(0.02f);
    std::vector<Kind> kinds;
    for (auto& e : world.triggerEvents()) {
      EXPECT_EQ(e.trigger, volume);
      EXPECT_EQ(e.other, ballShape);
      kinds.push_back(e.kind);
    }
    return kinds;
  }
  // Places the ball directly, with no sweep between. At x = 10 it is clear of the volume, which
  // ends at 2; at the origin it is wholly inside.
  void moveTo(Vec3 p) { ball->setPose({p, Quat(1, 0, 0, 0)}); }
};

TEST_F(TriggerScene, EnterStayEveryStepThenLeave) {
  EXPECT_TRUE(step().empty());
  moveTo(Vec3(0.0f));
  EXPECT_EQ(step(), std::vector<Kind>{Kind::Enter});
  EXPECT_EQ(step(), std::vector<Kind>{Kind::Stay});
  EXPECT_EQ(step(), std::vector<Kind>{Kind::Stay});
  moveTo(Vec3(10, 0, 0));
  EXPECT_EQ(step(), std::vector<Kind>{Kind::Leave});
  EXPECT_TRUE(step().empty());
}

// The inactive collider goes through one step, so the overlap ends there. Switching it on at the
// same place is then a new Enter, not a Stay.
TEST_F(TriggerScene, DeactivatedInsideLeavesAtTheNextStep) {
  moveTo(Vec3(0.0f));
  step();
  ballShape->setActive(false);
  EXPECT_EQ(step(), std::vector<Kind>{Kind::Leave});
  EXPECT_TRUE(step().empty());
  ballShape->setActive(true);
  EXPECT_EQ(step(), std::vector<Kind>{Kind::Enter});
}

TEST_F(TriggerScene, BodyDeactivatedInsideLeavesToo) {
  moveTo(Vec3(0.0f));
  step();
  ball->setActive(false);
  EXPECT_EQ(step(), std::vector<Kind>{Kind::Leave});
}

// The step compares the overlap now with the overlap at the last step, so what happened between
// the two does not show: back in the same place gives Stay, back outside gives Leave.
TEST_F(TriggerScene, DeactivatedAndReactivatedBetweenStepsReportsWhereItIsNow) {
  moveTo(Vec3(0.0f));
  step();
  ballShape->setActive(false);
  ballShape->setActive(true);
  EXPECT_EQ(step(), std::vector<Kind>{Kind::Stay});
  ballShape->setActive(false);
  moveTo(Vec3(10, 0, 0));
  ballShape->setActive(true);
  EXPECT_EQ(step(), std::vector<Kind>{Kind::Leave});
}

TEST_F(TriggerScene, DestroyedInsideLeavesWithTheColliderStillReadable) {
  moveTo(Vec3(0.0f));
  step();
  // The id is read before the collider is destroyed. The Leave event still points to that
  // collider, which must stay readable while the event of this step can be seen.
  std::uint32_t id = ballShape->id();
  world.destroyCollider(ballShape);
  world.step(0.02f);
  ASSERT_EQ(world.triggerEvents().size(), 1u);
  EXPECT_EQ(world.triggerEvents()[0].kind, Kind::Leave);
  EXPECT_EQ(world.triggerEvents()[0].other->id(), id);
  world.step(0.02f);
  EXPECT_TRUE(world.triggerEvents().empty());
}

// The other side of the case above: here the trigger itself goes, and the ball inside must still
// get its Leave.
TEST_F(TriggerScene, DestroyedVolumeLeaves) {
  moveTo(Vec3(0.0f));
  step();
  world.destroyCollider(volume);
  world.step(0.02f);
  ASSERT_EQ(world.triggerEvents().size(), 1u);
  EXPECT_EQ(world.triggerEvents()[0].kind, Kind::Leave);
}

TEST(Triggers, TwoTriggersMeetOnceAndNotTheirOwnBody) {
  World world;
  Body* a = floatingBody(world, Vec3(0.0f));
  // At 0.8 m the trigger of b spans x from 0.3 to 1.3 and overlaps both a's trigger, up to 0.5,
  // and a's solid box, up to 1.
  Body* b = floatingBody(world, Vec3(0.8f, 0, 0));
  world.createCollider(box(Vec3(1.0f)), a);  // a's own solid part
  Collider* ta = world.createCollider(box(Vec3(0.5f), Vec3(0.0f), 0, true), a);
  Collider* tb = world.createCollider(box(Vec3(0.5f), Vec3(0.0f), 0, true), b);
  world.step(0.02f);
  int enters = 0;
  for (auto& e : world.triggerEvents()) {
    ASSERT_EQ(e.kind, Kind::Enter);
    // Either trigger may be named first, but the pair may appear only once. An event of ta with
    // its own body's solid box fits neither condition and fails the test.
    bool pair = (e.trigger == ta && e.other == tb) || (e.trigger == tb && e.other == ta);
    bool bWithA = e.trigger == tb && e.other->body() == a;
    EXPECT_TRUE(pair || bWithA);
    if (pair) ++enters;
  }
  EXPECT_EQ(enters, 1);
}

TEST(Triggers, JointedBodiesDoNotReportEachOther) {
  World world;
  Body* a = floatingBody(world, Vec3(0.0f));
  Body* b = floatingBody(world, Vec3(0.5f, 0, 0));
  world.createCollider(box(Vec3(1.0f)), a);
  world.createCollider(box(Vec3(0.5f), Vec3(0.0f), 0, true), b);
  // The anchor is b's own centre. The trigger lies within a's box, so without the joint this would
  // be an Enter.
  world.createBall(a, Vec3(0.5f, 0, 0), b);
  world.step(0.02f);
  EXPECT_TRUE(world.triggerEvents().empty());
}

// ---------------------------------------------------------------------------------------------

TEST(Bodies, ConstraintFlagsFreezeWorldAxes) {
  struct Case {
    int flags;
    Vec3 moves;  // 1 where the position may change
  };
  for (Case c : {Case{0, {1, 1, 1}}, Case{kFreezePositionX, {0, 1, 1}}, Case{kFreezePositionY, {1, 0, 1}},
                 Case{kFreezePositionZ | kFreezePositionX, {0, 1, 0}}, Case{kFreezeAll, {0, 0, 0}}}) {
    World world;
    BodyDesc bd;
    Body* b = world.createBody(bd);
    world.createCollider(sphere(0.5f), b);
    b->setConstraints(c.flags);
    b->setVelocity(Vec3(1, 1, 1));
    b->setAngularVelocity(Vec3(1, 2, 3));
    for (int i = 0; i < 10; ++i) world.step(0.02f);
    Vec3 p = b->pose().position;
    for (int k = 0; k < 3; ++k)
      if (c.moves[k] == 0)
        EXPECT_EQ(p[k], 0.0f) << "flags " << c.flags << " axis " << k;
      else
        EXPECT_NE(p[k], 0.0f) << "flags " << c.flags << " axis " << k;
    if (c.flags == kFreezeAll) {
      EXPECT_EQ(b->angularVelocity(), Vec3(0.0f));
      // The sign of w is dropped because a quaternion and its negative are the same rotation.
      EXPECT_FLOAT_EQ(glm::abs(b->pose().rotation.w), 1.0f);
    }
  }
}

TEST(Bodies, AccelerationForcesAndDrag) {
  World world;
  world.setGravity(Vec3(0.0f));
  BodyDesc heavyDesc;
  heavyDesc.mass = 1000;
  Body* heavy = world.createBody(heavyDesc);
  world.createCollider(sphere(0.5f), heavy);
  // An acceleration of 10 over 0.02 s gives 0.2 m/s; treated as a plain force on 1000 kg it would
  // give 0.0002.
  heavy->addForce(Vec3(0, 0, 10), ForceMode::Acceleration);
  world.step(0.02f);
  EXPECT_NEAR(heavy->velocity().z, 0.2f, 1e-4f);  // the same for any mass
  heavy->setDrag(1.0f);
  float before = heavy->velocity().z;
  world.step(0.02f);
  // Drag divides the speed by 1 + drag · step, here 0.2 / 1.02, about 0.196. It also shows that
  // the force of the step before is not applied again.
  EXPECT_NEAR(heavy->velocity().z, before / (1 + 0.02f), 1e-4f);
}

TEST(Joints, ConnectingReconnectingAndClearingNeverYank) {
  World world;
  world.setGravity(Vec3(0.0f));
  Body* a = floatingBody(world, Vec3(0.0f));
  Body* b = floatingBody(world, Vec3(3, 0, 0));
  world.createCollider(box(Vec3(0.5f)), a);
  world.createCollider(box(Vec3(0.5f)), b);
  // The anchor is at 3 - 1.5 = 1.5 in the world, and as a stands at the origin that is also its
  // place in a's frame.
  Joint* hinge = world.createHinge(b, Vec3(-1.5f, 0, 0), Vec3(0, 1, 0), a);
  auto settle = [&] {
    for (int i = 0; i < 20; ++i) world.step(0.02f);
  };
  settle();
  EXPECT_NEAR(glm::length(b->pose().position - Vec3(3, 0, 0)), 0.0f, 1e-4f);
  EXPECT_NEAR(hinge->connectedAnchor().x, 1.5f, 1e-4f);

  // Cleared: b swings about its anchor, which holds its place in the world.
  hinge->setConnected(nullptr);
  b->setVelocity(Vec3(0, 0, 5));
  settle();
  EXPECT_GT(glm::length(b->pose().position - Vec3(3, 0, 0)), 0.5f);
  WorldPose pb = b->pose();
  // The anchor point on b must still be at the world point it had when the joint was cleared,
  // however far b has swung round it.
  EXPECT_NEAR(glm::length(pb.position + pb.rotation * Vec3(-1.5f, 0, 0) - Vec3(1.5f, 0, 0)), 0.0f, 0.03f);
  // Puts b back and stops it, both its movement and its spin, so that the next case starts from
  // rest and any motion there comes from reconnecting.
  b->setPose({Vec3(3, 0, 0), Quat(1, 0, 0, 0)});
  b->setVelocity(Vec3(0.0f));
  b->setAngularVelocity(Vec3(0.0f));

  // a moves away; reconnecting takes the anchor from the current poses.
  a->setPose({Vec3(0, 0, 4), Quat(1, 0, 0, 0)});
  // By now a is 4 m from where it was first connected. Had the joint kept the old anchor, both
  // bodies would be pulled together here.
  hinge->setConnected(a);
  settle();
  EXPECT_NEAR(glm::length(a->pose().position - Vec3(0, 0, 4)), 0.0f, 1e-3f);
  EXPECT_NEAR(glm::length(b->pose().position - Vec3(3, 0, 0)), 0.0f, 1e-3f);

  // Deactivated, moved and reactivated: the joint re-anchors instead of snapping back.
  b->setActive(false);
  // This step runs while b is inactive, so the joint goes through a step without its body before b
  // returns 10 m away.
  world.step(0.02f);
  b->setPose({Vec3(3, 0, 10), Quat(1, 0, 0, 0)});
  b->setActive(true);
  settle();
  EXPECT_NEAR(glm::length(b->pose().position - Vec3(3, 0, 10)), 0.0f, 1e-3f);

  // Still a joint: pulling a away drags b along.
  for (int i = 0; i < 50; ++i) {
    // One second at 1 m/s. The velocity is set in each step so that the weight of b cannot bring a
    // to rest.
    a->setVelocity(Vec3(-1, 0, 0));
    world.step(0.02f);
  }
  WorldPose pa = a->pose(), pb2 = b->pose();
  EXPECT_LT(pa.position.x, -0.5f);
  // Both ends of the joint turned into world points: after the pull they must still be the same
  // point within 2 cm.
  EXPECT_NEAR(glm::length(pa.position + pa.rotation * hinge->connectedAnchor() -
                          (pb2.position + pb2.rotation * hinge->anchor())),
              0.0f, 0.02f);
}

TEST(Joints, HingeLimitsHoldTheAngle) {
  World world;
  world.setGravity(Vec3(0.0f));
  Body* a = world.createBody(BodyDesc{});
  world.createCollider(box(Vec3(0.5f)), a);
  // With all axes frozen, a serves as a fixed post, although it is a dynamic body.
  a->setConstraints(kFreezeAll);
  Body* b = floatingBody(world, Vec3(0, 0, 2));
  world.createCollider(box(Vec3(0.2f)), b);
  // The pivot is 2 m behind b, on a's centre. At 1 m/s sideways b turns at 0.5 rad/s, so two
  // seconds without limits would bring it to about 57 degrees.
  Joint* h = world.createHinge(b, Vec3(0, 0, -2), Vec3(0, 1, 0), a);
  h->setLimits(true, -10, 10);
  b->setVelocity(Vec3(1, 0, 0));
  float maxAngle = 0;
  for (int i = 0; i < 100; ++i) {
    world.step(0.02f);
    maxAngle = std::max(maxAngle, std::atan2(b->pose().position.x, b->pose().position.z) * 180 / 3.14159265f);
  }
  // The lower bound shows that b really swings up to the limit; a hinge that did not turn at all
  // would otherwise pass.
  EXPECT_GT(maxAngle, 8.0f);
  EXPECT_LT(maxAngle, 18.0f);  // soft stop; swinging free it passes 50 degrees
}

TEST(Bodies, TurningKinematicAndBackKeepsShapesAndJoints) {
  World world;
  Body* b = floatingBody(world, Vec3(0.0f));
  MeshData tri;
  tri.vertices = {Vec3(-1, 0, -1), Vec3(1, 0, -1), Vec3(0, 0, 1), Vec3(0, 1, 0)};
  tri.indices = {0, 1, 2, 0, 1, 3};
  ColliderDesc mesh;
  mesh.shape.type = ShapeType::Mesh;
  mesh.shape.mesh = std::make_shared<MeshData>(tri);
  world.createCollider(mesh, b);
  world.createCollider(box(Vec3(0.5f), Vec3(3, 0, 0)), b);
  Body* other = floatingBody(world, Vec3(0, 0, 5));
  world.createCollider(sphere(0.5f), other);
  Joint* j = world.createBall(other, Vec3(0, 0, -5), b);
  // Goes both ways twice, since a shape or joint lost in a switch may show only after the way
  // back. The ray is aimed at the box at x = 3, clear of the mesh, which ends at x = 1.
  for (bool k : {true, false, true, false}) {
    b->setKinematic(k);
    world.step(0.02f);
    RayHit hit;
    ASSERT_TRUE(world.raycast(Vec3(3, 5, 0), Vec3(0, -1, 0), 10, hit));
    EXPECT_EQ(hit.body, b);
    EXPECT_TRUE(j->live());
  }
}

TEST(Bodies, DestroyingABodyTakesItsJointsAndGuidesAlong) {
  World world;
  Body* hub = floatingBody(world, Vec3(0.0f));
  world.createCollider(sphere(0.5f), hub);
  std::vector<Body*> spokes;
  for (int i = 0; i < 4; ++i) {
    Body* s = floatingBody(world, Vec3(float(i + 1) * 2, 0, 0));
    world.createCollider(sphere(0.5f), s);
    // The hub is made the owner of one joint and the connected side of the other for each spoke,
    // so destroying it must find its joints from both ends.
    world.createBall(hub, Vec3(float(i + 1) * 2, 0, 0), s);  // owned by the hub
    world.createHinge(s, Vec3(0.0f), Vec3(0, 1, 0), hub);    // connected to it
    spokes.push_back(s);
  }
  world.createRailGuide(hub, RailGuideDesc{});
  world.createRailGuide(hub, RailGuideDesc{});
  world.step(0.02f);
  world.destroyBody(hub);
  // Steps once more after the hub is gone: a joint or guide still holding it would be used here.
  world.step(0.02f);
  EXPECT_TRUE(world.railGuides().empty());
  for (Body* s : spokes) EXPECT_TRUE(std::isfinite(s->pose().position.x));
}

// ---------------------------------------------------------------------------------------------

TEST(Queries, RaycastAndOverlapHonourLayersAndTriggers) {
  World world;
  // Three boxes in one line, the nearest on layer 3, then a trigger on layer 0, then one on layer
  // 5. Each case hides some of them, and the first one left must be hit.
  Collider* near = world.createCollider(box(Vec3(0.5f), Vec3(0, 0, 2), 3));
  Collider* trigger = world.createCollider(box(Vec3(0.5f), Vec3(0, 0, 4), 0, true));
  Collider* far = world.createCollider(box(Vec3(0.5f), Vec3(0, 0, 6), 5));
  struct Case {
    std::uint32_t mask;
    bool triggers;
    Collider* expect;
  };
  // Bit n of the mask admits layer n. Without layer 3 the ray meets the trigger if triggers are
  // asked for, and otherwise passes through it to the far box. No box is on layer 7, so the last
  // case hits nothing.
  for (Case c : {Case{~0u, false, near}, Case{~0u & ~(1u << 3), false, far}, Case{~0u & ~(1u << 3), true, trigger},
                 Case{1u << 7, false, nullptr}}) {
    RayHit hit;
    bool got = world.raycast(Vec3(0.0f), Vec3(0, 0, 1), 100, hit, c.mask, c.triggers);
    EXPECT_EQ(got, c.expect != nullptr);
    EXPECT_EQ(hit.collider, c.expect);
  }
  RayHit hit;
  ASSERT_TRUE(world.raycast(Vec3(0.0f), Vec3(0, 0, 1), 100, hit));
  // The near box is centred at 2 with a half size of 0.5, so its face is at 1.5 and looks back
  // towards the ray's start. The shorter ray of 1 m below stops before it.
  EXPECT_NEAR(hit.distance, 1.5f, 1e-3f);
  EXPECT_NEAR(hit.normal.z, -1.0f, 1e-3f);
  EXPECT_FALSE(world.raycast(Vec3(0.0f), Vec3(0, 0, 1), 1.0f, hit));  // too short

  // The sphere reaches from z = 1.8 to 4.2. It touches the near box, which ends at 2.5, and the
  // trigger, which begins at 3.5, but not the far box, which begins at 5.5. Triggers are left out
  // unless asked for.
  auto found = world.overlapSphere(Vec3(0, 0, 3), 1.2f);
  EXPECT_EQ(found, std::vector<Collider*>{near});
  found = world.overlapSphere(Vec3(0, 0, 3), 1.2f, ~0u, true);
  EXPECT_EQ(found.size(), 2u);
  EXPECT_TRUE(world.overlapSphere(Vec3(0, 0, 3), 1.2f, 1u << 5).empty());
}

TEST(Queries, ChildrenOfABodyAreReportedOneByOne) {
  World world;
  Body* b = floatingBody(world, Vec3(0.0f));
  Collider* left = world.createCollider(box(Vec3(0.5f), Vec3(-2, 0, 0), 2), b);
  Collider* right = world.createCollider(box(Vec3(0.5f), Vec3(2, 0, 0), 4), b);
  RayHit hit;
  ASSERT_TRUE(world.raycast(Vec3(2, 5, 0), Vec3(0, -1, 0), 10, hit));
  EXPECT_EQ(hit.collider, right);
  EXPECT_EQ(hit.body, b);
  // The mask goes by the layer of the collider, not of the body: the right box is on layer 4, so a
  // query for layer 2 misses it although the left box of the same body is on that layer.
  EXPECT_FALSE(world.raycast(Vec3(2, 5, 0), Vec3(0, -1, 0), 10, hit, 1u << 2));
  ASSERT_TRUE(world.raycast(Vec3(-2, 5, 0), Vec3(0, -1, 0), 10, hit, 1u << 2));
  EXPECT_EQ(hit.collider, left);
  // Moving the body by its pose moves its colliders for queries at once.
  b->setPose({Vec3(0, 0, 50), Quat(1, 0, 0, 0)});
  // No step has run since the pose was set. The right box is at its own offset of 2 m from the
  // body's new place.
  EXPECT_EQ(world.overlapSphere(Vec3(2, 0, 50), 0.2f), std::vector<Collider*>{right});
}

TEST(Layers, MatrixDecidesWhoCollides) {
  for (bool collide : {true, false}) {
    World world;
    world.setLayersCollide(1, 2, collide);
    // The ground's top is at y = 0. A ball that collides rests with its centre at 0.5; one that
    // does not falls about 7 m in the 1.2 s below.
    world.createCollider(box(Vec3(10, 0.5f, 10), Vec3(0, -0.5f, 0), 1));
    BodyDesc bd;
    bd.pose.position = Vec3(0, 1, 0);
    bd.layer = 2;
    Body* b = world.createBody(bd);
    world.createCollider(sphere(0.5f, 2), b);
    for (int i = 0; i < 60; ++i) world.step(0.02f);
    if (collide)
      EXPECT_NEAR(b->pose().position.y, 0.5f, 0.02f);
    else
      EXPECT_LT(b->pose().position.y, -1.0f);
  }
}

TEST(BadInput, WarnsNamesTheObjectAndKeepsTheWorldFinite) {
  World world;
  log::Capture cap;
  log::setEcho(false);
  ColliderDesc empty;
  empty.shape.type = ShapeType::Mesh;
  empty.shape.mesh = std::make_shared<MeshData>();
  // A collider is returned even for unusable shapes, so callers get an object that is simply not
  // live. The name passed in is what makes the warning traceable.
  Collider* c1 = world.createCollider(empty, nullptr, "Track/Piece 7");
  EXPECT_TRUE(cap.contains(log::Level::Warning, "Track/Piece 7"));
  Collider* c2 = world.createCollider(box(Vec3(1, 0, 1)), nullptr, "Flat box");
  EXPECT_TRUE(cap.contains(log::Level::Warning, "Flat box"));
  Body* b = floatingBody(world, Vec3(0.0f));
  world.createCollider(sphere(0.5f), b);
  b->setVelocity(Vec3(1, 0, 0));
  const float nan = std::numeric_limits<float>::quiet_NaN();
  b->setVelocity(Vec3(nan, 0, 0));
  b->setPose({Vec3(0, nan, 0), Quat(1, 0, 0, 0)});
  b->addForce(Vec3(nan));
  // One warning for each of the five bad inputs: the empty mesh, the flat box, the velocity, the
  // pose and the force.
  EXPECT_GE(cap.count(log::Level::Warning), 5);
  world.step(0.02f);
  EXPECT_FALSE(c1->live());
  EXPECT_FALSE(c2->live());
  // Refused input leaves the last good value in place; it is neither stored nor replaced by zero.
  EXPECT_EQ(b->velocity(), Vec3(1, 0, 0));
  EXPECT_TRUE(std::isfinite(b->pose().position.x));
  RayHit hit;
  EXPECT_FALSE(world.raycast(Vec3(nan), Vec3(0, 0, 1), 10, hit));
  log::setEcho(true);
}

// ---------------------------------------------------------------------------------------------
// Rails

std::shared_ptr<CentreLine> arcLine(float radius, float degrees, float step = 0.5f) {
  // An arc that starts at the origin along +z and bends towards +x round the centre (radius, 0,
  // 0). The count is rounded up so that the last sample falls on the end of the arc: 60 m and 90
  // degrees are 94.25 m, which gives 189 intervals of 0.499 m.
  auto line = std::make_shared<CentreLine>();
  float len = radius * degrees * 3.14159265f / 180.0f;
  int n = int(std::ceil(len / step));
  for (int i = 0; i <= n; ++i) {
    float a = len * i / n / radius;
    line->position.push_back(Vec3(radius * (1 - std::cos(a)), 0, radius * std::sin(a)));
    line->tangent.push_back(Vec3(std::sin(a), 0, std::cos(a)));
    line->up.push_back(Vec3(0, 1, 0));
  }
  return line;
}

TEST(Rails, NearestPointOnAnArcIsOnTheCircle) {
  auto line = arcLine(60, 90);
  for (float deg : {3.1f, 20.0f, 44.4f, 89.0f})
    for (float off : {-0.2f, 0.0f, 0.13f}) {
      float a = deg * 3.14159265f / 180.0f;
      Vec3 onCircle(60 * (1 - std::cos(a)), 0, 60 * std::sin(a));
      Vec3 outward = glm::normalize(onCircle - Vec3(60, 0, 0));
      std::size_t seg = 0;
      float t;
      Vec3 c, tan, up;
      // The query point is moved along the radius, so its nearest point stays the same. The
      // samples are 0.5 m apart and a straight chord between them runs up to 0.5 mm inside the
      // circle, more than the 0.2 mm allowed, so the search has to follow the curve between
      // samples.
      ASSERT_TRUE(nearestOnCentreLine(*line, onCircle + outward * off, seg, t, c, tan, up, false));
      EXPECT_NEAR(glm::length(c - onCircle), 0.0f, 2e-4f) << deg << " " << off;
      EXPECT_NEAR(glm::dot(tan, Vec3(std::sin(a), 0, std::cos(a))), 1.0f, 1e-5f);
    }
}

// A car body on two guides, standing or rolling on a rail collider.
struct RailCar {
  // The car is placed by the point at rail level under its centre, with the body 1.5 m above. The
  // guides, front first, are 1.5 m down and 4.5 m out, back on the rail. The box ends 0.7 m above
  // the rail, so it does not rest on it.
  Body* body;
  RailGuide* guides[2];
  RailCar(World& w, Vec3 at, Quat rot = Quat(1, 0, 0, 0)) {
    BodyDesc bd;
    bd.mass = 40000;
    bd.pose = {at + rot * Vec3(0, 1.5f, 0), rot};
    body = w.createBody(bd);
    w.createCollider(box(Vec3(1.5f, 1.5f, 6), Vec3(0, 0.7f, 0)), body);
    for (int i = 0; i < 2; ++i) {
      RailGuideDesc g;
      g.bogie = Vec3(0, -1.5f, i ? -4.5f : 4.5f);
      guides[i] = w.createRailGuide(body, g);
    }
  }
};

// The centre line runs 3 m past both ends, while the strip is swept only from sample 5 to size -
// 6, which is z = -0.5 to length + 0.5. Given a body, the rail belongs to it and the offset is
// relative to it.
Collider* straightRail(World& w, float length, Body* on = nullptr, Vec3 at = Vec3(0.0f)) {
  auto line = std::make_shared<CentreLine>();
  for (float z = -3; z <= length + 3 + 1e-3f; z += 0.5f) {
    line->position.push_back(Vec3(0, 0, z));
    line->tangent.push_back(Vec3(0, 0, 1));
    line->up.push_back(Vec3(0, 1, 0));
  }
  ColliderDesc d;
  d.shape.type = ShapeType::Mesh;
  d.shape.mesh = std::make_shared<MeshData>(sweepRailProfile(*line, RailProfile::flatStrip(), 5, line->size() - 6));
  d.pose.position = at;
  d.material.friction = 0;
  Collider* c = w.createCollider(d, on, "rail");
  c->setCentreLine(line);
  return c;
}

TEST(Rails, GuidesFollowAnArcAndLetGoWhereTheRailEnds) {
  World world;
  auto line = arcLine(100, 60);
  ColliderDesc d;
  d.shape.type = ShapeType::Mesh;
  d.shape.mesh = std::make_shared<MeshData>(sweepRailProfile(*line, RailProfile::flatStrip(), 0, line->size() - 1));
  Collider* rail = world.createCollider(d, nullptr, "arc");
  rail->setCentreLine(line);
  auto onArc = [](float s) { return Vec3(100 * (1 - std::cos(s / 100)), 0, 100 * std::sin(s / 100)); };
  // Both bogie points are set on the arc, 9 m of it apart. The car is turned along the line from
  // rear to front, as a rigid body can only lie along the chord.
  Vec3 front = onArc(10.5f), rear = onArc(1.5f);
  Quat yaw = glm::angleAxis(std::atan2(front.x - rear.x, front.z - rear.z), Vec3(0, 1, 0));
  RailCar car(world, (front + rear) * 0.5f + yaw * Vec3(0.1f, 0, 0), yaw);  // a little off the line
  float maxLateral = 0;
  for (int i = 0; i < 400; ++i) {
    Quat q = car.body->pose().rotation;
    car.body->setVelocity(q * Vec3(0, 0, 10));
    world.step(0.02f);
    for (auto* g : car.guides)
      if (g->onRail() && i > 20) maxLateral = std::max(maxLateral, std::abs(g->frame().lateralError));
  }
  EXPECT_LT(maxLateral, 0.01f);
  Vec3 centreLevel = car.body->pose().position - Vec3(0, 1.5f, 0);
  // With the bogies on the circle, the middle of the car is at the foot of the chord: √(100² -
  // 4.5²), about 99.9 m from the centre.
  EXPECT_NEAR(glm::length(centreLevel - Vec3(100, 0, 0)), std::sqrt(100.0f * 100.0f - 4.5f * 4.5f), 0.02f);
  // Throwing the rail out of the world: the guides find nothing.
  rail->setActive(false);
  world.step(0.02f);
  EXPECT_FALSE(car.guides[0]->onRail());
}

// A baked loop is one rail collider whose last sample closes onto its first. Cars standing across
// that seam, or running through it, must go on round the curve beyond it, not along the last
// sample's tangent.
TEST(Rails, GuidesGoRoundAClosedLoopThroughItsSeam) {
  const float radius = 60;
  auto onCircle = [&](float s) { return Vec3(radius * (1 - std::cos(s / radius)), 0, radius * std::sin(s / radius)); };
  struct Case {
    const char* name;
    float start;  // the car's centre, metres along the loop from the seam
    float speed;  // m/s along the car's forward axis
  } cases[] = {{"across the seam", 0.0f, 10.0f}, {"running into it", -20.0f, 10.0f}, {"backing into it", 20.0f, -10.0f}};
  for (const Case& c : cases) {
    World world;
    auto line = arcLine(radius, 360);
    // Rounding leaves the last computed point slightly off the first, so it is set equal to close
    // the loop exactly.
    line->position.back() = line->position.front();
    ColliderDesc d;
    d.shape.type = ShapeType::Mesh;
    d.shape.mesh = std::make_shared<MeshData>(sweepRailProfile(*line, RailProfile::flatStrip(), 0, line->size() - 1));
    world.createCollider(d, nullptr, "loop")->setCentreLine(line);
    Vec3 front = onCircle(c.start + 4.5f), rear = onCircle(c.start - 4.5f);
    Quat yaw = glm::angleAxis(std::atan2(front.x - rear.x, front.z - rear.z), Vec3(0, 1, 0));
    RailCar car(world, (front + rear) * 0.5f, yaw);
    float worst = 0;
    for (int i = 0; i < 250; ++i) {  // 50 m
      // The signed speed covers both ways over the seam: from -20 m the car runs on to about 30 m,
      // and in the last case it backs from 20 m to about -30 m.
      car.body->setVelocity(car.body->pose().rotation * Vec3(0, 0, c.speed));
      world.step(0.02f);
      for (auto* g : car.guides) {
        WorldPose p = car.body->pose();
        Vec3 bogie = p.position + p.rotation * g->desc().bogie;
        // Measures the bogie against the true circle and not by the guide's own lateral error,
        // which would look small even if the guide followed a wrong line past the seam.
        float off = std::abs(glm::length(Vec3(bogie.x, 0, bogie.z) - Vec3(radius, 0, 0)) - radius);
        worst = std::max(worst, off);
      }
    }
    EXPECT_LT(worst, 0.02f) << c.name;
    for (auto* g : car.guides) EXPECT_TRUE(g->onRail()) << c.name;
  }
}

TEST(Rails, HeldOnAGradeAndRollingFreeOnTheLevel) {
  for (bool held : {true, false}) {
    World world;
    Collider* rail = straightRail(world, 200);
    // Tilt the rail 3 % about x.
    float a = std::atan(0.03f);
    // A negative turn about x lifts the +z end. The car below gets the same rotation and stands in
    // the middle of the rail, with about 100 m on either side.
    rail->setLocalPose({Vec3(0.0f), glm::angleAxis(-a, Vec3(1, 0, 0))});
    Quat rot = glm::angleAxis(-a, Vec3(1, 0, 0));
    RailCar car(world, rot * Vec3(0, 0, 100), rot);
    Vec3 start = car.body->pose().position;
    for (int i = 0; i < 3000; ++i) {
      // Clearing the speed does not hold the car by itself: gravity adds some 0.006 m/s in each
      // step, which over the 3000 steps, one minute, would creep about 0.35 m. The guides have to
      // keep it within 1 cm.
      if (held) car.body->setVelocity(Vec3(0.0f));
      world.step(0.02f);
    }
    float moved = glm::length(car.body->pose().position - start);
    if (held)
      EXPECT_LT(moved, 0.01f);
    else
      EXPECT_GT(moved, 1.0f);  // rolls down, rolling resistance is far below the grade
  }
}

TEST(Rails, ACarStandingOnATurningBridgeTurnsWithIt) {
  World world;
  BodyDesc bd;
  bd.kinematic = true;
  Body* bridge = world.createBody(bd);
  // The rail is 20 m long and set back by 10 m, so its middle, where the car stands, is on the
  // axis the bridge turns about.
  straightRail(world, 20, bridge, Vec3(0, 0, -10));
  RailCar car(world, Vec3(0, 0, 0));
  for (int i = 0; i < 50; ++i) {
    car.body->setVelocity(Vec3(0.0f));
    world.step(0.02f);
  }
  // Turn the bridge by 90 degrees over 10 s; the car is held on it.
  for (int i = 1; i <= 500; ++i) {
    bridge->setPose({Vec3(0.0f), glm::angleAxis(glm::radians(90.0f * i / 500), Vec3(0, 1, 0))});
    // The car gets no push of its own, so it can turn only because its guides follow the rail, by
    // 0.18 degrees in each step.
    car.body->setVelocity(Vec3(0.0f));
    world.step(0.02f);
  }
  for (int i = 0; i < 50; ++i) {
    car.body->setVelocity(Vec3(0.0f));
    world.step(0.02f);
  }
  Vec3 fwd = car.body->pose().rotation * Vec3(0, 0, 1);
  // The car started along z, so after a quarter turn it must lie along x. The next check shows
  // that it turned on the spot and did not slide along the rail.
  EXPECT_NEAR(std::abs(fwd.x), 1.0f, 0.01f);
  EXPECT_NEAR(glm::length(car.body->pose().position - Vec3(0, 1.5f, 0)), 0.0f, 0.05f);
  for (auto* g : car.guides) {
    EXPECT_TRUE(g->onRail());
    EXPECT_LT(std::abs(g->frame().lateralError), 0.02f);
  }
}

}  // namespace
