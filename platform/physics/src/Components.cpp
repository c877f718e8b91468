/*
 * Connects scene components to the physics world: fields hold the wanted settings, and setters
 * pass them on to the body, collider or joint behind the component when there is one. Enabling
 * looks up the running physics system and registers with it, and destruction takes the component
 * out again. Changes that alter how objects are put together are only flagged on the system,
 * through its shared dirty flag. Colliders describe their scaled shape on request, and joints and
 * rails finish the world object in a configure step. Since the system or the world object may be
 * absent, calls check for null first.
 */
#include "platform/physics/Components.h"

#include <cmath>

#include "platform/core/Log.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/geometry/Mesh.h"

namespace platform::physics {

PLATFORM_REGISTER(PhysicsMaterial);
PLATFORM_REGISTER(Rigidbody);
PLATFORM_REGISTER(BoxCollider);
PLATFORM_REGISTER(SphereCollider);
PLATFORM_REGISTER(CapsuleCollider);
PLATFORM_REGISTER(MeshCollider);
PLATFORM_REGISTER(RailCollider);
PLATFORM_REGISTER(HingeJoint);
PLATFORM_REGISTER(BallJoint);
PLATFORM_REGISTER(BogieGuide);

namespace {

bool finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The flag is shared by all component kinds, so a scene full of them logs a single line per run.
// Callers keep the null and skip their registration.
PhysicsSystem* systemOrWarn() {
  PhysicsSystem* s = PhysicsSystem::current();
  if (!s) {
    static bool warned = false;
    if (!warned) log::warning("No physics system is running: bodies and colliders stay out of the world");
    warned = true;
  }
  return s;
}

}  // namespace

void PhysicsMaterial::describe(TypeBuilder<PhysicsMaterial>& b) {
  b.field("friction", &PhysicsMaterial::friction).field("bounciness", &PhysicsMaterial::bounciness);
}

// ---------------------------------------------------------------------------------------------
// Rigidbody

void Rigidbody::describe(TypeBuilder<Rigidbody>& b) {
  b.field("mass", &Rigidbody::mass)
      .field("drag", &Rigidbody::drag)
      .field("angularDrag", &Rigidbody::angularDrag)
      .field("maxAngularVelocity", &Rigidbody::maxAngularVelocity)
      .field("useGravity", &Rigidbody::useGravity)
      .field("isKinematic", &Rigidbody::isKinematic)
      .field("constraints", &Rigidbody::constraints)
      .op("Sleep", &Rigidbody::sleep)
      .op("WakeUp", &Rigidbody::wakeUp);
}

void Rigidbody::onEnable() {
  system_ = systemOrWarn();
  if (system_) system_->add(this);
}

// The body is switched off but stays registered, and system_ is kept because onDestroy() still
// needs it to remove the component.
void Rigidbody::onDisable() {
  if (system_ && body_) body_->setActive(false);
  if (system_) system_->structureDirty_ = true;
}

void Rigidbody::onDestroy() {
  if (system_) system_->remove(this);
  system_ = nullptr;
}

// Pushes every setting at once, so a setter only has to store its field and call this. With no
// body the fields simply wait.
void Rigidbody::apply() {
  if (!body_) return;
  // The field is also bound directly in describe(), so a value can arrive without passing
  // setMass(). A mass of 0 or NaN is skipped here and the body keeps its former one, while the
  // other settings still go through.
  if (std::isfinite(mass) && mass > 0 && mass != body_->mass()) body_->setMass(mass);
  body_->setDrag(drag);
  body_->setAngularDrag(angularDrag);
  body_->setMaxAngularVelocity(maxAngularVelocity);
  body_->setUseGravity(useGravity);
  body_->setKinematic(isKinematic);
  body_->setConstraints(constraints);
}

Vec3 Rigidbody::velocity() const { return body_ ? body_->velocity() : Vec3(0.0f); }
Vec3 Rigidbody::angularVelocity() const { return body_ ? body_->angularVelocity() : Vec3(0.0f); }

// A NaN or infinity would spread through the solver to whatever the body touches, so it is stopped
// here. Velocity has no field: without a body the value is dropped, not kept for later.
void Rigidbody::setVelocity(const Vec3& v) {
  if (!finite(v)) {
    log::warning("physics: non-finite velocity for " + sceneObject().path() + " ignored");
    return;
  }
  if (body_) body_->setVelocity(v);
}

void Rigidbody::setAngularVelocity(const Vec3& w) {
  if (!finite(w)) {
    log::warning("physics: non-finite angular velocity for " + sceneObject().path() + " ignored");
    return;
  }
  if (body_) body_->setAngularVelocity(w);
}

// Like a velocity, a force given while there is no body is lost.
void Rigidbody::addForce(const Vec3& f, ForceMode mode) {
  if (!finite(f)) {
    log::warning("physics: non-finite force on " + sceneObject().path() + " ignored");
    return;
  }
  if (body_) body_->addForce(f, mode);
}

void Rigidbody::addTorque(const Vec3& t, ForceMode mode) {
  if (!finite(t)) {
    log::warning("physics: non-finite torque on " + sceneObject().path() + " ignored");
    return;
  }
  if (body_) body_->addTorque(t, mode);
}

void Rigidbody::setMass(float m) {
  // NaN <= 0 is false, so the sign test alone would let NaN through. Returning before the
  // assignment keeps the last mass in the field.
  if (!std::isfinite(m) || m <= 0) {
    log::warning("physics: mass of " + sceneObject().path() + " must be positive; it stays " + std::to_string(mass));
    return;
  }
  mass = m;
  apply();
}
void Rigidbody::setDrag(float d) {
  drag = d;
  apply();
}
void Rigidbody::setAngularDrag(float d) {
  angularDrag = d;
  apply();
}
void Rigidbody::setMaxAngularVelocity(float w) {
  maxAngularVelocity = w;
  apply();
}
void Rigidbody::setUseGravity(bool g) {
  useGravity = g;
  apply();
}
void Rigidbody::setKinematic(bool k) {
  isKinematic = k;
  apply();
  // Colliders of a dynamic body are parts of its compound shape while those of a kinematic one are
  // objects of their own, so this switch concerns more than the body's own settings.
  if (system_) system_->structureDirty_ = true;
}
void Rigidbody::setConstraints(int flags) {
  constraints = flags;
  apply();
}
void Rigidbody::sleep() {
  if (body_) body_->sleep();
}
void Rigidbody::wakeUp() {
  if (body_) body_->wakeUp();
}
bool Rigidbody::isSleeping() const { return body_ && body_->sleeping(); }

// ---------------------------------------------------------------------------------------------
// Colliders

void ColliderBase::onEnable() {
  system_ = systemOrWarn();
  if (system_) system_->add(this);
}

void ColliderBase::onDisable() {
  if (collider_) collider_->setActive(false);
  if (system_) system_->structureDirty_ = true;
}

void ColliderBase::onDestroy() {
  if (system_) system_->remove(this);
  system_ = nullptr;
}

// The world collider has no setter for its trigger state, so the change goes through refresh()
// instead of being applied in place.
void ColliderBase::setTrigger(bool t) {
  isTrigger = t;
  refresh();
}

// Applied in place, without a refresh. The numbers are copied, so later edits to the shared
// material do not reach the collider through this call. A null material gives the defaults,
// friction 0.6 and bounciness 0.
void ColliderBase::setMaterial(std::shared_ptr<PhysicsMaterial> m) {
  material = std::move(m);
  if (collider_) {
    Material mat;
    if (material) mat = {material->friction, material->bounciness};
    collider_->setMaterial(mat);
  }
}

// Builds nothing itself: it marks this collider and the system, so several edits in a row just set
// the same two flags.
void ColliderBase::refresh() {
  stale_ = true;
  if (system_) system_->structureDirty_ = true;
}

void BoxCollider::describe(TypeBuilder<BoxCollider>& b) {
  describeBase(b);
  b.field("size", &BoxCollider::size);
}

bool BoxCollider::shape(ShapeDesc& out, const Vec3& scale) const {
  out.type = ShapeType::Box;
  // The absolute value keeps extents positive under mirrored scale: size (2, 1, 4) with scale (-1,
  // 2, 1) gives half extents (1, 1, 2).
  out.halfExtents = glm::abs(size * scale) * 0.5f;
  return true;
}

void SphereCollider::describe(TypeBuilder<SphereCollider>& b) {
  describeBase(b);
  b.field("radius", &SphereCollider::radius);
}

bool SphereCollider::shape(ShapeDesc& out, const Vec3& scale) const {
  out.type = ShapeType::Sphere;
  Vec3 s = glm::abs(scale);
  // A sphere cannot stretch, so the largest axis decides: radius 0.5 under scale (1, 2, 3) becomes
  // 1.5.
  out.radius = radius * std::max(s.x, std::max(s.y, s.z));
  return true;
}

void CapsuleCollider::describe(TypeBuilder<CapsuleCollider>& b) {
  describeBase(b);
  b.field("radius", &CapsuleCollider::radius)
      .field("height", &CapsuleCollider::height)
      .field("direction", &CapsuleCollider::direction);
}

bool CapsuleCollider::shape(ShapeDesc& out, const Vec3& scale) const {
  out.type = ShapeType::Capsule;
  // The clamp also keeps the index into the scale below within its three components.
  out.axis = std::clamp(direction, 0, 2);
  Vec3 s = glm::abs(scale);
  float along = s[out.axis];
  // The modulo picks the two axes other than the capsule's own. With axis 1, radius 0.5, height 2
  // and scale (2, 3, 1), across is 2 and along is 3, giving radius 1 and height 6.
  float across = std::max(s[(out.axis + 1) % 3], s[(out.axis + 2) % 3]);
  out.radius = radius * across;
  out.height = height * along;
  return true;
}

void MeshCollider::describe(TypeBuilder<MeshCollider>& b) {
  describeBase(b);
  b.field("sharedMesh", &MeshCollider::sharedMesh);
}

void MeshCollider::setMeshData(std::shared_ptr<const MeshData> data) {
  data_ = std::move(data);
  refresh();
}

// Data set from code wins over sharedMesh. Either is copied, because the scale is multiplied into
// the vertices and must not alter the source.
bool MeshCollider::shape(ShapeDesc& out, const Vec3& scale) const {
  out.type = ShapeType::Mesh;
  auto data = std::make_shared<MeshData>();
  if (data_) {
    *data = *data_;
  } else if (sharedMesh) {
    data->vertices = sharedMesh->vertices;
    // The submeshes index the same vertex list, so their indices can be joined without an offset.
    for (auto& sub : sharedMesh->subMeshes) data->indices.insert(data->indices.end(), sub.begin(), sub.end());
  }
  if (scale != Vec3(1.0f))
    for (auto& v : data->vertices) v *= scale;
  out.mesh = data;
  return true;
}

void RailCollider::describe(TypeBuilder<RailCollider>& b) {
  describeBase(b);
  b.field("positions", &RailCollider::positions)
      .field("tangents", &RailCollider::tangents)
      .field("ups", &RailCollider::ups)
      .field("width", &RailCollider::width);
}

void RailCollider::setCentreLine(const CentreLine& line) {
  positions = line.position;
  tangents = line.tangent;
  ups = line.up;
  refresh();
}

// Besides the mesh, this rebuilds line_, which configure() hands to the collider, so it has to run
// first. The object's scale is ignored: samples are used as given.
bool RailCollider::shape(ShapeDesc& out, const Vec3&) const {
  auto* self = const_cast<RailCollider*>(this);
  self->line_ = std::make_shared<CentreLine>();
  // Two samples are the least that make a segment. Otherwise line_ stays empty, and a warning
  // follows unless there are no positions at all.
  if (positions.size() >= 2 && tangents.size() == positions.size() && ups.size() == positions.size()) {
    self->line_->position = positions;
    self->line_->tangent = tangents;
    self->line_->up = ups;
    // Normalizing a zero vector would give NaN, so such samples fall back to z for the tangent and
    // y for the up vector.
    for (auto& t : self->line_->tangent) t = glm::length(t) > 0 ? glm::normalize(t) : Vec3(0, 0, 1);
    for (auto& u : self->line_->up) u = glm::length(u) > 0 ? glm::normalize(u) : Vec3(0, 1, 0);
  } else if (!positions.empty()) {
    log::warning("physics: rail " + sceneObject().path() +
                 " needs as many tangents and up vectors as positions, and two at least");
  }
  // The size is unsigned, so an empty line must not reach the subtraction, which would wrap to a
  // huge last index.
  self->strip_ = std::make_shared<MeshData>(
      sweepRailProfile(*line_, RailProfile::flatStrip(width), 0, line_->size() ? line_->size() - 1 : 0));
  out.type = ShapeType::Mesh;
  out.mesh = strip_;
  return true;
}

// Carrying a centre line is what makes a collider count as a rail in the world's rail queries.
// Without a usable one it gets none.
void RailCollider::configure(Collider& c) {
  if (line_ && line_->size() >= 2) c.setCentreLine(line_);
}

// ---------------------------------------------------------------------------------------------
// Joints

void JointBase::onEnable() {
  system_ = systemOrWarn();
  if (system_) system_->add(this);
}

void JointBase::onDisable() {
  // Out of the system's list, so the system cannot clear this pointer when it goes: drop it now.
  if (system_) system_->remove(this);
  system_ = nullptr;
}

// After onDisable() system_ is already null, so removal does not run twice.
void JointBase::onDestroy() {
  if (system_) system_->remove(this);
  system_ = nullptr;
}

// Null ties the owner to its current place in the world. The same null is passed when b has no
// body at this moment.
void JointBase::setConnectedBody(Rigidbody* b) {
  connectedBody = b;
  if (joint_) joint_->setConnected(b ? b->body() : nullptr);
  if (system_) system_->structureDirty_ = true;
}

void JointBase::setAnchor(const Vec3& a) {
  if (!finite(a)) {
    log::warning("physics: non-finite joint anchor on " + sceneObject().path() + " ignored");
    return;
  }
  anchor = a;
  if (joint_) joint_->setAnchor(a);
}

Vec3 JointBase::connectedAnchor() const { return joint_ ? joint_->connectedAnchor() : Vec3(0.0f); }

void HingeJoint::describe(TypeBuilder<HingeJoint>& b) {
  describeBase(b);
  b.field("axis", &HingeJoint::axis)
      .field("useLimits", &HingeJoint::useLimits)
      .field("min", &HingeJoint::min)
      .field("max", &HingeJoint::max);
}

void HingeJoint::setAxis(const Vec3& a) {
  axis = a;
  if (joint()) joint()->setAxis(a);
}

void HingeJoint::setLimits(bool use, float minDegrees, float maxDegrees) {
  useLimits = use;
  min = minDegrees;
  max = maxDegrees;
  if (joint()) joint()->setLimits(use, min, max);
}

// Applies the stored fields to the joint, so an axis or limits set while there was none still take
// effect.
void HingeJoint::configure(Joint& j) {
  j.setAxis(axis);
  j.setLimits(useLimits, min, max);
}

void BallJoint::describe(TypeBuilder<BallJoint>& b) { describeBase(b); }

// ---------------------------------------------------------------------------------------------
// Bogie guide

void BogieGuide::describe(TypeBuilder<BogieGuide>& b) {
  b.field("maxCorrection", &BogieGuide::maxCorrection)
      .field("maxError", &BogieGuide::maxError)
      .field("impulseFactor", &BogieGuide::impulseFactor)
      .field("weightShare", &BogieGuide::weightShare)
      .field("hold", &BogieGuide::hold)
      .field("rollingResistance", &BogieGuide::rollingResistance)
      .field("supportSpacing", &BogieGuide::supportSpacing);
}

void BogieGuide::onEnable() {
  system_ = systemOrWarn();
  if (system_) system_->add(this);
}

void BogieGuide::onDisable() {
  // Out of the system's list, so the system cannot clear this pointer when it goes: drop it now.
  if (system_) system_->remove(this);
  system_ = nullptr;
}

// Does nothing when onDisable() has already dropped the pointer.
void BogieGuide::onDestroy() {
  if (system_) system_->remove(this);
  system_ = nullptr;
}

}  // namespace platform::physics
