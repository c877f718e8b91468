// The physics components in the engine: content fields, transform sync both ways, trigger
// reports to both sides, joints that reconnect without a yank, rails switched by activation.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/core/Core.h"
#include "platform/physics/PhysicsSystem.h"

using namespace platform;
using namespace platform::physics;
using json = nlohmann::json;

namespace {

// Records the trigger reports its object receives.
class TriggerLog : public Component {
 public:
  std::vector<std::string> seen;
  void onTriggerEnter(const TriggerContact& c) override { seen.push_back("enter " + name(c)); }
  void onTriggerStay(const TriggerContact& c) override { seen.push_back("stay " + name(c)); }
  void onTriggerLeave(const TriggerContact& c) override { seen.push_back("leave " + name(c)); }
  // Returns the log and empties it, so each check sees only the reports since the previous take.
  std::vector<std::string> take() {
    auto s = seen;
    seen.clear();
    return s;
  }

 private:
  // The other side can be null: after its object is destroyed the leave report still comes, and
  // the log then reads "(gone)".
  static std::string name(const TriggerContact& c) { return c.other ? c.other->name() : std::string("(gone)"); }
};

using V = std::vector<std::string>;

// Runs an engine with the physics added by address. The destructor body takes the system out
// before the members are destroyed, so the engine is never left holding a pointer to a dead
// system.
struct Scene : ::testing::Test {
  Engine engine;
  PhysicsSystem physics;
  Scene() { engine.addSystem(&physics); }
  ~Scene() override { engine.removeSystem(&physics); }
  // A failed ASSERT here returns from load only, not from the test that called it, so later
  // failures in a test may just follow from a scene that did not load.
  void load(const std::string& text) {
    std::string error;
    ASSERT_TRUE(engine.loadSceneDocument(json::parse(text), "test", error)) << error;
  }
  // One frame of 0.02 s counts as one physics step. The trigger tests rely on this, as they expect
  // exactly one report per frame; step(50) is one second.
  void step(int n = 1) {
    for (int i = 0; i < n; ++i) engine.frame(0.02f);
  }
  SceneObject* obj(const char* path) { return engine.find(path); }
};

TEST_F(Scene, ContentSetsTheRegisteredFields) {
  load(R"({"objects": [
    {"name": "Car", "components": [
      {"type": "Rigidbody", "fields": {"mass": 40000, "drag": 0.5, "angularDrag": 2, "useGravity": false,
                                       "isKinematic": false, "constraints": 10, "maxAngularVelocity": 3}},
      {"type": "BoxCollider", "fields": {"size": [3, 4, 14], "center": [0, 1, 0], "isTrigger": false}},
      {"type": "HingeJoint", "fields": {"anchor": [0, 0, 6.5], "axis": [0, 1, 0], "useLimits": true,
                                        "min": -20, "max": 20}}]},
    {"name": "Coupler", "components": [
      {"type": "Rigidbody", "fields": {"mass": 1000}},
      {"type": "SphereCollider", "fields": {"radius": 0.4, "isTrigger": true}},
      {"type": "CapsuleCollider", "fields": {"radius": 0.2, "height": 1, "direction": 2}},
      {"type": "BallJoint", "fields": {"anchor": [0, 0, 1]}},
      {"type": "BogieGuide", "fields": {"maxCorrection": 0.01, "hold": false, "rollingResistance": 0.1}}]}]})");
  auto* rb = obj("Car")->getComponent<Rigidbody>();
  ASSERT_NE(rb, nullptr);
  EXPECT_EQ(rb->mass, 40000);
  EXPECT_EQ(rb->constraints, 10);
  EXPECT_FALSE(rb->useGravity);
  // No frame has run yet: the body must exist as soon as the scene is loaded, already carrying the
  // mass and constraints from the content.
  ASSERT_NE(rb->body(), nullptr);
  EXPECT_EQ(rb->body()->mass(), 40000);
  EXPECT_EQ(rb->body()->constraints(), 10);
  EXPECT_EQ(obj("Car")->getComponent<BoxCollider>()->size, Vec3(3, 4, 14));
  auto* hinge = obj("Car")->getComponent<HingeJoint>();
  EXPECT_TRUE(hinge->useLimits);
  EXPECT_EQ(hinge->min, -20);
  EXPECT_EQ(obj("Coupler")->getComponent<CapsuleCollider>()->direction, 2);
  EXPECT_TRUE(obj("Coupler")->getComponent<SphereCollider>()->isTrigger);
  EXPECT_FALSE(obj("Coupler")->getComponent<BogieGuide>()->hold);
  // Looks the types up by name, which also covers those the scene above does not use, such as
  // MeshCollider, RailCollider and PhysicsMaterial.
  for (const char* type : {"Rigidbody", "BoxCollider", "SphereCollider", "CapsuleCollider", "MeshCollider",
                           "RailCollider", "HingeJoint", "BallJoint", "BogieGuide", "PhysicsMaterial"})
    EXPECT_NE(TypeRegistry::get().find(type), nullptr) << type;
}

TEST_F(Scene, BodiesMoveTheirTransformsAndWrittenTransformsMoveBodies) {
  load(R"({"objects": [
    {"name": "Ground", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "fields": {"size": [50, 1, 50]}}]},
    {"name": "Ball", "position": [0, 3, 0], "components": [{"type": "Rigidbody"}, {"type": "SphereCollider"}]}]})");
  // Two seconds. The ground's top is at y = -0.5 + 0.5 = 0 and the ball falls 2.5 m in about 0.7
  // s, so it has come to rest with its centre one radius, 0.5 m, above the ground.
  step(100);
  EXPECT_NEAR(obj("Ball")->transform().position().y, 0.5f, 0.02f);
  // Written by code: the body is there for the next query, before any step.
  obj("Ball")->transform().setPosition(Vec3(10, 0.5f, 0));
  RaycastHit hit;
  ASSERT_TRUE(physics.raycast(Vec3(10, 5, 0), Vec3(0, -1, 0), 10, hit));
  EXPECT_EQ(&hit.collider->sceneObject(), obj("Ball"));
  EXPECT_EQ(hit.rigidbody, obj("Ball")->getComponent<Rigidbody>());
  // The ball's centre is at 0.5 and its radius is 0.5, so a ray from above meets its top at 1.0.
  EXPECT_NEAR(hit.point.y, 1.0f, 1e-3f);
  // A static collider moved by code moves too.
  obj("Ground")->transform().setPosition(Vec3(0, -20, 0));
  // The ray ends at y = -5 while the ground's top is now at -19.5. The ball stands at x = 10, away
  // from this ray, so nothing is left to hit.
  EXPECT_FALSE(physics.raycast(Vec3(0, 5, 0), Vec3(0, -1, 0), 10, hit));
}

TEST_F(Scene, CollidersOnChildObjectsBelongToTheBodyAbove) {
  load(R"({"objects": [
    {"name": "Car", "components": [{"type": "Rigidbody", "fields": {"useGravity": false}}],
     "children": [{"name": "Front", "position": [0, 0, 5], "components": [{"type": "BoxCollider"}]}]},
    {"name": "Post", "position": [20, 0, 0], "components": [{"type": "BoxCollider"}]}]})");
  step();
  // The box sits on the child, 5 m ahead of the body's own origin. Finding it there shows that the
  // child's offset is part of the shape's place on the body.
  auto hits = physics.overlapSphere(Vec3(0, 0, 5), 0.3f);
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0]->attachedRigidbody(), obj("Car")->getComponent<Rigidbody>());
  // With no Rigidbody on the object or above it, the collider is static and reports no body.
  EXPECT_EQ(obj("Post")->getComponent<BoxCollider>()->attachedRigidbody(), nullptr);
  obj("Car")->getComponent<Rigidbody>()->setVelocity(Vec3(0, 0, 10));
  // Ten steps are 0.2 s, so at 10 m/s the car moves 2 m and the child goes from z = 5 to 7. Both
  // the child's transform and the collider seen by queries must follow.
  step(10);
  EXPECT_NEAR(obj("Car/Front")->transform().position().z, 7.0f, 0.01f);
  EXPECT_EQ(physics.overlapSphere(Vec3(0, 0, 7), 0.3f).size(), 1u);
}

TEST_F(Scene, DisablingACollierOrItsObjectTakesItOutBeforeTheNextQuery) {
  load(R"({"objects": [{"name": "Box", "components": [{"type": "BoxCollider"}]}]})");
  step();
  RaycastHit hit;
  EXPECT_TRUE(physics.raycast(Vec3(0, 5, 0), Vec3(0, -1, 0), 10, hit));
  // No frame runs between the switches below and the raycasts, so each change has to reach the
  // physics by the query itself.
  obj("Box")->getComponent<BoxCollider>()->setEnabled(false);
  EXPECT_FALSE(physics.raycast(Vec3(0, 5, 0), Vec3(0, -1, 0), 10, hit));
  obj("Box")->getComponent<BoxCollider>()->setEnabled(true);
  EXPECT_TRUE(physics.raycast(Vec3(0, 5, 0), Vec3(0, -1, 0), 10, hit));
  // The pointer is kept because find does not return inactive objects, so the object could not be
  // looked up again to switch it back on.
  SceneObject* box = obj("Box");
  box->setActive(false);
  EXPECT_FALSE(physics.raycast(Vec3(0, 5, 0), Vec3(0, -1, 0), 10, hit));
  box->setActive(true);
  EXPECT_TRUE(physics.raycast(Vec3(0, 5, 0), Vec3(0, -1, 0), 10, hit));
}

// A zone (static trigger) and a coupler-like trigger on a body, both with a report log.
struct Triggers : Scene {
  TriggerLog* zoneLog = nullptr;
  TriggerLog* carLog = nullptr;
  void SetUp() override {
    load(R"({"objects": [
      {"name": "Zone", "components": [{"type": "BoxCollider", "fields": {"size": [4, 4, 4], "isTrigger": true}}]},
      {"name": "Car", "tag": "Train", "position": [10, 0, 0],
       "components": [{"type": "Rigidbody", "fields": {"useGravity": false}}, {"type": "SphereCollider"}]}]})");
    zoneLog = obj("Zone")->addComponent<TriggerLog>();
    carLog = obj("Car")->addComponent<TriggerLog>();
    // The car starts 10 m away, well outside the zone's 2 m half size, so this frame reports
    // nothing and the first put(0) gives a plain enter.
    step();
  }
  // Writes only the transform; the body takes the new place by the next step. Without gravity the
  // car then stays where it was put.
  void put(float x) { obj("Car")->transform().setPosition(Vec3(x, 0, 0)); }
};

TEST_F(Triggers, BothSidesHearEnterStayAndLeave) {
  put(0);
  step();
  EXPECT_EQ(zoneLog->take(), V{"enter Car"});
  EXPECT_EQ(carLog->take(), V{"enter Zone"});
  step(2);
  EXPECT_EQ(zoneLog->take(), (V{"stay Car", "stay Car"}));
  put(10);
  step();
  EXPECT_EQ(zoneLog->take(), V{"leave Car"});
  // The car's log was not taken after the two steps inside, so it still holds both stays before
  // the leave.
  EXPECT_EQ(carLog->take(), (V{"stay Zone", "stay Zone", "leave Zone"}));
}

// Overlaps are compared from step to step. Switching off is noticed only if a step runs while the
// object is off; off and on again with no step between looks like an unbroken stay.
TEST_F(Triggers, DeactivatedInsideLeavesAndReactivatedBetweenStepsOnlyStays) {
  put(0);
  step();
  zoneLog->take();
  obj("Car")->setActive(false);
  step();
  EXPECT_EQ(zoneLog->take(), V{"leave Car"});
  SceneObject* car = engine.find("Car");
  EXPECT_EQ(car, nullptr);  // inactive objects are not found by name
  // The log component still leads to its object, which find no longer returns while it is
  // inactive.
  SceneObject* carObj = &carLog->sceneObject();
  carObj->setActive(true);
  step();
  EXPECT_EQ(zoneLog->take(), V{"enter Car"});
  carObj->setActive(false);
  carObj->setActive(true);
  step();
  EXPECT_EQ(zoneLog->take(), V{"stay Car"});
}

TEST_F(Triggers, ATriggerWhoseObjectIsDestroyedLeaves) {
  put(0);
  step();
  carLog->take();
  // Destruction waits for the end of the frame, so the zone still takes part in the next step and
  // the leave comes one step later.
  engine.destroy(obj("Zone"));
  step();  // destroyed at the end of this frame
  carLog->take();
  step();
  EXPECT_EQ(carLog->take(), V{"leave (gone)"});
  step();
  // The leave is sent once; a destroyed trigger must not go on being reported.
  EXPECT_TRUE(carLog->take().empty());
}

// Both colliders are triggers on moving bodies. Each side must hear of the other once per step,
// not twice because both are triggers.
TEST_F(Scene, ACouplerMeetsACoupler) {
  load(R"({"objects": [
    {"name": "Front", "tag": "Train", "components": [{"type": "Rigidbody", "fields": {"useGravity": false}},
      {"type": "BoxCollider", "fields": {"size": [0.6, 0.6, 1], "isTrigger": true}}]},
    {"name": "Back", "tag": "Train", "position": [0, 0, 5], "components": [{"type": "Rigidbody", "fields": {"useGravity": false}},
      {"type": "BoxCollider", "fields": {"size": [0.6, 0.6, 1], "isTrigger": true}}]}]})");
  auto* a = obj("Front")->addComponent<TriggerLog>();
  auto* b = obj("Back")->addComponent<TriggerLog>();
  step();
  // Each box is 1 m long, so 0.8 m between the centres leaves the ends overlapping by 0.2 m.
  obj("Back")->transform().setPosition(Vec3(0, 0, 0.8f));
  step(2);
  EXPECT_EQ(a->take(), (V{"enter Back", "stay Back"}));
  EXPECT_EQ(b->take(), (V{"enter Front", "stay Front"}));
}

TEST_F(Scene, HingeReconnectsFromCurrentPoses) {
  load(R"({"objects": [
    {"name": "Loco", "id": 1, "components": [{"type": "Rigidbody", "fields": {"useGravity": false, "mass": 80000}}, {"type": "BoxCollider"}],
     "children": [{"name": "Back", "id": 2, "position": [0, 0, -9],
                   "components": [{"type": "Rigidbody", "fields": {"useGravity": false, "mass": 1000}}, {"type": "BallJoint", "fields": {"connectedBody": {"ref": 1}, "anchor": [0, 0, 0]}}]}]},
    {"name": "Wagon", "position": [0, 0, -17],
     "components": [{"type": "Rigidbody", "fields": {"useGravity": false, "mass": 20000}}, {"type": "BoxCollider"},
                    {"type": "HingeJoint", "fields": {"anchor": [0, 0, 7], "axis": [0, 1, 0]}}]}]})");
  step();
  auto* hinge = obj("Wagon")->getComponent<HingeJoint>();
  auto* back = obj("Loco/Back")->getComponent<Rigidbody>();
  // The wagon stands a metre off; connecting takes it as it stands.
  hinge->setConnectedBody(back);
  step(20);
  EXPECT_NEAR(obj("Wagon")->transform().position().z, -17.0f, 1e-3f);
  // The wagon's anchor is at z = -17 + 7 = -10 and the Back body at -9, so the connected anchor in
  // Back's frame is -1. The one metre gap is kept as part of the joint instead of being pulled
  // shut.
  EXPECT_NEAR(hinge->connectedAnchor().z, -1.0f, 1e-3f);
  // The locomotive pulls: the wagon follows.
  for (int i = 0; i < 50; ++i) {
    // The speed is set anew before each step, because the wagon's inertia would otherwise slow the
    // locomotive.
    obj("Loco")->getComponent<Rigidbody>()->setVelocity(Vec3(0, 0, 5));
    step();
  }
  EXPECT_NEAR(obj("Wagon")->transform().position().z - obj("Loco")->transform().position().z, -17.0f, 0.05f);
  // Re-placed while inactive: no yank back when it returns.
  obj("Loco")->getComponent<Rigidbody>()->setVelocity(Vec3(0.0f));
  // All three bodies are stopped before the move, so that left-over motion cannot be taken for a
  // yank of the joint.
  obj("Wagon")->getComponent<Rigidbody>()->setVelocity(Vec3(0.0f));
  obj("Loco/Back")->getComponent<Rigidbody>()->setVelocity(Vec3(0.0f));
  step();
  SceneObject* wagon = obj("Wagon");
  wagon->setActive(false);
  wagon->transform().setPosition(wagon->transform().position() + Vec3(0, 0, -3));
  // The place 3 m further back, not the one before the move, is what the wagon must keep: the
  // joint takes its anchor afresh when the object returns.
  Vec3 placed = wagon->transform().position();
  wagon->setActive(true);
  step(20);
  EXPECT_NEAR(glm::length(wagon->transform().position() - placed), 0.0f, 1e-3f);
  // Cleared: the wagon holds to its place.
  hinge->setConnectedBody(nullptr);
  obj("Loco")->getComponent<Rigidbody>()->setVelocity(Vec3(0, 0, 5));
  step(20);
  EXPECT_NEAR(glm::length(wagon->transform().position() - placed), 0.0f, 1e-3f);
  EXPECT_GT(obj("Loco")->transform().position().z, 1.5f);
}

TEST_F(Scene, ConstraintFlagsFromTheComponent) {
  load(R"({"objects": [{"name": "B", "components": [{"type": "Rigidbody", "fields": {"constraints": 126}}, {"type": "SphereCollider"}]}]})");
  // Gravity is on, yet with these flags the position must stay exactly at the origin. With only x
  // and z frozen afterwards, the ball falls about 0.8 m in the next 0.4 s while x stays exactly 0.
  step(20);
  EXPECT_EQ(obj("B")->transform().position(), Vec3(0.0f));
  obj("B")->getComponent<Rigidbody>()->setConstraints(kFreezePositionX | kFreezePositionZ);
  step(20);
  EXPECT_LT(obj("B")->transform().position().y, -0.1f);
  EXPECT_EQ(obj("B")->transform().position().x, 0.0f);
}

TEST_F(Scene, BadContentWarnsByNameAndStaysFinite) {
  log::Capture cap;
  // Echo is off because the warnings below are expected. The setting is shared by the whole
  // program, so the last line of the test has to turn it on again.
  log::setEcho(false);
  load(R"({"objects": [
    {"name": "EmptyMesh", "components": [{"type": "MeshCollider"}]},
    {"name": "FlatBox", "components": [{"type": "BoxCollider", "fields": {"size": [1, 0, 1]}}]},
    {"name": "Ball", "components": [{"type": "Rigidbody", "fields": {"useGravity": false}}, {"type": "SphereCollider"}]}]})");
  step();
  EXPECT_TRUE(cap.contains(log::Level::Warning, "EmptyMesh"));
  EXPECT_TRUE(cap.contains(log::Level::Warning, "FlatBox"));
  const float nan = std::numeric_limits<float>::quiet_NaN();
  auto* rb = obj("Ball")->getComponent<Rigidbody>();
  rb->setVelocity(Vec3(1, 0, 0));
  // The bad velocity must be refused and the earlier 1 m/s along x kept. The last check depends on
  // it: after the return to the origin, one step has to carry the ball to x > 0.
  rb->setVelocity(Vec3(0, nan, 0));
  EXPECT_TRUE(cap.contains(log::Level::Warning, "Ball"));
  obj("Ball")->transform().setPosition(Vec3(nan, 0, 0));
  step();
  obj("Ball")->transform().setPosition(Vec3(0.0f));
  step();
  EXPECT_TRUE(std::isfinite(rb->body()->pose().position.x));
  EXPECT_GT(rb->body()->pose().position.x, 0.0f);
  log::setEcho(true);
}

// A short common rail, then a switch to a straight or a curving branch chosen by activation.
struct Switch : Scene {
  // Samples a piece every 0.5 m, from 3 m before its start to 3 m past its end, so neighbours
  // overlap: the common rail reaches z = 53 and the branches begin around 47.
  static json rail(const char* name, double curvature, double z0, double length, bool active) {
    json pos = json::array(), tan = json::array(), ups = json::array();
    for (double s = -3; s <= length + 3 + 1e-9; s += 0.5) {
      double a = s * curvature;
      // An arc of radius 1 / curvature that bends towards +x; zero curvature is handled apart, as
      // it would divide by zero. For 1/200 at s = 100, a is 0.5, x about 24.5 and z about 95.9.
      double x = curvature ? (1 - std::cos(a)) / curvature : 0, z = curvature ? std::sin(a) / curvature : s;
      pos.push_back({x, 0, z0 + z});
      tan.push_back({std::sin(a), 0, std::cos(a)});
      ups.push_back({0, 1, 0});
    }
    return {{"name", name},
            {"active", active},
            {"components", {{{"type", "RailCollider"}, {"fields", {{"positions", pos}, {"tangents", tan}, {"ups", ups}}}}}}};
  }
  // The box is centred 0.8 m above the car's origin and is 3 m high, so its underside is 0.8 m
  // above the rail and the car is carried by its two guides, which lie at rail level 4.5 m to the
  // front and rear.
  void build(bool diverging) {
    json car = {{"name", "Car"},
                {"position", {0, 1.5, 10}},
                {"components", {{{"type", "Rigidbody"}, {"fields", {{"mass", 40000}}}},
                                {{"type", "BoxCollider"}, {"fields", {{"size", {3, 3, 12}}, {"center", {0, 0.8, 0}}}}}}},
                {"children",
                 {{{"name", "F"}, {"position", {0, -1.5, 4.5}}, {"components", {{{"type", "BogieGuide"}}}}},
                  {{"name", "R"}, {"position", {0, -1.5, -4.5}}, {"components", {{{"type", "BogieGuide"}}}}}}}};
    // Both branches start at z = 50 and only one is active. The car is told nothing about the
    // choice; its guides must find the active one.
    json doc = {{"objects",
                 {rail("Common", 0, 0, 50, true), rail("Through", 0, 50, 100, !diverging),
                  rail("Diverging", 1.0 / 200, 50, 100, diverging), car}}};
    std::string error;
    ASSERT_TRUE(engine.loadSceneDocument(doc, "switch", error)) << error;
  }
};

TEST_F(Switch, TheCarTakesTheActiveBranch) {
  for (bool diverging : {false, true}) {
    build(diverging);
    step();
    auto* rb = obj("Car")->getComponent<Rigidbody>();
    for (int i = 0; i < 500; ++i) {  // 100 m at 10 m/s
      // The push follows the car's own forward axis, so any turn into the branch comes from the
      // guides and not from the velocity set here.
      rb->setVelocity(obj("Car")->transform().forward() * 10.0f);
      step();
      for (auto* g : obj("Car")->getComponentsInChildren<BogieGuide>()) ASSERT_TRUE(g->onRail()) << i;
    }
    Vec3 p = obj("Car")->transform().position();
    // On the 200 m circle, a little inside it (the car is a chord).
    float dz = p.z - 50;
    // The bogies are 9 m apart on the circle, so the middle of the car lies 4.5² / (2 · 200),
    // about 0.05 m, nearer to the circle's centre at x = 200.
    if (diverging)
      EXPECT_NEAR(p.x, 200 - std::sqrt(200 * 200 - dz * dz) + 4.5f * 4.5f / 400, 0.02f);
    else
      EXPECT_NEAR(p.x, 0.0f, 0.01f);
    EXPECT_NEAR(p.y, 1.5f, 0.01f);
  }
}

}  // namespace
