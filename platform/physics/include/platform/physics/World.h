#pragma once
// The low-level physics world: rigid bodies, colliders, joints, queries and trigger tracking on Bullet.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#define GLM_FORCE_SILENT_WARNINGS
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

class btDiscreteDynamicsWorld;
class btDynamicsWorld;
class btCollisionObject;
class btRigidBody;
class btCompoundShape;
class btCollisionShape;
class btTypedConstraint;
class btTriangleIndexVertexArray;
struct btTriangleInfoMap;

namespace platform::physics {

using Vec3 = glm::vec3;
using Quat = glm::quat;

constexpr int kLayerCount = 32;

// A position and rotation in world space (or relative to a body, where stated).
struct WorldPose {
  Vec3 position{0.0f};
  Quat rotation{1, 0, 0, 0};
};

// Constraint flags of a body; 126 freezes everything.
enum Freeze : int {
  kFreezePositionX = 2,
  kFreezePositionY = 4,
  kFreezePositionZ = 8,
  kFreezeRotationX = 16,
  kFreezeRotationY = 32,
  kFreezeRotationZ = 64,
  kFreezeAll = 126,
};

enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };

struct Settings {
  float fixedStep = 0.02f;
  int substeps = 1;
  int solverIterations = 6;  // enough for trains of 200 coupled cars (measured by bench/rail_guidance)
  // Absolute, so an 18 m car does not merge face contacts into edge contacts.
  float contactBreakingThreshold = 0.02f;
  Vec3 gravity{0.0f, -9.81f, 0.0f};
};

struct Material {
  float friction = 0.6f;
  float bounciness = 0.0f;
};

struct MeshData {
  std::vector<Vec3> vertices;
  std::vector<std::uint32_t> indices;  // three per triangle
  std::size_t triangleCount() const { return indices.size() / 3; }
};

// A static height field: resolution² heights (x fastest) `cellSize` apart, its corner sample 0 at
// the collider's origin.
struct HeightFieldData {
  int resolution = 0;
  float cellSize = 1.0f;
  std::vector<float> heights;
  Vec3 scale{1.0f};             // of the grid: x and z spacing, y heights
  Quat rotation{1, 0, 0, 0};    // of the grid inside the collider's frame
};

enum class ShapeType { Box, Sphere, Capsule, Mesh, HeightField };

struct ShapeDesc {
  ShapeType type = ShapeType::Box;
  Vec3 halfExtents{0.5f};     // box
  float radius = 0.5f;        // sphere, capsule
  float height = 2.0f;        // capsule, end to end
  int axis = 1;               // capsule axis: 0 x, 1 y, 2 z
  std::shared_ptr<const MeshData> mesh;
  std::shared_ptr<const HeightFieldData> heightField;
};

class World;
class Body;
class Collider;
struct CentreLine;

struct BodyDesc {
  float mass = 1.0f;
  bool kinematic = false;
  bool useGravity = true;
  int layer = 0;
  WorldPose pose;
  // Leave zero to derive the inertia from the body's colliders.
  Vec3 inertia{0.0f};
};

// A dynamic or kinematic rigid body. Its solid colliders form one compound shape.
class Body {
 public:
  WorldPose pose() const;
  // Moves the body at once (teleport); a kinematic body is swept there during the next step.
  void setPose(const WorldPose& p);
  Vec3 velocity() const;
  void setVelocity(const Vec3& v);
  Vec3 angularVelocity() const;
  void setAngularVelocity(const Vec3& w);
  // Accumulated until the next step.
  void addForce(const Vec3& f, ForceMode mode = ForceMode::Force);
  void addTorque(const Vec3& t, ForceMode mode = ForceMode::Force);

  float mass() const { return mass_; }
  void setMass(float m);
  void setInertia(const Vec3& diagonal);
  float drag() const { return drag_; }
  void setDrag(float d);
  float angularDrag() const { return angularDrag_; }
  void setAngularDrag(float d);
  float maxAngularVelocity() const { return maxAngularVelocity_; }
  void setMaxAngularVelocity(float w);
  int constraints() const { return freeze_; }
  void setConstraints(int flags);
  bool kinematic() const { return kinematic_; }
  void setKinematic(bool k);
  bool useGravity() const { return useGravity_; }
  void setUseGravity(bool g);
  int layer() const { return layer_; }
  void setLayer(int layer);
  bool active() const { return active_; }
  // An inactive body is out of the world; its joints are suspended with it.
  void setActive(bool on);

  void sleep();
  void wakeUp();
  bool sleeping() const;

  // Whether code wrote the velocity since the last step, and whether it wrote zero.
  bool velocityWritten() const { return velocityWritten_; }
  bool velocityWrittenZero() const { return velocityWritten_ && writtenZero_; }

  const std::vector<Collider*>& colliders() const { return colliders_; }
  bool linkedTo(const Body* other) const;
  World& world() const { return *world_; }
  btRigidBody* native() const { return rb_; }
  void* user = nullptr;

 private:
  friend class World;
  friend class Collider;
  friend class RailGuide;
  Body() = default;
  void applyFactors();
  void applyDamping();
  void markDirty();

  World* world_ = nullptr;
  btRigidBody* rb_ = nullptr;
  std::unique_ptr<btCompoundShape> compound_;
  std::vector<Collider*> colliders_;
  std::vector<Body*> linked_;  // bodies joined to this one, which it does not collide with
  int serial_ = 0;             // unique in the run; the pair filter tells bodies apart by it
  float mass_ = 1.0f;
  Vec3 inertiaOverride_{0.0f};
  float drag_ = 0.0f, angularDrag_ = 0.05f, maxAngularVelocity_ = 7.0f;
  int freeze_ = 0;
  int layer_ = 0;
  bool kinematic_ = false, useGravity_ = true, active_ = true;
  bool inWorld_ = false, dirty_ = true;
  bool velocityWritten_ = false, writtenZero_ = false;
  Vec3 force_{0.0f}, torque_{0.0f};
  // Kinematic sweep: where the body was at the start of the step and where it goes.
  WorldPose kinematicFrom_, kinematicTo_;
  bool kinematicMoved_ = false;
};

struct ColliderDesc {
  ShapeDesc shape;
  // Relative to the body, or in the world for a collider without one.
  WorldPose pose;
  Material material;
  int layer = 0;
  bool trigger = false;
};

// One shape of a body, or a static shape of its own; triggers only report overlaps.
class Collider {
 public:
  std::uint32_t id() const { return id_; }
  Body* body() const { return body_; }
  bool trigger() const { return trigger_; }
  int layer() const { return layer_; }
  void setLayer(int layer);
  bool active() const { return active_; }
  void setActive(bool on);
  const Material& material() const { return material_; }
  void setMaterial(const Material& m);
  const WorldPose& localPose() const { return pose_; }
  // Relative to the body, or the world pose of a collider without one.
  void setLocalPose(const WorldPose& p);
  WorldPose worldPose() const;
  const ShapeDesc& shape() const { return shape_; }
  // Whether the collider is in the world (active, its body active, valid shape).
  bool live() const;

  // A rail collider carries the centre line it was swept from, in its own frame.
  void setCentreLine(std::shared_ptr<const CentreLine> line);
  const CentreLine* centreLine() const { return centreLine_.get(); }

  void* user = nullptr;

 private:
  friend class World;
  friend class Body;
  friend class RailGuide;
  Collider() = default;
  void markDirty();

  World* world_ = nullptr;
  std::uint32_t id_ = 0;
  Body* body_ = nullptr;
  ShapeDesc shape_;
  WorldPose pose_;
  Material material_;
  int layer_ = 0;
  bool trigger_ = false;
  bool active_ = true;
  bool valid_ = true;  // false for bad shapes, which never enter the world
  bool destroyed_ = false;
  // Static, kinematic and trigger colliders are objects of their own; dynamic ones are compound children.
  std::unique_ptr<btCollisionObject> object_;
  std::unique_ptr<btCollisionShape> btShape_;
  std::unique_ptr<btTriangleIndexVertexArray> meshArray_;
  std::unique_ptr<btTriangleInfoMap> edgeInfo_;
  std::shared_ptr<const CentreLine> centreLine_;
  bool inWorld_ = false;
  bool inCompound_ = false;
};

// Hinge and ball joints. The connected anchor is taken from both bodies' current poses whenever
// the joint enters the world (created, connected, or a body reactivated), so it never yanks.
class Joint {
 public:
  enum class Kind { Hinge, Ball };
  Kind kind() const { return kind_; }
  Body* owner() const { return owner_; }
  Body* connected() const { return connected_; }
  // Null holds the owner to its current place in the world.
  void setConnected(Body* b);
  const Vec3& anchor() const { return anchor_; }
  void setAnchor(const Vec3& a);
  const Vec3& axis() const { return axis_; }
  void setAxis(const Vec3& a);
  // Hinge limits in degrees about the axis, from the pose at connection.
  void setLimits(bool use, float minDegrees, float maxDegrees);
  bool useLimits() const { return useLimits_; }
  float minLimit() const { return min_; }
  float maxLimit() const { return max_; }
  // Where the anchor sits on the connected body (or in the world), from the last connection.
  const Vec3& connectedAnchor() const { return connectedAnchor_; }
  bool live() const { return constraint_ != nullptr; }
  void* user = nullptr;

 private:
  friend class World;
  Joint() = default;
  void markDirty();
  World* world_ = nullptr;
  Kind kind_ = Kind::Hinge;
  Body* owner_ = nullptr;
  Body* connected_ = nullptr;
  Body* linkedTo_ = nullptr;  // the connected body while the joint is in the world
  Vec3 anchor_{0.0f}, axis_{0, 1, 0}, connectedAnchor_{0.0f};
  bool useLimits_ = false;
  float min_ = 0, max_ = 0;
  bool dirty_ = true;
  std::unique_ptr<btTypedConstraint> constraint_;
};

struct RayHit {
  Collider* collider = nullptr;
  Body* body = nullptr;
  Vec3 point{0.0f};
  Vec3 normal{0.0f};
  float distance = 0.0f;
  int triangle = -1;
};

struct TriggerEvent {
  enum class Kind { Enter, Stay, Leave };
  Kind kind;
  Collider* trigger;  // a trigger collider
  Collider* other;    // the collider overlapping it (a trigger too, when two triggers meet)
};

class RailGuide;
struct RailGuideDesc;

class World {
 public:
  explicit World(const Settings& settings = {});
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  const Settings& settings() const { return settings_; }
  void setSolverIterations(int n);
  void setSubsteps(int n);
  void setGravity(const Vec3& g);

  Body* createBody(const BodyDesc& desc);
  void destroyBody(Body* b);
  // A collider with no body is static. Bad shapes are reported (naming `what`) and kept out.
  Collider* createCollider(const ColliderDesc& desc, Body* body = nullptr, const std::string& what = {});
  void destroyCollider(Collider* c);
  Joint* createHinge(Body* owner, const Vec3& anchor, const Vec3& axis, Body* connected = nullptr);
  Joint* createBall(Body* owner, const Vec3& anchor, Body* connected = nullptr);
  void destroyJoint(Joint* j);
  RailGuide* createRailGuide(Body* body, const RailGuideDesc& desc);
  void destroyRailGuide(RailGuide* g);

  // Layer collision matrix, symmetric.
  void setLayersCollide(int a, int b, bool collide);
  bool layersCollide(int a, int b) const;

  // One fixed step (split into the configured substeps), then trigger tracking.
  void step(float dt);
  // Brings pending additions, removals and moves into the world; steps and queries call it.
  void flush();

  bool raycast(const Vec3& origin, const Vec3& direction, float maxDistance, RayHit& hit,
               std::uint32_t layerMask = ~0u, bool hitTriggers = false);
  // Colliders whose shapes overlap the sphere (each once).
  // The same, against rail colliders (those carrying a centre line) only.
  bool raycastRails(const Vec3& origin, const Vec3& direction, float maxDistance, RayHit& hit);
  // Every rail collider the ray crosses, each once, nearest first.
  void raycastAllRails(const Vec3& origin, const Vec3& direction, float maxDistance, std::vector<Collider*>& out);
  std::vector<Collider*> overlapSphere(const Vec3& centre, float radius, std::uint32_t layerMask = ~0u,
                                       bool hitTriggers = false);
  // The enters, stays and leaves of the last step, in that order.
  const std::vector<TriggerEvent>& triggerEvents() const { return events_; }

  const std::vector<std::unique_ptr<RailGuide>>& railGuides() const { return guides_; }
  int stepCount() const { return stepCount_; }
  btDiscreteDynamicsWorld* native() const;

 private:
  friend class Body;
  friend class Collider;
  friend class Joint;
  friend class RailGuide;
  struct Impl;
  void rebuildBody(Body& b);
  void addColliderObject(Collider& c);
  void removeColliderObject(Collider& c);
  void rebuildJoint(Joint& j);
  void removeJoint(Joint& j);
  void unlink(Body* a, Body* b);
  void refreshLinks(const Body& b);
  void syncAttached();
  void trackTriggers();
  void preTick(float h);
  void postTick(float h);
  static void preTickThunk(btDynamicsWorld* w, float h);
  static void postTickThunk(btDynamicsWorld* w, float h);
  bool bodyLive(const Body* b) const;
  std::uint32_t filterMask(int layer) const;
  // Whether the bodies with these serials are joined: 1 yes, 0 no, -1 ask the bodies.
  int joinedBySerial(int a, int b) const;

  Settings settings_;
  std::unique_ptr<Impl> impl_;
  std::vector<std::unique_ptr<Body>> bodies_;
  std::vector<std::unique_ptr<Collider>> colliders_;
  std::vector<std::unique_ptr<Joint>> joints_;
  std::vector<std::unique_ptr<RailGuide>> guides_;
  std::vector<std::unique_ptr<Collider>> graveyard_, dying_;
  // The serials each body is joined to, by its own serial, a few inline (first -1: more than
  // fit), so the pair filter answers without reading the bodies, which a long train scatters.
  std::vector<std::array<int, 4>> joinedSerials_;
  int nextSerial_ = 0;
  std::uint32_t matrix_[kLayerCount];
  std::uint32_t nextId_ = 1;
  bool dirty_ = true;
  int stepCount_ = 0;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> overlaps_;  // (trigger id, other id), sorted
  std::vector<TriggerEvent> events_;
};

}  // namespace platform::physics
