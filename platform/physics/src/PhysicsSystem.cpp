/*
 * Keeps a physics world and the scene's components in step. Components register through add(),
 * which mostly just lists them and raises structureDirty_; sync() then builds the missing
 * colliders, joints and guides and carries transforms written by code into the world. Each step
 * runs sync(), advances the world, writes the poses of dynamic bodies back and then delivers the
 * trigger reports. Stored transform versions tell a pose written by the simulation from one
 * written by code. The queries call sync() first too, so they see changes made since the last
 * step.
 */
#include "platform/physics/PhysicsSystem.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"

namespace platform::physics {

namespace {

bool finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool finite(const Quat& q) {
  return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

// The nearest enabled rigid body at or above an object.
Rigidbody* ownerOf(const SceneObject& o) {
  // Starts at the object itself, so a body beside the collider wins over one higher up. A disabled
  // body, or one whose body() is null, is passed over and the search goes on; with none found the
  // collider is built on its own, without a body.
  for (const SceneObject* p = &o; p; p = p->parent())
    if (auto* r = p->getComponent<Rigidbody>(); r && r->isActiveAndEnabled() && r->body()) return r;
  return nullptr;
}

// The pose of `t` relative to `frame`.
WorldPose relative(const Transform& frame, const Transform& t) {
  // The conjugate equals the inverse only for unit quaternions. Scale is not divided out, so the
  // offset stays in world lengths: a frame at (10, 0, 0) turned 90 degrees about y sees a point at
  // (10, 0, -2) as (2, 0, 0).
  Quat inv = glm::conjugate(frame.rotation());
  return {inv * (t.position() - frame.position()), inv * t.rotation()};
}

// The absolute value is needed because q and -q are the same rotation, with a dot product of -1
// between them.
bool near(const WorldPose& a, const WorldPose& b) {
  return glm::length(a.position - b.position) < 1e-5f && std::abs(glm::dot(a.rotation, b.rotation)) > 1 - 1e-7f;
}

}  // namespace

PhysicsSystem::PhysicsSystem(const Settings& settings) : world_(settings) {}

// Components can outlive the system, so each one's pointers into the world are cleared here,
// before world_ is destroyed with the other members.
PhysicsSystem::~PhysicsSystem() {
  if (Engine* e = Engine::currentOrNull()) e->removeSystem(this);
  for (auto* r : bodies_) r->system_ = nullptr, r->body_ = nullptr;
  for (auto* c : colliders_) c->system_ = nullptr, c->collider_ = nullptr;
  for (auto* j : joints_) j->system_ = nullptr, j->joint_ = nullptr;
  for (auto* g : guides_) g->system_ = nullptr, g->guide_ = nullptr;
}

PhysicsSystem* PhysicsSystem::current() {
  Engine* e = Engine::currentOrNull();
  return e ? e->system<PhysicsSystem>() : nullptr;
}

// ---- registration of components ----

void PhysicsSystem::add(Rigidbody* r) {
  // A component may be added again, for instance with a body it already has: the list holds it
  // once, and the existing body is moved and reactivated instead of created anew.
  if (std::find(bodies_.begin(), bodies_.end(), r) == bodies_.end()) bodies_.push_back(r);
  Transform& t = r->transform();
  Vec3 p = t.position();
  Quat q = t.rotation();
  // Checked before a body is created or moved. A component that never had a body keeps a null
  // body_, which makes ownerOf() and the loops in sync() and physicsStep() pass it over.
  if (!finite(p) || !finite(q)) {
    log::warning("physics: " + r->sceneObject().path() + " has a non-finite position or rotation; its body is disabled");
    if (r->body_) r->body_->setActive(false);
    structureDirty_ = true;
    return;
  }
  if (!r->body_) {
    BodyDesc d;
    d.mass = std::isfinite(r->mass) && r->mass > 0 ? r->mass : 1.0f;
    // Also true for a NaN mass, since NaN differs from everything, so NaN, 0 and -5 all become 1
    // with a warning.
    if (d.mass != r->mass)
      log::warning("physics: mass of " + r->sceneObject().path() + " must be positive; it is taken as 1");
    d.kinematic = r->isKinematic;
    d.useGravity = r->useGravity;
    d.layer = r->sceneObject().layer();
    d.pose = {p, q};
    r->body_ = world_.createBody(d);
    r->body_->user = r;
  } else {
    r->body_->setPose({p, q});
    r->body_->setActive(true);
  }
  r->body_->setLayer(r->sceneObject().layer());
  r->apply();
  // The body has just taken this pose, so the next sync() need not set it again.
  r->syncedVersion_ = t.version();
  structureDirty_ = true;
}

// Everything attached to the body is released before the body itself, so no collider, joint or
// guide is left pointing at a destroyed one. The components stay registered, and the raised flag
// makes the next sync() rebuild them under whatever owner it then finds.
void PhysicsSystem::remove(Rigidbody* r) {
  if (r->body_) {
    // releaseCollider() changes the component but not colliders_, so the loop may go on after it.
    for (auto* c : colliders_)
      if (c->collider_ && c->collider_->body() == r->body_) releaseCollider(*c);
    for (auto* j : joints_)
      if (j->joint_ && j->joint_->owner() == r->body_) {
        world_.destroyJoint(j->joint_);
        j->joint_ = nullptr;
        j->builtOwner_ = nullptr;
      }
    for (auto* g : guides_)
      if (g->guide_ && g->guide_->body() == r->body_) {
        world_.destroyRailGuide(g->guide_);
        g->guide_ = nullptr;
        g->builtOwner_ = nullptr;
      }
    world_.destroyBody(r->body_);
    r->body_ = nullptr;
  }
  std::erase(bodies_, r);
  structureDirty_ = true;
}

// A collider kept from before is only switched on again; a new one is not created until sync() has
// an owner for it.
void PhysicsSystem::add(ColliderBase* c) {
  if (std::find(colliders_.begin(), colliders_.end(), c) == colliders_.end()) colliders_.push_back(c);
  if (c->collider_) c->collider_->setActive(true);
  structureDirty_ = true;
}

void PhysicsSystem::remove(ColliderBase* c) {
  releaseCollider(*c);
  std::erase(colliders_, c);
}

void PhysicsSystem::releaseCollider(ColliderBase& c) {
  if (c.collider_) {
    // The world keeps the collider until its leaves are reported; it no longer names this component.
    c.collider_->user = nullptr;
    world_.destroyCollider(c.collider_);
    c.collider_ = nullptr;
  }
  // Without an owner and marked stale, the component is certain to be rebuilt by the next
  // structural pass if it is still listed and enabled.
  c.owner_.reset();
  c.stale_ = true;
  structureDirty_ = true;
}

void PhysicsSystem::add(JointBase* j) {
  if (std::find(joints_.begin(), joints_.end(), j) == joints_.end()) joints_.push_back(j);
  structureDirty_ = true;
}

// Nothing else is built from a joint, so structureDirty_ can stay as it is; the same holds for
// guides.
void PhysicsSystem::remove(JointBase* j) {
  if (j->joint_) world_.destroyJoint(j->joint_);
  j->joint_ = nullptr;
  j->builtOwner_ = nullptr;
  std::erase(joints_, j);
}

void PhysicsSystem::add(BogieGuide* g) {
  if (std::find(guides_.begin(), guides_.end(), g) == guides_.end()) guides_.push_back(g);
  structureDirty_ = true;
}

void PhysicsSystem::remove(BogieGuide* g) {
  if (g->guide_) world_.destroyRailGuide(g->guide_);
  g->guide_ = nullptr;
  g->builtOwner_ = nullptr;
  std::erase(guides_, g);
}

// ---- building ----

void PhysicsSystem::buildCollider(ColliderBase& c) {
  // Attaches the collider to its nearest body, with a pose relative to that body, or places it by
  // its world pose when there is none.
  Rigidbody* owner = ownerOf(c.sceneObject());
  releaseCollider(c);
  ColliderDesc d;
  Transform& t = c.transform();
  // On failure collider_ stays null and stale_ stays true, and the release above has raised
  // structureDirty_, so the next sync() tries again.
  if (!c.shape(d.shape, t.lossyScale())) return;
  WorldPose pose = owner ? relative(owner->transform(), t) : WorldPose{t.position(), t.rotation()};
  // The pose carries no scale, so the centre is scaled here before it is rotated: a centre of (0,
  // 1, 0) under a scale of (1, 2, 1) moves the collider up by 2.
  pose.position += pose.rotation * (c.center * t.lossyScale());
  d.pose = pose;
  if (c.material) d.material = {c.material->friction, c.material->bounciness};
  d.layer = c.sceneObject().layer();
  d.trigger = c.isTrigger;
  c.collider_ = world_.createCollider(d, owner ? owner->body() : nullptr, c.sceneObject().path());
  // This back pointer is how dispatch() and the queries get from a world collider to its
  // component.
  c.collider_->user = &c;
  c.configure(*c.collider_);
  c.owner_ = owner;
  c.stale_ = false;
  c.syncedVersion_ = t.version();
  c.syncedOwnerVersion_ = owner ? owner->transform().version() : 0;
}

// Looks for the body on the joint's own object only, where a guide also searches the parents. A
// joint whose owner is unchanged is kept; a new connectedBody is no reason to rebuild, as sync()
// swaps it on the live joint.
void PhysicsSystem::buildJoint(JointBase& j) {
  Rigidbody* owner = j.getComponent<Rigidbody>();
  if (j.joint_ && j.builtOwner_ == owner && owner && owner->body()) return;
  if (j.joint_) world_.destroyJoint(j.joint_);
  j.joint_ = nullptr;
  j.builtOwner_ = nullptr;
  if (!owner || !owner->body()) return;
  Rigidbody* other = j.connectedBody.get();
  Body* connected = other && other->isActiveAndEnabled() ? other->body() : nullptr;
  j.joint_ = j.kind() == Joint::Kind::Hinge ? world_.createHinge(owner->body(), j.anchor, Vec3(0, 1, 0), connected)
                                            : world_.createBall(owner->body(), j.anchor, connected);
  j.configure(*j.joint_);
  j.joint_->user = &j;
  j.builtOwner_ = owner;
}

void PhysicsSystem::buildGuide(BogieGuide& g) {
  Rigidbody* owner = ownerOf(g.sceneObject());
  if (g.guide_ && g.builtOwner_ == owner && owner) return;
  if (g.guide_) world_.destroyRailGuide(g.guide_);
  g.guide_ = nullptr;
  g.builtOwner_ = nullptr;
  if (!owner) return;
  RailGuideDesc d;
  // The offset and the settings below are read only when the guide is built; while the owner stays
  // the same, the early return above skips them.
  d.bogie = relative(owner->transform(), g.transform()).position;
  d.maxCorrection = g.maxCorrection;
  d.maxError = g.maxError;
  d.impulseFactor = g.impulseFactor;
  d.weightShare = g.weightShare;
  d.hold = g.hold;
  d.rollingResistance = g.rollingResistance;
  d.supportSpacing = g.supportSpacing;
  g.guide_ = world_.createRailGuide(owner->body(), d);
  g.guide_->user = &g;
  g.builtOwner_ = owner;
}

// Structure comes first, because the later loops rely on the joint_, collider_ and owner_ it sets.
// When nothing has changed, the work is mostly comparing versions.
void PhysicsSystem::sync() {
  if (structureDirty_) {
    // Cleared before the builds, since releaseCollider() raises it again. A pass that builds a
    // collider is therefore followed by another, which finds nothing stale and leaves the flag
    // down.
    structureDirty_ = false;
    // Parents before children, so writing a parent's pose back never moves a child's body after it.
    auto depth = [](const Rigidbody* r) {
      // Counts every ancestor, with or without a body: a root gives 0 and its child 1, so a parent
      // always sorts before its descendants. The stable sort keeps the existing order among
      // equals.
      int d = 0;
      for (const SceneObject* p = r->sceneObject().parent(); p; p = p->parent()) ++d;
      return d;
    };
    std::stable_sort(bodies_.begin(), bodies_.end(),
                     [&](const Rigidbody* a, const Rigidbody* b) { return depth(a) < depth(b); });
    for (auto* c : colliders_) {
      if (!c->isActiveAndEnabled()) continue;
      Rigidbody* owner = ownerOf(c->sceneObject());
      // Compares the bodies themselves, which catches an owner component that is still the same
      // but now has another body; the owner test below catches a change of component.
      bool moved = c->collider_ && (owner ? owner->body() : nullptr) != c->collider_->body();
      if (c->stale_ || !c->collider_ || moved || owner != c->owner_.get()) buildCollider(*c);
    }
    for (auto* j : joints_) buildJoint(*j);
    for (auto* g : guides_) buildGuide(*g);
  }
  for (auto* j : joints_) {
    if (!j->joint_) continue;
    Rigidbody* other = j->connectedBody.get();
    // A disabled partner counts as none. This is compared on every sync(), so a changed
    // connectedBody or a partner switched off takes effect without structureDirty_.
    Body* want = other && other->isActiveAndEnabled() ? other->body() : nullptr;
    if (j->joint_->connected() != want) j->joint_->setConnected(want);
  }
  // Transforms written by code move their bodies and colliders.
  for (auto* r : bodies_) {
    if (!r->body_ || !r->isActiveAndEnabled()) continue;
    Transform& t = r->transform();
    if (t.version() == r->syncedVersion_) continue;
    // Recorded before the check, so a non-finite pose is reported once for each write and not on
    // every sync().
    r->syncedVersion_ = t.version();
    Vec3 p = t.position();
    Quat q = t.rotation();
    if (!finite(p) || !finite(q)) {
      log::warning("physics: " + r->sceneObject().path() + " was given a non-finite pose; its body stays where it was");
      continue;
    }
    r->body_->setPose({p, q});
  }
  for (auto* c : colliders_) {
    if (!c->collider_) continue;
    Transform& t = c->transform();
    // A collider on the body's own object takes neither branch below: moving that object leaves
    // its pose relative to the body unchanged.
    Rigidbody* owner = c->owner_.get();
    if (!owner) {
      if (t.version() == c->syncedVersion_) continue;
      c->syncedVersion_ = t.version();
      WorldPose pose{t.position(), t.rotation()};
      pose.position += pose.rotation * (c->center * t.lossyScale());
      c->collider_->setLocalPose(pose);
    } else if (&owner->sceneObject() != &c->sceneObject()) {
      // The relative pose depends on both transforms, so a change in either calls for a new look.
      if (t.version() == c->syncedVersion_ && owner->transform().version() == c->syncedOwnerVersion_) continue;
      c->syncedVersion_ = t.version();
      c->syncedOwnerVersion_ = owner->transform().version();
      WorldPose pose = relative(owner->transform(), t);
      pose.position += pose.rotation * (c->center * t.lossyScale());
      // When a body moves with its children, both versions change but the relative pose differs
      // only by rounding; the collider is then left alone.
      if (!near(pose, c->collider_->localPose())) c->collider_->setLocalPose(pose);
    }
  }
  world_.flush();
}

// ---- the step ----

void PhysicsSystem::beforePhysicsStep() { sync(); }

void PhysicsSystem::physicsStep(float dt) {
  world_.step(dt);
  // Kinematic bodies are skipped, as their transforms drive them and not the reverse. The
  // parents-first order from sync() matters here: a child written before its parent would be
  // carried along by the parent's write.
  for (auto* r : bodies_) {
    if (!r->body_ || r->body_->kinematic() || !r->isActiveAndEnabled()) continue;
    WorldPose p = r->body_->pose();
    Transform& t = r->transform();
    t.setPositionAndRotation(p.position, p.rotation);
    // Read after the write, so the next sync() does not take the simulated pose for one set by
    // code and push it back into the body.
    r->syncedVersion_ = t.version();
  }
}

void PhysicsSystem::afterPhysicsStep() {
  // Copied (into a list kept between steps): a report may add or remove colliders.
  events_.assign(world_.triggerEvents().begin(), world_.triggerEvents().end());
  for (auto& e : events_) dispatch(e);
}

// Tells each side about the other. A released collider has a null user, so that side gets no
// report, while the other side still gets its own, with the contact left at its defaults.
void PhysicsSystem::dispatch(const TriggerEvent& e) {
  auto* trigger = static_cast<ColliderBase*>(e.trigger->user);
  auto* other = static_cast<ColliderBase*>(e.other->user);
  const unsigned bit = e.kind == TriggerEvent::Kind::Enter  ? Component::kCallTriggerEnter
                       : e.kind == TriggerEvent::Kind::Stay ? Component::kCallTriggerStay
                                                            : Component::kCallTriggerLeave;
  auto deliver = [&](ColliderBase* self, ColliderBase* them) {
    if (!self || !self->alive()) return;
    TriggerContact contact;
    if (them && them->alive()) {
      contact.other = &them->sceneObject();
      contact.collider = them;
      contact.body = them->attachedRigidbody();
    }
    // The collider's object hears the report, and so does its body's object when that is a
    // different one, so a script beside the body learns of contacts on child colliders. When both
    // are the same object it is told once.
    SceneObject* targets[2] = {&self->sceneObject(), nullptr};
    if (Rigidbody* r = self->attachedRigidbody(); r && &r->sceneObject() != targets[0]) targets[1] = &r->sceneObject();
    for (SceneObject* target : targets) {
      if (!target || !target->activeInHierarchy()) continue;
      // A report may destroy the object at once; its flag tells, and components added by a
      // report wait for the next one.
      const AliveFlag alive = target->aliveFlag();
      const std::size_t n = target->components().size();
      // The flag is tested before `target` is touched again, since the previous report may have
      // destroyed it. The current size is tested too, because a report may also have removed
      // components.
      for (std::size_t i = 0; i < n && *alive && i < target->components().size(); ++i) {
        Component* c = target->components()[i].get();
        if (!c->overrides(bit) || !c->alive() || !c->isActiveAndEnabled()) continue;
        switch (e.kind) {
          case TriggerEvent::Kind::Enter: c->onTriggerEnter(contact); break;
          case TriggerEvent::Kind::Stay: c->onTriggerStay(contact); break;
          case TriggerEvent::Kind::Leave: c->onTriggerLeave(contact); break;
        }
      }
    }
  };
  deliver(trigger, other);
  deliver(other, trigger);
}

void PhysicsSystem::sceneUnloading() { structureDirty_ = true; }

// ---- queries ----

bool PhysicsSystem::raycast(const Vec3& origin, const Vec3& direction, float maxDistance, RaycastHit& hit,
                            std::uint32_t layerMask, bool hitTriggers) {
  // Cleared first, so a miss leaves no earlier result in `hit`.
  hit = RaycastHit{};
  sync();
  RayHit h;
  if (!world_.raycast(origin, direction, maxDistance, h, layerMask, hitTriggers)) return false;
  hit.collider = static_cast<ColliderBase*>(h.collider->user);
  hit.rigidbody = hit.collider ? hit.collider->attachedRigidbody() : nullptr;
  hit.point = h.point;
  hit.normal = h.normal;
  hit.distance = h.distance;
  // A collider whose component has been released has a null user; hitting one counts as a miss,
  // although point, normal and distance are filled in.
  return hit.collider != nullptr;
}

std::vector<ColliderBase*> PhysicsSystem::overlapSphere(const Vec3& centre, float radius, std::uint32_t layerMask,
                                                        bool hitTriggers) {
  sync();
  std::vector<ColliderBase*> out;
  // Gives one entry per collider the world returns, so a body with several can appear through
  // each. Those without a component are left out.
  for (Collider* c : world_.overlapSphere(centre, radius, layerMask, hitTriggers))
    if (auto* cc = static_cast<ColliderBase*>(c->user)) out.push_back(cc);
  return out;
}

}  // namespace platform::physics
