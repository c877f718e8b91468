/*
 * Runs a rigid body world on Bullet: bodies, colliders, joints and rail guides are described
 * through plain objects, and their Bullet counterparts are built late. Creating or changing
 * something mostly sets dirty flags; flush, which step and the ray and sphere queries call first,
 * then rebuilds what changed. A step splits its time into substeps, applies the stored forces in
 * each, and afterwards compares touching trigger pairs with those of the step before to report
 * enters, stays and leaves. User indices and pointers on the Bullet objects lead back to the
 * owning Body or Collider, so the pair filter, the queries and the trigger tracking depend on them
 * being set before an object enters the world.
 */
#include "platform/physics/World.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>
#include <BulletCollision/CollisionDispatch/btInternalEdgeUtility.h>
#include <BulletCollision/CollisionShapes/btTriangleInfoMap.h>

#include "platform/core/Log.h"
#include "platform/physics/Rail.h"
#include "Native.h"

namespace platform::physics {

namespace {

// What a Bullet collision object stands for; kept in its user index.
enum ObjectKind : int { kBodyCompound = 1, kColliderObject = 2, kBodyFrame = 3, kProbe = 4 };

// A single NaN or infinite component makes the whole value fail. Setters and creation test with
// this before handing numbers to Bullet, where a NaN would spread through bounds and solver
// results.
bool finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool finite(const Quat& q) {
  return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

// Bodies without solid colliders (coupler bodies, kinematic frames) never pair with anything; their
// bounds are parked far away and never change, so the broadphase does not track them as they move.
struct ParkedShape : btEmptyShape {
  // The transform is ignored, so parked bodies report the same place wherever they are. Their
  // boxes therefore coincide, and it is the pair filter, which refuses kBodyFrame objects, that
  // keeps them from pairing with each other.
  void getAabb(const btTransform&, btVector3& aabbMin, btVector3& aabbMax) const override {
    aabbMin = btVector3(1e6f, 1e6f, 1e6f);
    aabbMax = aabbMin + btVector3(0.01f, 0.01f, 0.01f);
  }
};

// One static shape is shared by the bodies that have no compound. It belongs to no body, so it
// must never be deleted through a body's shape pointer.
btEmptyShape& emptyShape() {
  static ParkedShape shape;
  return shape;
}

// Running contacts on a mesh use the face normals, not the normals of the triangle edges they touch.
bool adjustInternalEdges(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int part0, int index0,
                         const btCollisionObjectWrapper* w1, int part1, int index1) {
  // The wrapper's own shape may be the single triangle under test, so the type is read from the
  // collision object, whose shape is the whole mesh.
  auto isMesh = [](const btCollisionObjectWrapper* w) {
    return w->getCollisionObject()->getCollisionShape()->getShapeType() == TRIANGLE_MESH_SHAPE_PROXYTYPE;
  };
  // Bullet expects the mesh side as the first wrapper, together with that side's part and triangle
  // index. When the mesh is the second object the two wrappers are therefore passed in swapped
  // order.
  if (isMesh(w1))
    btAdjustInternalEdgeContacts(cp, w1, w0, part1, index1);
  else if (isMesh(w0))
    btAdjustInternalEdgeContacts(cp, w0, w1, part0, index0);
  return false;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Native glue

Collider* colliderOf(const btCollisionObject* o, int childIndex) {
  // The user index says what the user pointer is: on a collider's own object it is the Collider
  // itself, on a body's compound it is the Body, and the collider has to be found through the
  // child shape's user pointer.
  if (!o) return nullptr;
  if (o->getUserIndex() == kColliderObject) return static_cast<Collider*>(o->getUserPointer());
  if (o->getUserIndex() == kBodyCompound) {
    auto* shape = o->getCollisionShape();
    if (shape->getShapeType() != COMPOUND_SHAPE_PROXYTYPE) return nullptr;
    auto* compound = static_cast<const btCompoundShape*>(shape);
    // Some results carry no usable child index, such as -1. With one child the answer is still
    // certain; with two or more it would be a guess, so the result is null and callers drop the
    // contact or hit.
    if (childIndex < 0 || childIndex >= compound->getNumChildShapes()) {
      return compound->getNumChildShapes() == 1
                 ? static_cast<Collider*>(compound->getChildShape(0)->getUserPointer())
                 : nullptr;
    }
    return static_cast<Collider*>(compound->getChildShape(childIndex)->getUserPointer());
  }
  return nullptr;
}

// The defaults describe an object that takes no part in pairs, which is what infoOf returns for
// body frames and probes.
struct ObjectInfo {
  bool pairs = false;    // takes part in broadphase pairs at all
  bool dynamic = false;  // a moving body's compound
  bool trigger = false;
  bool rail = false;
  int layer = 0;
  const Body* body = nullptr;
};

// The casts rely on the user index and user pointer agreeing, so both must be set before this is
// called. A rail is recognised by its centre line, not by its layer or shape.
static ObjectInfo infoOf(const btCollisionObject* o) {
  ObjectInfo i;
  switch (o->getUserIndex()) {
    case kBodyCompound: {
      auto* b = static_cast<const Body*>(o->getUserPointer());
      i.pairs = true;
      i.dynamic = true;
      i.layer = b->layer();
      i.body = b;
      break;
    }
    case kColliderObject: {
      auto* c = static_cast<const Collider*>(o->getUserPointer());
      i.pairs = true;
      i.trigger = c->trigger();
      i.layer = c->layer();
      i.body = c->body();
      i.rail = c->centreLine() != nullptr;
      break;
    }
    default:
      break;
  }
  return i;
}

// What the pair filter needs of an object, packed into the object's second and third user index
// when it enters the world: with thousands of bodies, the bodies and colliders behind the objects
// are mostly out of cache, and the broadphase asks about every overlap of every moved object.
enum FilterBits : int { kFilterPairs = 1, kFilterDynamic = 2, kFilterTrigger = 4 };
// The flags need the lowest three bits, and the layer starts at bit 8. A moving body on layer 3
// gives 1 + 2 + 3 * 256 = 771, and shifting right by 8 gives back 3.
constexpr int kFilterLayerShift = 8;

// This is a snapshot: a later change of layer or kind is not seen by the pair filter until the
// object is stored again. Hence addColliderObject and rebuildBody call it on entry, and the layer
// setters make the object enter anew.
void storeFilterInfo(btCollisionObject* o, int bodySerial) {
  const ObjectInfo i = infoOf(o);
  o->setUserIndex2((i.pairs ? kFilterPairs : 0) | (i.dynamic ? kFilterDynamic : 0) |
                   (i.trigger ? kFilterTrigger : 0) | (i.layer << kFilterLayerShift));
  // Zero stands for no body, so two fixed colliders are not taken for parts of the same body.
  o->setUserIndex3(i.body ? bodySerial : 0);
}

// Works only for compounds and collider objects, since anything that is not a compound is read as
// a Collider. The filter has ruled out the other kinds before it calls this.
const Body* bodyBehind(const btCollisionObject* o) {
  if (o->getUserIndex() == kBodyCompound) return static_cast<const Body*>(o->getUserPointer());
  return static_cast<const Collider*>(o->getUserPointer())->body();
}

struct World::Impl {
  struct Filter : btOverlapFilterCallback {
    World* world = nullptr;
    // The tests run on the packed integers first and reach for the bodies themselves only when the
    // joint table cannot answer. Refusing a pair here means no manifold is made for it, so there
    // is neither a contact nor a trigger report.
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
      auto* a = static_cast<btCollisionObject*>(p0->m_clientObject);
      auto* b = static_cast<btCollisionObject*>(p1->m_clientObject);
      auto pairs = [](const btCollisionObject* o) {
        return o->getUserIndex() == kBodyCompound || o->getUserIndex() == kColliderObject;
      };
      if (!pairs(a) || !pairs(b)) return false;
      const int fa = a->getUserIndex2(), fb = b->getUserIndex2();
      if (!(fa & kFilterPairs) || !(fb & kFilterPairs)) return false;
      // At least one side must be a moving compound or a trigger. A fixed wall and a kinematic
      // platform both carry only kFilterPairs, so 1 | 1 has neither bit and the pair is refused; a
      // trigger against that wall gives 5 | 1 and passes.
      if (!((fa | fb) & (kFilterDynamic | kFilterTrigger))) return false;
      const int ba = a->getUserIndex3(), bb = b->getUserIndex3();
      // Parts of one body never meet: its trigger colliders are objects of their own and would
      // otherwise report the compound they travel with.
      if (ba && ba == bb) return false;
      if (!world->layersCollide(fa >> kFilterLayerShift, fb >> kFilterLayerShift)) return false;
      // Jointed bodies do not collide, and their triggers do not report each other either.
      if (ba && bb) {
        // The table answers 1 for joined and 0 for not joined. It answers -1 when the body has
        // more links than a row holds, and only then is the body's full list searched.
        const int joined = world->joinedBySerial(ba, bb);
        if (joined > 0 || (joined < 0 && bodyBehind(a)->linkedTo(bodyBehind(b)))) return false;
      }
      return true;
    }
  };

  // Keeps the manifolds that touch a trigger, so trigger tracking reads those and not every
  // contact of every train (its cost follows the triggers' overlaps, not the number of bodies).
  struct Dispatcher : btCollisionDispatcher {
    using btCollisionDispatcher::btCollisionDispatcher;
    // These pointers are not owned. A manifold is added when Bullet makes it and taken out before
    // Bullet frees it, so the list holds no dead entries when trackTriggers reads it.
    std::vector<btPersistentManifold*> triggerManifolds;
    btPersistentManifold* getNewManifold(const btCollisionObject* b0, const btCollisionObject* b1) override {
      btPersistentManifold* m = btCollisionDispatcher::getNewManifold(b0, b1);
      if (!b0->hasContactResponse() || !b1->hasContactResponse()) triggerManifolds.push_back(m);
      return m;
    }
    void releaseManifold(btPersistentManifold* m) override {
      for (std::size_t i = 0; i < triggerManifolds.size(); ++i)
        if (triggerManifolds[i] == m) {
          // The last entry fills the gap, which changes the order of the list. That is harmless
          // because trackTriggers sorts what it collects.
          triggerManifolds[i] = triggerManifolds.back();
          triggerManifolds.pop_back();
          break;
        }
      btCollisionDispatcher::releaseManifold(m);
    }
  };

  // The declaration order is needed: the dispatcher is built from the configuration, and the
  // dynamics world from all the members above it. Destruction runs backwards, so the dynamics
  // world goes before the parts it points to.
  btDefaultCollisionConfiguration config;
  Dispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld dynamics{&dispatcher, &broadphase, &solver, &config};
  Filter filter;

  // Reused by every step's trigger tracking, so a steady scene allocates nothing there.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> now, ids;
  std::vector<std::pair<Collider*, Collider*>> nowPtr, ptrs;
  std::vector<std::size_t> order;
  std::vector<TriggerEvent> stays, leaves;
};

btDiscreteDynamicsWorld* World::native() const { return &impl_->dynamics; }

// ---------------------------------------------------------------------------------------------
// World

World::World(const Settings& settings) : settings_(settings), impl_(std::make_unique<Impl>()) {
  // All bits set means that each layer collides with all layers until setLayersCollide clears a
  // pair.
  for (auto& m : matrix_) m = ~0u;
  impl_->filter.world = this;
  impl_->broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&impl_->filter);
  // With the relative flag off, the breaking threshold is one absolute distance for all shapes and
  // does not shrink or grow with their size.
  impl_->dispatcher.setDispatcherFlags(impl_->dispatcher.getDispatcherFlags() &
                                       ~btCollisionDispatcher::CD_USE_RELATIVE_CONTACT_BREAKING_THRESHOLD);
  // The threshold and the contact callback are globals of Bullet, so the World constructed last
  // sets them for the whole process. The callback runs only for objects that carry
  // CF_CUSTOM_MATERIAL_CALLBACK, which addColliderObject sets on meshes with edge information.
  gContactBreakingThreshold = settings_.contactBreakingThreshold;
  gContactAddedCallback = adjustInternalEdges;
  auto& dyn = impl_->dynamics;
  dyn.setGravity(toBt(settings_.gravity));
  dyn.getSolverInfo().m_numIterations = settings_.solverIterations;
  // The last argument picks the moment: true runs before a tick, false after it. Both are static
  // functions that find this World again through the world user info.
  dyn.setInternalTickCallback(&World::preTickThunk, this, true);
  dyn.setInternalTickCallback(&World::postTickThunk, this, false);
  dyn.setWorldUserInfo(this);
  // Bullet then refreshes the bounds of active objects only. Code here that moves an object by
  // hand must call updateSingleAabb, or the broadphase goes on using the old place.
  dyn.setForceUpdateAllAabbs(false);
}

// Constraints leave first because removing one touches both of its rigid bodies. Collider objects
// and bodies follow, and the btRigidBody objects are deleted last, by hand, because Body holds
// them as plain pointers.
World::~World() {
  auto& dyn = impl_->dynamics;
  for (auto& g : guides_)
    if (g->inWorld_) dyn.removeConstraint(g->constraint_.get());
  for (auto& j : joints_)
    if (j->constraint_) dyn.removeConstraint(j->constraint_.get());
  for (auto& c : colliders_)
    if (c->inWorld_) dyn.removeCollisionObject(c->object_.get());
  for (auto& b : bodies_)
    if (b->inWorld_) dyn.removeRigidBody(b->rb_);
  for (auto& b : bodies_) delete b->rb_;
}

void World::setSolverIterations(int n) {
  settings_.solverIterations = std::max(1, n);
  impl_->dynamics.getSolverInfo().m_numIterations = settings_.solverIterations;
}

// Drag is turned into Bullet damping for a given substep length, so a new substep count needs the
// damping worked out again.
void World::setSubsteps(int n) {
  settings_.substeps = std::max(1, n);
  for (auto& b : bodies_) b->applyDamping();
}

void World::setGravity(const Vec3& g) {
  settings_.gravity = g;
  impl_->dynamics.setGravity(toBt(g));
  // Bullet passes a new world gravity on only to bodies that are awake and follow it. This loop
  // also reaches sleeping bodies, and keeps those without gravity at zero.
  for (auto& b : bodies_)
    if (b->rb_) b->rb_->setGravity(b->useGravity_ ? toBt(g) : btVector3(0, 0, 0));
}

void World::setLayersCollide(int a, int b, bool collide) {
  if (a < 0 || b < 0 || a >= kLayerCount || b >= kLayerCount) return;
  // Both directions are written, so a lookup needs one row only. Parting layers 2 and 5 clears bit
  // 5 in row 2 and bit 2 in row 5.
  auto set = [&](int x, int y) {
    if (collide)
      matrix_[x] |= 1u << y;
    else
      matrix_[x] &= ~(1u << y);
  };
  set(a, b);
  set(b, a);
  // Existing pairs were filtered with the old matrix.
  for (auto& body : bodies_) body->markDirty();
  for (auto& c : colliders_)
    if (!c->body_) c->markDirty();
}

bool World::layersCollide(int a, int b) const {
  if (a < 0 || b < 0 || a >= kLayerCount || b >= kLayerCount) return false;
  return (matrix_[a] >> b) & 1u;
}

// An out-of-range layer is clamped here, while layersCollide answers false for it: layer -1 reads
// row 0.
std::uint32_t World::filterMask(int layer) const { return matrix_[std::clamp(layer, 0, kLayerCount - 1)]; }

bool World::bodyLive(const Body* b) const { return b && b->inWorld_; }

// Makes the Bullet body with placeholder shape and inertia but does not add it to the dynamics
// world. That is left to flush, so colliders, joints and settings that follow cost one build
// together. The returned pointer stays valid until destroyBody, as the list moves only the owning
// pointers.
Body* World::createBody(const BodyDesc& d) {
  auto b = std::unique_ptr<Body>(new Body());
  b->world_ = this;
  // Serials count up and are not used again, so an old serial cannot come to mean a newer body.
  // The joint table is indexed by serial and must be one longer than the highest one; the new row
  // starts as zeros, meaning no links.
  b->serial_ = ++nextSerial_;
  joinedSerials_.resize(std::size_t(nextSerial_) + 1);
  // A mass of zero, below zero, NaN or infinity becomes 1. Zero in particular would make the body
  // immovable in Bullet.
  b->mass_ = d.mass > 0 && std::isfinite(d.mass) ? d.mass : 1.0f;
  b->kinematic_ = d.kinematic;
  b->useGravity_ = d.useGravity;
  b->layer_ = std::clamp(d.layer, 0, kLayerCount - 1);
  b->inertiaOverride_ = d.inertia;
  WorldPose pose = d.pose;
  if (!finite(pose.position) || !finite(pose.rotation)) {
    log::warning("physics: body created with a non-finite pose; placed at the origin");
    pose = WorldPose{};
  }
  btRigidBody::btRigidBodyConstructionInfo info(b->mass_, nullptr, &emptyShape(), btVector3(1, 1, 1));
  b->rb_ = new btRigidBody(info);
  b->rb_->setWorldTransform(toBt(pose));
  // Bullet derives a kinematic body's speed from the step between its interpolation transform and
  // its world transform. Setting both to the same pose keeps a new body from starting with a false
  // jump.
  b->rb_->setInterpolationWorldTransform(toBt(pose));
  b->kinematicFrom_ = b->kinematicTo_ = pose;
  b->rb_->setUserPointer(b.get());
  b->rb_->setUserIndex(kBodyFrame);
  b->rb_->setRestitution(0);
  b->rb_->setFriction(0.6f);
  // A body sleeps only when it has all but stopped; a wagon creeping off on a grade keeps going.
  b->rb_->setSleepingThresholds(0.02f, 0.02f);
  Body* raw = b.get();
  bodies_.push_back(std::move(b));
  dirty_ = true;
  return raw;
}

void World::destroyBody(Body* b) {
  if (!b) return;
  // Joints and guides are gathered first and destroyed afterwards, because destroying one erases
  // it from the list being walked.
  std::vector<Joint*> owned;
  for (auto& j : joints_) {
    // A joint owned by this body dies with it. One that merely connects to it lives on with no
    // connected body, and the next flush ties it to the world at the place where its anchor then
    // is.
    if (j->owner_ == b) owned.push_back(j.get());
    else if (j->connected_ == b) {
      removeJoint(*j);  // unlinks while b still exists
      j->setConnected(nullptr);
    }
  }
  for (Joint* j : owned) destroyJoint(j);
  std::vector<RailGuide*> guides;
  for (auto& g : guides_)
    if (g->body_ == b) guides.push_back(g.get());
  for (RailGuide* g : guides) destroyRailGuide(g);
  // The loop runs over a copy, since destroyCollider erases each collider from the body's own
  // list.
  for (Collider* c : std::vector<Collider*>(b->colliders_)) destroyCollider(c);
  auto it = std::find_if(bodies_.begin(), bodies_.end(), [&](auto& p) { return p.get() == b; });
  if (it == bodies_.end()) return;
  if (b->inWorld_) impl_->dynamics.removeRigidBody(b->rb_);
  delete b->rb_;
  bodies_.erase(it);
}

// HeightFieldShape.cpp
std::unique_ptr<btCollisionShape> makeHeightFieldShape(const HeightFieldData* data, const std::string& name);

// Returns null, with a warning, when the description cannot make a usable shape; the collider then
// exists but stays out of the world. The two last outputs are filled only for a triangle mesh, and
// the returned shape keeps pointers into them, so the caller must store them for as long as the
// shape lives.
static std::unique_ptr<btCollisionShape> makeShape(const ShapeDesc& s, bool movingBody, const std::string& what,
                                                   Collider& owner,
                                                   std::unique_ptr<btTriangleIndexVertexArray>& meshArray,
                                                   std::unique_ptr<btTriangleInfoMap>& edgeInfo) {
  auto name = what.empty() ? std::string("collider") : what;
  switch (s.type) {
    case ShapeType::Box: {
      const Vec3& h = s.halfExtents;
      if (!finite(h) || h.x <= 0 || h.y <= 0 || h.z <= 0) {
        log::warning("physics: degenerate box collider on " + name + "; it is disabled");
        return nullptr;
      }
      return std::make_unique<btBoxShape>(toBt(h));
    }
    case ShapeType::Sphere:
      if (!std::isfinite(s.radius) || s.radius <= 0) {
        log::warning("physics: sphere collider with no radius on " + name + "; it is disabled");
        return nullptr;
      }
      return std::make_unique<btSphereShape>(s.radius);
    case ShapeType::Capsule: {
      if (!std::isfinite(s.radius) || !std::isfinite(s.height) || s.radius <= 0) {
        log::warning("physics: degenerate capsule collider on " + name + "; it is disabled");
        return nullptr;
      }
      // The height given is the full length from tip to tip, while Bullet wants only the straight
      // part. Height 2 with radius 0.5 gives 1; height 0.8 with the same radius would give -0.2,
      // so it becomes 0 and the capsule is a sphere.
      float cyl = std::max(0.0f, s.height - 2 * s.radius);
      if (s.axis == 0) return std::make_unique<btCapsuleShapeX>(s.radius, cyl);
      if (s.axis == 2) return std::make_unique<btCapsuleShapeZ>(s.radius, cyl);
      // An axis other than 0 or 2 ends up here as an upright capsule along y.
      return std::make_unique<btCapsuleShape>(s.radius, cyl);
    }
    case ShapeType::HeightField:
      return makeHeightFieldShape(s.heightField.get(), name);
    case ShapeType::Mesh: {
      if (!s.mesh || s.mesh->triangleCount() == 0) {
        log::warning("physics: mesh collider with no triangles on " + name + "; it is disabled");
        return nullptr;
      }
      const MeshData& m = *s.mesh;
      for (auto& v : m.vertices)
        if (!finite(v)) {
          log::warning("physics: mesh collider with non-finite vertices on " + name + "; it is disabled");
          return nullptr;
        }
      // Bullet follows the indices without checking them, so one past the end would read foreign
      // memory while the tree is built or searched.
      for (auto i : m.indices)
        if (i >= m.vertices.size()) {
          log::warning("physics: mesh collider with out-of-range indices on " + name + "; it is disabled");
          return nullptr;
        }
      if (movingBody) {
        // A moving body collides with the hull of its mesh.
        auto hull = std::make_unique<btConvexHullShape>();
        // The false puts off the bounds until all points are in; working them out for each point
        // would go over the whole hull again and again.
        for (auto& v : m.vertices) hull->addPoint(toBt(v), false);
        hull->recalcLocalAabb();
        return hull;
      }
      // Bullet keeps these pointers and copies nothing, so the vertex and index arrays must
      // neither move nor change while the shape exists. The strides say that indices lie in packed
      // groups of three and vertices one Vec3 apart.
      btIndexedMesh im;
      im.m_numTriangles = static_cast<int>(m.triangleCount());
      im.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(m.indices.data());
      im.m_triangleIndexStride = 3 * sizeof(std::uint32_t);
      im.m_numVertices = static_cast<int>(m.vertices.size());
      im.m_vertexBase = reinterpret_cast<const unsigned char*>(m.vertices.data());
      im.m_vertexStride = sizeof(Vec3);
      im.m_indexType = PHY_INTEGER;
      im.m_vertexType = PHY_FLOAT;
      meshArray = std::make_unique<btTriangleIndexVertexArray>();
      meshArray->addIndexedMesh(im, PHY_INTEGER);
      auto bvh = std::make_unique<btBvhTriangleMeshShape>(meshArray.get(), true, true);
      bvh->setMargin(0);
      // Stores the angles between neighbouring triangles. Without them adjustInternalEdges could
      // not tell a seam inside a flat surface from a real edge, and a wheel or box sliding over it
      // would catch.
      edgeInfo = std::make_unique<btTriangleInfoMap>();
      btGenerateInternalEdgeInfo(bvh.get(), edgeInfo.get());
      (void)owner;
      return bvh;
    }
  }
  return nullptr;
}

// Always returns a collider, also when its pose or shape is unusable; valid_ is then false and
// addColliderObject and rebuildBody pass it over. The caller can thus keep and destroy it like any
// other.
Collider* World::createCollider(const ColliderDesc& d, Body* body, const std::string& what) {
  auto c = std::unique_ptr<Collider>(new Collider());
  c->world_ = this;
  c->id_ = nextId_++;
  c->body_ = body;
  c->shape_ = d.shape;
  c->pose_ = d.pose;
  c->material_ = d.material;
  c->layer_ = std::clamp(d.layer, 0, kLayerCount - 1);
  c->trigger_ = d.trigger;
  if (!finite(c->pose_.position) || !finite(c->pose_.rotation)) {
    log::warning("physics: collider " + (what.empty() ? std::string("?") : what) +
                 " has a non-finite pose; it is disabled");
    c->valid_ = false;
  }
  if (c->valid_) {
    // Only a solid collider on a dynamic body moves through the solver and needs the convex form
    // of a mesh. Triggers and colliders of kinematic bodies keep the exact triangles.
    bool moving = body && !body->kinematic_ && !d.trigger;
    c->btShape_ = makeShape(d.shape, moving, what, *c, c->meshArray_, c->edgeInfo_);
    c->valid_ = c->btShape_ != nullptr;
    // The compound knows only child shapes, so this pointer is the one way for colliderOf to get
    // from a contact or ray hit back to the collider.
    if (c->btShape_) c->btShape_->setUserPointer(c.get());
  }
  Collider* raw = c.get();
  colliders_.push_back(std::move(c));
  if (body) {
    body->colliders_.push_back(raw);
    body->markDirty();
  }
  raw->markDirty();
  return raw;
}

void World::destroyCollider(Collider* c) {
  if (!c || c->destroyed_) return;
  // Guides remember the rail they ran on last, and that pointer must not outlast the collider.
  for (auto& g : guides_)
    if (g->lastRail_ == c) g->lastRail_ = nullptr;
  removeColliderObject(*c);
  if (c->body_) {
    auto& v = c->body_->colliders_;
    v.erase(std::remove(v.begin(), v.end(), c), v.end());
    c->body_->markDirty();
  }
  c->destroyed_ = true;
  // If the collider was a solid part, the body's compound still points to its shape until flush
  // rebuilds it. Moving the collider to the graveyard instead of freeing it keeps that shape alive
  // in the meantime.
  auto it = std::find_if(colliders_.begin(), colliders_.end(), [&](auto& p) { return p.get() == c; });
  if (it != colliders_.end()) {
    // Kept until the leaves it causes have been reported.
    graveyard_.push_back(std::move(*it));
    colliders_.erase(it);
  }
}

// Only records the joint; flush builds the constraint once the bodies are in the world. The anchor
// and axis are in the owner's space, and a null connected body means the joint holds to the world.
// Without an owner the result is null.
Joint* World::createHinge(Body* owner, const Vec3& anchor, const Vec3& axis, Body* connected) {
  if (!owner) return nullptr;
  auto j = std::unique_ptr<Joint>(new Joint());
  j->world_ = this;
  j->kind_ = Joint::Kind::Hinge;
  j->owner_ = owner;
  j->connected_ = connected;
  j->anchor_ = anchor;
  j->axis_ = axis;
  Joint* raw = j.get();
  joints_.push_back(std::move(j));
  dirty_ = true;
  return raw;
}

Joint* World::createBall(Body* owner, const Vec3& anchor, Body* connected) {
  Joint* j = createHinge(owner, anchor, Vec3{0, 1, 0}, connected);
  // Changing the kind here is early enough, since no constraint is built before the next flush. A
  // ball joint uses only the anchor, so the placeholder axis has no effect.
  if (j) j->kind_ = Joint::Kind::Ball;
  return j;
}

void World::destroyJoint(Joint* j) {
  if (!j) return;
  // The constraint must leave the dynamics world before the joint that owns it is freed.
  removeJoint(*j);
  for (auto& p : joints_)
    if (p.get() == j) p.reset();
  joints_.erase(std::remove(joints_.begin(), joints_.end(), nullptr), joints_.end());
}

// One entry is dropped on each side per call. Two bodies held by two joints have two entries, so
// they stay linked, and still do not collide, after one joint is gone.
void World::unlink(Body* a, Body* b) {
  if (!a || !b) return;
  auto drop = [](std::vector<Body*>& v, Body* x) {
    auto it = std::find(v.begin(), v.end(), x);
    if (it != v.end()) v.erase(it);
  };
  drop(a->linked_, b);
  drop(b->linked_, a);
  refreshLinks(*a);
  refreshLinks(*b);
}

// Copies the body's links into its table row as serials, with zeros in the unused places. A body
// joined to serials 7 and 9 has a row starting 7, 9, 0. With more links than places, -1 in front
// sends the filter to the full list. It must follow each change of linked_.
void World::refreshLinks(const Body& b) {
  auto& e = joinedSerials_[std::size_t(b.serial_)];
  e.fill(0);
  if (b.linked_.size() > e.size()) {
    e[0] = -1;
    return;
  }
  for (std::size_t i = 0; i < b.linked_.size(); ++i) e[i] = b.linked_[i]->serial_;
}

// The second serial must not be zero, because the unused places of a row are zero and would match.
// The filter asks only when both sides have a body.
int World::joinedBySerial(int a, int b) const {
  const auto& e = joinedSerials_[std::size_t(a)];
  if (e[0] < 0) return -1;
  for (int x : e)
    if (x == b) return 1;
  return 0;
}

void World::removeJoint(Joint& j) {
  if (j.constraint_) {
    impl_->dynamics.removeConstraint(j.constraint_.get());
    j.constraint_.reset();
    // The link is undone with the body the constraint was built for. By now connected_ may already
    // name another, as setConnected changes it at once and leaves the constraint for later.
    unlink(j.owner_, j.linkedTo_);
    j.linkedTo_ = nullptr;
  }
}

bool Body::linkedTo(const Body* other) const {
  return std::find(linked_.begin(), linked_.end(), other) != linked_.end();
}

// ---------------------------------------------------------------------------------------------
// Bringing changes into the world

void World::removeColliderObject(Collider& c) {
  if (c.inWorld_) {
    auto* obj = c.object_.get();
    // Colliders of kinematic bodies are rigid bodies in Bullet, the others plain collision
    // objects, and each kind has its own removal call. The object itself is kept, so the collider
    // can enter again without a new one.
    if (auto* rb = btRigidBody::upcast(obj))
      impl_->dynamics.removeRigidBody(rb);
    else
      impl_->dynamics.removeCollisionObject(obj);
    c.inWorld_ = false;
  }
}

// Gives a collider an object of its own when it is fixed, a trigger, or on a kinematic body; a
// solid part of a dynamic body is left to the compound. It removes the object first, so calling it
// again is how changed settings reach Bullet.
void World::addColliderObject(Collider& c) {
  removeColliderObject(c);
  Body* b = c.body_;
  if (!c.valid_ || !c.active_ || c.destroyed_) return;
  // With an absent body the collider stays out too. rebuildBody calls this for its colliders again
  // once the body is in.
  if (b && (!b->active_ || !b->inWorld_)) return;
  bool separate = !b || b->kinematic_ || c.trigger_;
  if (!separate) return;  // part of the body's compound
  btTransform t = toBt(c.worldPose());
  if (!c.object_) {
    // Bullet works out the speed of kinematic objects only for rigid bodies, and contacts need
    // that speed to carry or push things. Mass 0 keeps the solver from moving it.
    if (b && b->kinematic_ && !c.trigger_) {
      btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, c.btShape_.get());
      c.object_ = std::make_unique<btRigidBody>(info);
    } else {
      c.object_ = std::make_unique<btCollisionObject>();
    }
    c.object_->setCollisionShape(c.btShape_.get());
    c.object_->setUserPointer(&c);
    c.object_->setUserIndex(kColliderObject);
  }
  auto* obj = c.object_.get();
  // The object is reused from one entry to the next, so flags of the earlier state are cleared
  // before the present ones are set.
  int flags = obj->getCollisionFlags() & ~(btCollisionObject::CF_NO_CONTACT_RESPONSE |
                                           btCollisionObject::CF_KINEMATIC_OBJECT |
                                           btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
  if (c.trigger_) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  if (b && b->kinematic_ && !c.trigger_) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
  if (c.edgeInfo_) {
    flags |= btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
    static_cast<btBvhTriangleMeshShape*>(c.btShape_.get())->setTriangleInfoMap(c.edgeInfo_.get());
  }
  obj->setCollisionFlags(flags);
  // This has to come before the object is added, since adding it can already make the broadphase
  // ask the filter about overlaps.
  storeFilterInfo(obj, b ? b->serial_ : 0);
  obj->setWorldTransform(t);
  obj->setInterpolationWorldTransform(t);
  obj->setFriction(c.material_.friction);
  obj->setRestitution(c.material_.bounciness);
  // Rails solve only penetrating contacts: a near miss on a piece end or a seam never kicks a bogie.
  obj->setContactProcessingThreshold(c.centreLine_ ? 0.0f : BT_LARGE_FLOAT);
  if (auto* rb = btRigidBody::upcast(obj)) {
    rb->setActivationState(DISABLE_DEACTIVATION);
    // Group 1 with an open mask lets Bullet's own grouping pass everything, so the layer matrix in
    // the filter decides.
    impl_->dynamics.addRigidBody(rb, 1, -1);
  } else {
    // Moving triggers stay active so their bounds follow; still ones sleep with the statics.
    obj->setActivationState(b ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
    impl_->dynamics.addCollisionObject(obj, 1, -1);
  }
  c.inWorld_ = true;
}

void World::rebuildBody(Body& b) {
  auto& dyn = impl_->dynamics;
  // Joints and guides on this body leave with it and come back after.
  for (auto& j : joints_)
    if (j->owner_ == &b || j->connected_ == &b) {
      // Bullet constraints refer to the rigid body, so they leave before it does. The dirty mark
      // makes the joint pass in flush build them again, with the connected side measured from the
      // poses at that time.
      removeJoint(*j);
      j->dirty_ = true;
    }
  for (auto& g : guides_)
    if (g->body_ == &b && g->inWorld_) {
      dyn.removeConstraint(g->constraint_.get());
      g->inWorld_ = false;
    }
  for (Collider* c : b.colliders_) removeColliderObject(*c);
  if (b.inWorld_) {
    dyn.removeRigidBody(b.rb_);
    b.inWorld_ = false;
  }
  b.dirty_ = false;
  if (!b.active_) return;

  btRigidBody* rb = b.rb_;
  std::vector<Collider*> solids;
  if (!b.kinematic_)
    for (Collider* c : b.colliders_)
      if (c->valid_ && c->active_ && !c->trigger_ && !c->destroyed_) solids.push_back(c);
  // The compound only points to the child shapes, which belong to the colliders, so freeing it
  // leaves them intact. The rigid body is already out of the world here and gets its next shape
  // just below.
  b.compound_.reset();
  for (Collider* c : b.colliders_) c->inCompound_ = false;
  if (!solids.empty()) {
    // The argument asks for a bounds tree over the children, which pays only when there are more
    // than four to search.
    b.compound_ = std::make_unique<btCompoundShape>(solids.size() > 4);
    for (Collider* c : solids) {
      b.compound_->addChildShape(toBt(c->pose_), c->btShape_.get());
      c->inCompound_ = true;
    }
    rb->setCollisionShape(b.compound_.get());
    // The kind must be set before storeFilterInfo, which reads it to find out what the object is.
    rb->setUserIndex(kBodyCompound);
    storeFilterInfo(rb, b.serial_);
    // Bullet keeps one friction and one restitution per object, so the first solid collider's
    // material counts for the whole body.
    rb->setFriction(solids.front()->material_.friction);
    rb->setRestitution(solids.front()->material_.bounciness);
  } else {
    rb->setCollisionShape(&emptyShape());
    rb->setUserIndex(kBodyFrame);
    storeFilterInfo(rb, b.serial_);
  }
  int flags = rb->getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
  if (b.kinematic_) {
    flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    rb->setMassProps(0, btVector3(0, 0, 0));
    rb->setActivationState(DISABLE_DEACTIVATION);
  } else {
    // Given inertia wins, then that of the compound. With neither, the body is treated as a solid
    // cube of side 1, whose inertia is a sixth of its mass: 12 gives 2 about each axis.
    btVector3 inertia(1, 1, 1);
    if (b.inertiaOverride_ != Vec3(0.0f))
      inertia = toBt(b.inertiaOverride_);
    else if (b.compound_)
      b.compound_->calculateLocalInertia(b.mass_, inertia);
    else
      inertia = btVector3(1, 1, 1) * (b.mass_ / 6.0f);
    rb->setMassProps(b.mass_, inertia);
    // Bullet's ordinary setter does not leave DISABLE_DEACTIVATION, so a body that was kinematic
    // would never sleep again without the forced change.
    if (rb->getActivationState() == DISABLE_DEACTIVATION) rb->forceActivationState(ACTIVE_TAG);
  }
  rb->setCollisionFlags(flags);
  rb->updateInertiaTensor();
  int rbFlags = rb->getFlags() & ~BT_DISABLE_WORLD_GRAVITY;
  if (!b.useGravity_) rbFlags |= BT_DISABLE_WORLD_GRAVITY;
  rb->setFlags(rbFlags);
  dyn.addRigidBody(rb, b.compound_ ? 1 : 0, b.compound_ ? -1 : 0);
  // Adding a rigid body gives it the gravity of the world, so the body's own choice is written
  // after that.
  rb->setGravity(b.useGravity_ && !b.kinematic_ ? toBt(settings_.gravity) : btVector3(0, 0, 0));
  // Must be set before the loop over the colliders below, because addColliderObject turns away
  // colliders whose body is not in the world.
  b.inWorld_ = true;
  b.applyFactors();
  b.applyDamping();
  for (Collider* c : b.colliders_) addColliderObject(*c);
}

static btTransform hingeFrame(const Vec3& anchor, const Vec3& axisIn) {
  // An axis too short to normalise is replaced by y. The reference direction must not lie along
  // the axis, or the cross product vanishes: for the axis (0, 1, 0) it is x, which gives x = (0,
  // 0, 1) and y = (1, 0, 0).
  Vec3 axis = glm::length(axisIn) > 1e-6f ? glm::normalize(axisIn) : Vec3(0, 1, 0);
  Vec3 ref = std::abs(axis.y) < 0.9f ? Vec3(0, 1, 0) : Vec3(1, 0, 0);
  Vec3 x = glm::normalize(glm::cross(ref, axis));
  Vec3 y = glm::cross(axis, x);
  // The matrix is filled row by row, so x, y and the axis become its columns. The axis has to be
  // the third one, because Bullet's hinge turns about the z axis of its frame.
  btMatrix3x3 basis(x.x, y.x, axis.x, x.y, y.y, axis.y, x.z, y.z, axis.z);
  return btTransform(basis, toBt(anchor));
}

void World::rebuildJoint(Joint& j) {
  removeJoint(j);
  j.dirty_ = false;
  Body* a = j.owner_;
  Body* b = j.connected_;
  // With a body absent the joint simply has no constraint. Although its dirty mark is gone, flush
  // tries again as soon as both bodies are live, because it also looks for joints without one.
  if (!bodyLive(a) || (b && !bodyLive(b))) return;
  btRigidBody& rbA = *a->rb_;
  btRigidBody& rbB = b ? *b->rb_ : btTypedConstraint::getFixedBody();
  btTransform frameA = hingeFrame(j.anchor_, j.axis_);
  btTransform worldB = b ? rbB.getWorldTransform() : btTransform::getIdentity();
  // The connected side is placed where the anchor is now, so connecting never moves a body.
  btTransform frameB = worldB.inverse() * rbA.getWorldTransform() * frameA;
  // This is in the connected body's space, or in world space when there is no such body, because
  // worldB is then the identity.
  j.connectedAnchor_ = fromBt(frameB.getOrigin());
  if (j.kind_ == Joint::Kind::Hinge) {
    auto h = std::make_unique<btHingeConstraint>(rbA, rbB, frameA, frameB);
    if (j.useLimits_)
      h->setLimit(j.min_ * SIMD_RADS_PER_DEG, j.max_ * SIMD_RADS_PER_DEG);
    j.constraint_ = std::move(h);
  } else {
    j.constraint_ = std::make_unique<btPoint2PointConstraint>(rbA, rbB, frameA.getOrigin(), frameB.getOrigin());
  }
  impl_->dynamics.addConstraint(j.constraint_.get(), true);
  if (b) {
    j.linkedTo_ = b;
    // Each joint adds its own entry, even if the two bodies are linked already; unlink takes away
    // one at a time.
    a->linked_.push_back(b);
    b->linked_.push_back(a);
    refreshLinks(*a);
    refreshLinks(*b);
    // Pairs between the two made before the link are dropped; the filter refuses them from now on.
    auto proxies = [](Body* x) {
      // A body can have several broadphase entries: its own and one for each collider that is a
      // separate object. Pairs between all of them have to go.
      std::vector<btBroadphaseProxy*> v;
      if (x->rb_->getBroadphaseHandle()) v.push_back(x->rb_->getBroadphaseHandle());
      for (Collider* c : x->colliders_)
        if (c->inWorld_ && c->object_->getBroadphaseHandle()) v.push_back(c->object_->getBroadphaseHandle());
      return v;
    };
    auto* cache = impl_->broadphase.getOverlappingPairCache();
    for (auto* p : proxies(a))
      for (auto* q : proxies(b)) cache->removeOverlappingPair(p, q, &impl_->dispatcher);
  }
}

// The order of the passes matters. Bodies enter first, because colliders need their body in the
// world and joints need both. Rebuilding a body also takes its joints and guides out, and the
// later passes bring them back in the same call.
void World::flush() {
  if (!dirty_) return;
  dirty_ = false;
  for (auto& b : bodies_)
    if (b->dirty_) rebuildBody(*b);
  // A collider that may not enter, such as an inactive or invalid one, is offered again on each
  // flush that does work and is turned away each time.
  for (auto& c : colliders_)
    if (!c->inWorld_ && !c->inCompound_) addColliderObject(*c);
  for (auto& j : joints_)
    if (j->dirty_ || (!j->constraint_ && bodyLive(j->owner_) && (!j->connected_ || bodyLive(j->connected_))))
      rebuildJoint(*j);
  for (auto& g : guides_) {
    // Only entering is handled here. A guide whose body was deactivated or became kinematic has
    // already been taken out when that body was rebuilt.
    bool want = bodyLive(g->body_) && !g->body_->kinematic_;
    if (want && !g->inWorld_) {
      impl_->dynamics.addConstraint(g->constraint_.get(), false);
      g->inWorld_ = true;
    }
  }
}

// Triggers and kinematic colliders follow their bodies.
void World::syncAttached() {
  auto& dyn = impl_->dynamics;
  for (auto& c : colliders_) {
    // Solid parts of a compound are not in the world by themselves and move with the rigid body;
    // fixed colliders have no body to follow.
    if (!c->inWorld_ || !c->body_) continue;
    c->object_->setWorldTransform(c->body_->rb_->getWorldTransform() * toBt(c->pose_));
    dyn.updateSingleAabb(c->object_.get());
  }
}

// ---------------------------------------------------------------------------------------------
// Stepping

void World::preTickThunk(btDynamicsWorld* w, float h) { static_cast<World*>(w->getWorldUserInfo())->preTick(h); }
void World::postTickThunk(btDynamicsWorld* w, float h) { static_cast<World*>(w->getWorldUserInfo())->postTick(h); }

void World::preTick(float h) {
  // Runs at the start of each substep, before the solver, so guides prepare from the poses of that
  // moment and not from those at the start of the step.
  for (auto& g : guides_)
    if (g->inWorld_) g->prepare(h);
}

void World::postTick(float) {
  for (auto& b : bodies_) {
    if (!b->inWorld_ || b->kinematic_) continue;
    btVector3 w = b->rb_->getAngularVelocity();
    float len = w.length();
    // Scaling keeps the direction of spin. With a limit of 7, (0, 6, 8) has length 10 and becomes
    // (0, 4.2, 5.6). A limit of 0 stops the spin altogether.
    if (len > b->maxAngularVelocity_ && len > 0) b->rb_->setAngularVelocity(w * (b->maxAngularVelocity_ / len));
  }
}

// Advances the world by dt in equal substeps. Changes are flushed first, the substeps run, trigger
// events are gathered, and colliders destroyed earlier move one stage nearer to being freed. A dt
// that is zero, negative, NaN or infinite leaves everything as it was, including the last events.
void World::step(float dt) {
  if (!(dt > 0) || !std::isfinite(dt)) return;
  // Both lists are from the step before. Collider pointers in its events may point into dying_, so
  // events are good only until the next step.
  dying_.clear();
  events_.clear();
  flush();
  auto& dyn = impl_->dynamics;
  int n = std::max(1, settings_.substeps);
  float h = dt / n;
  for (auto& b : bodies_)
    if (b->inWorld_) b->applyDamping();
  for (int i = 0; i < n; ++i) {
    for (auto& b : bodies_) {
      if (!b->inWorld_ || b->kinematic_) continue;
      // Bullet clears applied forces after each stepSimulation call, so the stored force is given
      // again in each substep and acts for the whole dt.
      if (b->force_ != Vec3(0.0f)) b->rb_->applyCentralForce(toBt(b->force_));
      if (b->torque_ != Vec3(0.0f)) b->rb_->applyTorque(toBt(b->torque_));
    }
    // Zero allowed substeps makes Bullet take exactly one step of length h, without its own clock
    // or interpolation.
    dyn.stepSimulation(h, 0, h);
    if (i + 1 < n) syncAttached();
  }
  for (auto& b : bodies_) {
    // Forces last for one step and must be added again by the caller to go on acting.
    b->force_ = b->torque_ = Vec3(0.0f);
    b->velocityWritten_ = b->writtenZero_ = false;
  }
  ++stepCount_;
  trackTriggers();
  syncAttached();
  // Colliders destroyed before this step stay readable until the next one, for their leaves.
  for (auto& c : graveyard_) dying_.push_back(std::move(c));
  graveyard_.clear();
}

// Collects the pairs touching now, brings them into a fixed order without repeats, and walks them
// side by side with the pairs of the step before. It must run after the substeps and before the
// graveyard is emptied, as leaves of destroyed colliders are looked up there.
void World::trackTriggers() {
  Impl& im = *impl_;
  auto& now = im.now;
  auto& nowPtr = im.nowPtr;
  now.clear();
  nowPtr.clear();
  // Sorted by id so the reports come in the same order however Bullet keeps its manifolds.
  for (btPersistentManifold* m : im.dispatcher.triggerManifolds) {
    const btCollisionObject* a = m->getBody0();
    const btCollisionObject* b = m->getBody1();
    if (a->hasContactResponse() && b->hasContactResponse()) continue;
    for (int p = 0; p < m->getNumContacts(); ++p) {
      const btManifoldPoint& pt = m->getContactPoint(p);
      // A manifold also holds points that are close but not yet touching; a positive distance is
      // such a gap and does not count.
      if (pt.getDistance() > 0) continue;
      Collider* ca = colliderOf(a, pt.m_index0);
      Collider* cb = colliderOf(b, pt.m_index1);
      if (!ca || !cb || ca == cb) continue;
      if (!ca->trigger_ && !cb->trigger_) continue;
      // Gives a pair one spelling however Bullet orders it: the trigger comes first, and of two
      // triggers the lower id. Solid 2 with trigger 5 is (5, 2), triggers 9 and 4 are (4, 9).
      // Otherwise the same overlap could look like a leave and an enter.
      if (!ca->trigger_ || (cb->trigger_ && cb->id_ < ca->id_)) std::swap(ca, cb);
      now.emplace_back(ca->id_, cb->id_);
      nowPtr.emplace_back(ca, cb);
    }
  }
  // Sort pointers along with ids, then drop duplicates.
  auto& order = im.order;
  order.resize(now.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  // Sorting positions instead of the ids keeps the ids and the pointers, which lie in two lists,
  // matched to each other.
  std::sort(order.begin(), order.end(), [&](auto x, auto y) { return now[x] < now[y]; });
  auto& ids = im.ids;
  auto& ptrs = im.ptrs;
  ids.clear();
  ptrs.clear();
  for (auto i : order)
    if (ids.empty() || ids.back() != now[i]) {
      ids.push_back(now[i]);
      ptrs.push_back(nowPtr[i]);
    }

  // Past overlaps are kept as ids because a pointer might be dead by now. A collider that is in
  // neither list gives null, and its leave is then dropped.
  auto findCollider = [&](std::uint32_t id) -> Collider* {
    for (auto& c : colliders_)
      if (c->id_ == id) return c.get();
    for (auto& c : graveyard_)
      if (c->id_ == id) return c.get();
    return nullptr;
  };
  // Enters go straight into the events; stays and leaves follow them.
  auto& stays = im.stays;
  auto& leaves = im.leaves;
  events_.clear();
  stays.clear();
  leaves.clear();
  // Both lists are sorted, so one pass is enough. If the last step had (1, 4) and (2, 5) and this
  // one has (2, 5) and (3, 6), then (1, 4) is missing now and leaves, (2, 5) is in both and stays,
  // and (3, 6) is new and enters.
  std::size_t i = 0, k = 0;
  while (i < ids.size() || k < overlaps_.size()) {
    if (k >= overlaps_.size() || (i < ids.size() && ids[i] < overlaps_[k])) {
      events_.push_back({TriggerEvent::Kind::Enter, ptrs[i].first, ptrs[i].second});
      ++i;
    } else if (i >= ids.size() || overlaps_[k] < ids[i]) {
      Collider* t = findCollider(overlaps_[k].first);
      Collider* o = findCollider(overlaps_[k].second);
      if (t && o) leaves.push_back({TriggerEvent::Kind::Leave, t, o});
      ++k;
    } else {
      stays.push_back({TriggerEvent::Kind::Stay, ptrs[i].first, ptrs[i].second});
      ++i;
      ++k;
    }
  }
  // The pairs of this step become the past ones for the next, and ids takes over the old storage
  // for reuse. This must wait until the merge is done.
  overlaps_.swap(ids);
  events_.insert(events_.end(), stays.begin(), stays.end());
  events_.insert(events_.end(), leaves.begin(), leaves.end());
}

// ---------------------------------------------------------------------------------------------
// Queries

namespace {

struct RayCallback : btCollisionWorld::ClosestRayResultCallback {
  RayCallback(const btVector3& from, const btVector3& to) : ClosestRayResultCallback(from, to) {}
  const World* world = nullptr;
  std::uint32_t mask = ~0u;
  bool triggers = false;
  bool railsOnly = false;
  Collider* hitCollider = nullptr;
  int triangle = -1;

  // In rail mode the layer mask and the trigger choice are ignored: a collider counts if it has a
  // centre line and is not a trigger.
  bool accept(const Collider* c) const {
    if (!c) return false;
    if (railsOnly) return c->centreLine() != nullptr && !c->trigger();
    if (c->trigger() && !triggers) return false;
    return (mask >> c->layer()) & 1u;
  }
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
    // The colliders in a compound have layers of their own, so the body as a whole is let through
    // and each hit is judged in addSingleResult. Compounds are skipped for rails.
    if (o->getUserIndex() == kBodyCompound) return !railsOnly;
    if (o->getUserIndex() == kColliderObject) return accept(static_cast<Collider*>(o->getUserPointer()));
    return false;
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
    int index = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    Collider* c = colliderOf(r.m_collisionObject, index);
    // Returning the present fraction leaves the ray as long as it was, so a refused collider does
    // not hide what lies behind it.
    if (!accept(c)) return m_closestHitFraction;
    hitCollider = c;
    // For a compound the index names a child and not a triangle, so no triangle is reported.
    triangle = r.m_collisionObject->getUserIndex() == kColliderObject ? index : -1;
    return ClosestRayResultCallback::addSingleResult(r, normalInWorld);
  }
};

// Collects every rail collider along the ray: the hit fraction is never narrowed.
struct AllRailsCallback : RayCallback {
  using RayCallback::RayCallback;
  std::vector<std::pair<btScalar, Collider*>> hits;
  // Returning 1 keeps the full length of the ray in play after each hit. A rail crossed at several
  // triangles keeps one entry, with its nearest fraction.
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool) override {
    int index = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    Collider* c = colliderOf(r.m_collisionObject, index);
    if (!accept(c)) return 1.0f;
    for (auto& h : hits)
      if (h.second == c) {
        h.first = std::min(h.first, r.m_hitFraction);
        return 1.0f;
      }
    hits.emplace_back(r.m_hitFraction, c);
    return 1.0f;
  }
};

struct OverlapCallback : btCollisionWorld::ContactResultCallback {
  const btCollisionObject* probe = nullptr;
  std::uint32_t mask = ~0u;
  bool triggers = false;
  std::vector<Collider*> found;

  bool accept(const Collider* c) const {
    if (!c) return false;
    if (c->trigger() && !triggers) return false;
    return (mask >> c->layer()) & 1u;
  }
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
    if (o->getUserIndex() == kBodyCompound) return true;
    if (o->getUserIndex() == kColliderObject) return accept(static_cast<Collider*>(o->getUserPointer()));
    return false;
  }
  // The returned value is of no use here; the result is gathered in found. The probe can come as
  // either object, so the other side is picked by comparing addresses, and its index goes with it.
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                           const btCollisionObjectWrapper* w1, int, int index1) override {
    if (cp.getDistance() > 0) return 0;
    bool probe0 = w0->getCollisionObject() == probe;
    const btCollisionObject* other = probe0 ? w1->getCollisionObject() : w0->getCollisionObject();
    Collider* c = colliderOf(other, probe0 ? index1 : index0);
    if (accept(c) && std::find(found.begin(), found.end(), c) == found.end()) found.push_back(c);
    return 0;
  }
};

}  // namespace

// The direction may have any length, as it is normalised first: (0, -2, 0) with a distance of 10
// ends 10 below the origin. A hit at fraction 0.25 is then at distance 2.5. Pending changes are
// flushed before the ray is cast, and the hit is reset even when the result is false.
bool World::raycast(const Vec3& origin, const Vec3& direction, float maxDistance, RayHit& hit,
                    std::uint32_t layerMask, bool hitTriggers) {
  hit = RayHit{};
  if (!finite(origin) || !finite(direction) || !std::isfinite(maxDistance) || maxDistance <= 0) return false;
  float len = glm::length(direction);
  if (len < 1e-6f) return false;
  flush();
  Vec3 dir = direction / len;
  btVector3 from = toBt(origin), to = toBt(origin + dir * maxDistance);
  RayCallback cb(from, to);
  cb.world = this;
  cb.mask = layerMask;
  cb.triggers = hitTriggers;
  impl_->dynamics.rayTest(from, to, cb);
  if (!cb.hasHit() || !cb.hitCollider) return false;
  hit.collider = cb.hitCollider;
  hit.body = cb.hitCollider->body();
  hit.point = fromBt(cb.m_hitPointWorld);
  hit.normal = fromBt(cb.m_hitNormalWorld.normalized());
  hit.distance = cb.m_closestHitFraction * maxDistance;
  hit.triangle = cb.triangle;
  return true;
}

// Unlike raycast, the direction is used as given, so it must have unit length for the distance to
// come out right. The arguments are not checked, and the body in the hit is not filled in.
bool World::raycastRails(const Vec3& origin, const Vec3& direction, float maxDistance, RayHit& hit) {
  hit = RayHit{};
  flush();
  btVector3 from = toBt(origin), to = toBt(origin + direction * maxDistance);
  RayCallback cb(from, to);
  cb.world = this;
  cb.railsOnly = true;
  impl_->dynamics.rayTest(from, to, cb);
  if (!cb.hasHit() || !cb.hitCollider) return false;
  hit.collider = cb.hitCollider;
  hit.point = fromBt(cb.m_hitPointWorld);
  hit.normal = fromBt(cb.m_hitNormalWorld);
  hit.distance = cb.m_closestHitFraction * maxDistance;
  hit.triangle = cb.triangle;
  return true;
}

// Gives each rail on the ray once, nearest first, including those hidden behind others. The
// direction must have unit length if maxDistance is to be a true distance.
void World::raycastAllRails(const Vec3& origin, const Vec3& direction, float maxDistance, std::vector<Collider*>& out) {
  out.clear();
  flush();
  btVector3 from = toBt(origin), to = toBt(origin + direction * maxDistance);
  AllRailsCallback cb(from, to);
  cb.world = this;
  cb.railsOnly = true;
  impl_->dynamics.rayTest(from, to, cb);
  std::sort(cb.hits.begin(), cb.hits.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (auto& h : cb.hits) out.push_back(h.second);
}

// The probe lives on the stack and is never added to the world; contactTest only compares it with
// what is there. Each collider appears once, in no particular order, and bad arguments give an
// empty list.
std::vector<Collider*> World::overlapSphere(const Vec3& centre, float radius, std::uint32_t layerMask,
                                            bool hitTriggers) {
  if (!finite(centre) || !std::isfinite(radius) || radius <= 0) return {};
  flush();
  btSphereShape sphere(radius);
  btCollisionObject probe;
  probe.setCollisionShape(&sphere);
  probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), toBt(centre)));
  probe.setUserIndex(kProbe);
  OverlapCallback cb;
  cb.probe = &probe;
  cb.mask = layerMask;
  cb.triggers = hitTriggers;
  impl_->dynamics.contactTest(&probe, cb);
  return cb.found;
}

// ---------------------------------------------------------------------------------------------
// Body

void Body::markDirty() {
  // Both flags are needed: flush returns at once if the world's is clear, and rebuilds only bodies
  // whose own is set.
  dirty_ = true;
  if (world_) world_->dirty_ = true;
}

WorldPose Body::pose() const { return fromBt(rb_->getWorldTransform()); }

void Body::setPose(const WorldPose& p) {
  if (!finite(p.position) || !finite(p.rotation)) {
    log::warning("physics: non-finite pose written to a body; it is left where it was");
    return;
  }
  WorldPose q{p.position, glm::normalize(p.rotation)};
  btTransform t = toBt(q);
  rb_->setWorldTransform(t);
  // For a kinematic body the old interpolation transform is left in place, so Bullet sees the move
  // and derives a speed from it. For a dynamic body both are set, which makes the move a plain
  // jump.
  if (!kinematic_) rb_->setInterpolationWorldTransform(t);
  if (inWorld_) {
    world_->impl_->dynamics.updateSingleAabb(rb_);
    for (Collider* c : colliders_)
      if (c->inWorld_) {
        btTransform ct = toBt(c->worldPose());
        c->object_->setWorldTransform(ct);
        if (!kinematic_ || c->trigger_) c->object_->setInterpolationWorldTransform(ct);
        world_->impl_->dynamics.updateSingleAabb(c->object_.get());
      }
  }
  if (!kinematic_) rb_->activate(true);
}

Vec3 Body::velocity() const { return fromBt(rb_->getLinearVelocity()); }

void Body::setVelocity(const Vec3& v) {
  if (!finite(v)) {
    log::warning("physics: non-finite velocity written to a body; it is left unchanged");
    return;
  }
  btVector3 f = rb_->getLinearFactor();
  // The factor is 0 on frozen axes, so a written velocity cannot move the body along them.
  rb_->setLinearVelocity(toBt(v) * f);
  velocityWritten_ = true;
  writtenZero_ = v == Vec3(0.0f);
  // Writing zero does not wake a sleeping body, so code that holds a body still each step does not
  // keep it awake.
  if (!writtenZero_ && !kinematic_) rb_->activate(true);
}

Vec3 Body::angularVelocity() const { return fromBt(rb_->getAngularVelocity()); }

void Body::setAngularVelocity(const Vec3& w) {
  if (!finite(w)) {
    log::warning("physics: non-finite angular velocity written to a body; it is left unchanged");
    return;
  }
  rb_->setAngularVelocity(toBt(w) * rb_->getAngularFactor());
  if (w != Vec3(0.0f) && !kinematic_) rb_->activate(true);
}

// Forces and accelerations are stored and act through the whole next step, while impulses and
// velocity changes act at once. A velocity change of 2 on a mass of 4 is an impulse of 8, which
// the body divides by its mass again.
void Body::addForce(const Vec3& f, ForceMode mode) {
  if (!finite(f)) {
    log::warning("physics: non-finite force on a body; ignored");
    return;
  }
  if (kinematic_) return;
  switch (mode) {
    case ForceMode::Force: force_ += f; break;
    case ForceMode::Acceleration: force_ += f * mass_; break;
    case ForceMode::Impulse: rb_->applyCentralImpulse(toBt(f)); break;
    case ForceMode::VelocityChange: rb_->applyCentralImpulse(toBt(f * mass_)); break;
  }
  rb_->activate(true);
}

void Body::addTorque(const Vec3& t, ForceMode mode) {
  if (!finite(t) || kinematic_) return;
  btVector3 bt = toBt(t);
  switch (mode) {
    case ForceMode::Force: torque_ += t; break;
    case ForceMode::Acceleration: {
      // Inertia is diagonal only in the body's own axes, so the vector is turned there, multiplied
      // by the inertia and turned back. With an inverse of 0.5, an acceleration of 3 needs a
      // torque of 6. An inverse of 0 means the axis cannot turn and gets none.
      btVector3 local = rb_->getWorldTransform().getBasis().transpose() * bt;
      btVector3 inv = rb_->getInvInertiaDiagLocal();
      for (int i = 0; i < 3; ++i) local[i] = inv[i] > 0 ? local[i] / inv[i] : 0;
      torque_ += fromBt(rb_->getWorldTransform().getBasis() * local);
      break;
    }
    case ForceMode::Impulse: rb_->applyTorqueImpulse(bt); break;
    case ForceMode::VelocityChange:
      rb_->setAngularVelocity(rb_->getAngularVelocity() + bt * rb_->getAngularFactor());
      break;
  }
  rb_->activate(true);
}

void Body::setMass(float m) {
  if (!std::isfinite(m) || m <= 0) {
    log::warning("physics: body mass must be positive and finite; it is left at " + std::to_string(mass_));
    return;
  }
  mass_ = m;
  // A dynamic body in the world takes the new mass at once and keeps its contacts and joints;
  // otherwise rebuildBody sets it later. The choice of inertia must match the one made there.
  if (inWorld_ && !kinematic_) {
    btVector3 inertia(1, 1, 1);
    if (inertiaOverride_ != Vec3(0.0f))
      inertia = toBt(inertiaOverride_);
    else if (compound_)
      compound_->calculateLocalInertia(m, inertia);
    else
      inertia = btVector3(1, 1, 1) * (m / 6.0f);
    rb_->setMassProps(m, inertia);
    rb_->updateInertiaTensor();
  } else {
    markDirty();
  }
}

void Body::setInertia(const Vec3& d) {
  // A zero vector is accepted and means that the inertia is worked out from the compound or the
  // mass.
  if (!finite(d) || d.x < 0 || d.y < 0 || d.z < 0) return;
  inertiaOverride_ = d;
  markDirty();
}

void Body::setDrag(float d) {
  if (!std::isfinite(d)) return;
  drag_ = std::max(0.0f, d);
  applyDamping();
}

void Body::setAngularDrag(float d) {
  if (!std::isfinite(d)) return;
  angularDrag_ = std::max(0.0f, d);
  applyDamping();
}

void Body::setMaxAngularVelocity(float w) {
  if (!std::isfinite(w)) return;
  maxAngularVelocity_ = std::max(0.0f, w);
}

void Body::applyDamping() {
  if (!rb_ || !world_) return;
  // Drag scales velocity by 1 / (1 + h * drag) per step of length h.
  float h = world_->settings_.fixedStep / std::max(1, world_->settings_.substeps);
  // Bullet multiplies velocity by (1 - damping) to the power h in each substep, so the wanted
  // factor is raised to 1 / h beforehand. With h = 0.01 and drag 2, keep is 1 / 1.02 = 0.980, its
  // 100th power is about 0.138 and the damping about 0.862; 0.138 to the power 0.01 gives 0.980
  // again.
  auto convert = [&](float drag) {
    if (drag <= 0) return 0.0f;
    float keep = 1.0f / (1.0f + h * drag);
    return std::clamp(1.0f - std::pow(keep, 1.0f / h), 0.0f, 1.0f);
  };
  rb_->setDamping(convert(drag_), convert(angularDrag_));
}

void Body::setConstraints(int flags) {
  freeze_ = flags & kFreezeAll;
  applyFactors();
}

void Body::applyFactors() {
  if (!rb_) return;
  btVector3 lin(freeze_ & kFreezePositionX ? 0 : 1, freeze_ & kFreezePositionY ? 0 : 1,
                freeze_ & kFreezePositionZ ? 0 : 1);
  btVector3 ang(freeze_ & kFreezeRotationX ? 0 : 1, freeze_ & kFreezeRotationY ? 0 : 1,
                freeze_ & kFreezeRotationZ ? 0 : 1);
  rb_->setLinearFactor(lin);
  rb_->setAngularFactor(ang);
  // The factors only block what is added later, so motion already present on a newly frozen axis
  // is taken out here.
  rb_->setLinearVelocity(rb_->getLinearVelocity() * lin);
  rb_->setAngularVelocity(rb_->getAngularVelocity() * ang);
}

void Body::setKinematic(bool k) {
  if (k == kinematic_) return;
  kinematic_ = k;
  // Out of the world first: the compound must not outlive the shapes rebuilt below.
  if (inWorld_) {
    world_->impl_->dynamics.removeRigidBody(rb_);
    inWorld_ = false;
  }
  rb_->setCollisionShape(&emptyShape());
  compound_.reset();
  // Colliders change representation (compound child versus objects of their own).
  for (Collider* c : colliders_) {
    c->inCompound_ = false;
    if (world_) world_->removeColliderObject(*c);
    // A kinematic solid needs a rigid body and a trigger a plain object, so the old object is
    // thrown away and addColliderObject makes a fitting one.
    c->object_.reset();
    bool moving = !k && !c->trigger_;
    // Only meshes depend on whether the body moves, being a hull on a dynamic body and triangles
    // otherwise. Other shapes are kept.
    if (c->valid_ && c->shape_.type == ShapeType::Mesh) {
      c->btShape_ = makeShape(c->shape_, moving, "", *c, c->meshArray_, c->edgeInfo_);
      if (c->btShape_) c->btShape_->setUserPointer(c);
    }
  }
  markDirty();
}

void Body::setUseGravity(bool g) {
  useGravity_ = g;
  if (!rb_) return;
  // The flag also keeps later changes of the world's gravity away from this body, while setGravity
  // below changes what acts on it now.
  int flags = rb_->getFlags() & ~BT_DISABLE_WORLD_GRAVITY;
  if (!g) flags |= BT_DISABLE_WORLD_GRAVITY;
  rb_->setFlags(flags);
  if (!kinematic_) rb_->setGravity(g ? toBt(world_->settings_.gravity) : btVector3(0, 0, 0));
}

void Body::setLayer(int layer) {
  layer_ = std::clamp(layer, 0, kLayerCount - 1);
  markDirty();
}

void Body::setActive(bool on) {
  if (on == active_) return;
  active_ = on;
  markDirty();
}

void Body::sleep() {
  if (inWorld_ && !kinematic_) rb_->setActivationState(ISLAND_SLEEPING);
}
void Body::wakeUp() {
  if (!kinematic_) rb_->activate(true);
}
bool Body::sleeping() const { return rb_->getActivationState() == ISLAND_SLEEPING; }

// ---------------------------------------------------------------------------------------------
// Collider

void Collider::markDirty() {
  if (body_) body_->markDirty();
  if (world_) world_->dirty_ = true;
}

bool Collider::live() const { return inWorld_ || inCompound_; }

void Collider::setLayer(int layer) {
  layer_ = std::clamp(layer, 0, kLayerCount - 1);
  if (world_) world_->removeColliderObject(*this);
  markDirty();
}

void Collider::setActive(bool on) {
  if (on == active_) return;
  active_ = on;
  // Flush adds only colliders that are not in the world, so taking the object out is what makes
  // the change take effect. The rebuild of the body does the same for a part of a compound.
  if (world_) world_->removeColliderObject(*this);
  markDirty();
}

void Collider::setMaterial(const Material& m) {
  material_ = m;
  // An object of its own takes the values at once. In a compound the material of the first solid
  // collider counts, so the body is rebuilt to choose again.
  if (object_) {
    object_->setFriction(m.friction);
    object_->setRestitution(m.bounciness);
  }
  if (body_ && inCompound_) body_->markDirty();
}

void Collider::setLocalPose(const WorldPose& p) {
  if (!finite(p.position) || !finite(p.rotation)) {
    log::warning("physics: non-finite collider pose ignored");
    return;
  }
  pose_ = {p.position, glm::normalize(p.rotation)};
  // The pose inside a compound is fixed when it is built, so the body must be rebuilt. A separate
  // object can simply be moved, as long as its bounds are updated with it.
  if (inCompound_) {
    body_->markDirty();
  } else if (inWorld_) {
    btTransform t = toBt(worldPose());
    object_->setWorldTransform(t);
    object_->setInterpolationWorldTransform(t);
    world_->impl_->dynamics.updateSingleAabb(object_.get());
  }
}

// The local offset is turned by the body before it is added. With the body at (10, 0, 0), turned
// 90 degrees about y, a local (0, 0, 2) lands at (12, 0, 0). Without a body the local pose is
// already the world pose.
WorldPose Collider::worldPose() const {
  if (!body_) return pose_;
  WorldPose b = body_->pose();
  return {b.position + b.rotation * pose_.position, b.rotation * pose_.rotation};
}

void Collider::setCentreLine(std::shared_ptr<const CentreLine> line) {
  centreLine_ = std::move(line);
  // A centre line changes the contact threshold that addColliderObject sets, so the object has to
  // enter again.
  if (world_) world_->removeColliderObject(*this);
  markDirty();
}

// ---------------------------------------------------------------------------------------------
// Joint

void Joint::markDirty() {
  dirty_ = true;
  if (world_) world_->dirty_ = true;
}

void Joint::setConnected(Body* b) {
  // A body cannot be joined to itself; such a request turns into a joint with the world.
  if (b == owner_) b = nullptr;
  connected_ = b;
  markDirty();
}

void Joint::setAnchor(const Vec3& a) {
  if (!finite(a)) return;
  anchor_ = a;
  markDirty();
}

void Joint::setAxis(const Vec3& a) {
  if (!finite(a) || glm::length(a) < 1e-6f) return;
  axis_ = a;
  markDirty();
}

void Joint::setLimits(bool use, float minDegrees, float maxDegrees) {
  useLimits_ = use;
  min_ = minDegrees;
  max_ = maxDegrees;
  // Limits change on the live hinge, which avoids a rebuild that would measure the connected side
  // anew. A ball joint gives null here and only stores the values, and a hinge not yet built picks
  // them up in rebuildJoint. A lower limit above the upper one, as in (1, -1), is how Bullet marks
  // a free hinge.
  if (auto* h = dynamic_cast<btHingeConstraint*>(constraint_.get())) {
    if (use)
      h->setLimit(min_ * SIMD_RADS_PER_DEG, max_ * SIMD_RADS_PER_DEG);
    else
      h->setLimit(1, -1);
  }
}

}  // namespace platform::physics
