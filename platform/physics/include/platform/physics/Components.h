#pragma once
// The physics components content attaches to scene objects: bodies, colliders, joints, rails
// and bogie guides, and the physics material asset. The physics system runs them.
#include <memory>
#include <vector>

#include "platform/core/Content.h"
#include "platform/core/Registry.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/Rail.h"
#include "platform/physics/World.h"

namespace platform::geometry {
class Mesh;
}

namespace platform::physics {

class PhysicsSystem;

// Friction and bounciness of a collider's surface.
class PhysicsMaterial : public DataAsset {
 public:
  float friction = 0.6f;
  float bounciness = 0.0f;
  static void describe(TypeBuilder<PhysicsMaterial>& b);
};

// A rigid body; colliders on its object and below it (down to the next body) are its shape.
class Rigidbody : public Component {
 public:
  float mass = 1.0f;
  float drag = 0.0f;
  float angularDrag = 0.05f;
  float maxAngularVelocity = 7.0f;
  bool useGravity = true;
  bool isKinematic = false;
  int constraints = 0;  // Freeze flags
  static void describe(TypeBuilder<Rigidbody>& b);

  Vec3 velocity() const;
  void setVelocity(const Vec3& v);
  Vec3 angularVelocity() const;
  void setAngularVelocity(const Vec3& w);
  void addForce(const Vec3& f, ForceMode mode = ForceMode::Force);
  void addTorque(const Vec3& t, ForceMode mode = ForceMode::Force);
  void setMass(float m);
  void setDrag(float d);
  void setAngularDrag(float d);
  void setMaxAngularVelocity(float w);
  void setUseGravity(bool g);
  void setKinematic(bool k);
  void setConstraints(int flags);
  void sleep();
  void wakeUp();
  bool isSleeping() const;
  // The body in the world, once the component has been enabled.
  Body* body() const { return body_; }

  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;

 private:
  friend class PhysicsSystem;
  void apply();
  Body* body_ = nullptr;
  PhysicsSystem* system_ = nullptr;
  std::uint64_t syncedVersion_ = 0;
};

// Base of the colliders: a shape that belongs to the nearest rigid body at or above its object,
// or is static when there is none.
class ColliderBase : public Component {
 public:
  bool isTrigger = false;
  Vec3 center{0.0f};
  std::shared_ptr<PhysicsMaterial> material;
  template <class B> static void describeBase(B& b) {
    b.field("isTrigger", &ColliderBase::isTrigger)
        .field("center", &ColliderBase::center)
        .field("material", &ColliderBase::material);
  }

  // The body this collider belongs to, or null when static.
  Rigidbody* attachedRigidbody() const { return owner_.get(); }
  Collider* collider() const { return collider_; }
  void setTrigger(bool t);
  void setMaterial(std::shared_ptr<PhysicsMaterial> m);
  // Rebuilds the shape after its fields changed.
  void refresh();

  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;

 protected:
  virtual bool shape(ShapeDesc& out, const Vec3& scale) const = 0;
  virtual void configure(Collider&) {}

 private:
  friend class PhysicsSystem;
  Collider* collider_ = nullptr;
  Ref<Rigidbody> owner_;
  PhysicsSystem* system_ = nullptr;
  std::uint64_t syncedVersion_ = 0, syncedOwnerVersion_ = 0;
  bool stale_ = true;
};

class BoxCollider : public ColliderBase {
 public:
  Vec3 size{1.0f};
  static void describe(TypeBuilder<BoxCollider>& b);

 protected:
  bool shape(ShapeDesc& out, const Vec3& scale) const override;
};

class SphereCollider : public ColliderBase {
 public:
  float radius = 0.5f;
  static void describe(TypeBuilder<SphereCollider>& b);

 protected:
  bool shape(ShapeDesc& out, const Vec3& scale) const override;
};

class CapsuleCollider : public ColliderBase {
 public:
  float radius = 0.5f;
  float height = 2.0f;
  int direction = 1;  // 0 x, 1 y, 2 z
  static void describe(TypeBuilder<CapsuleCollider>& b);

 protected:
  bool shape(ShapeDesc& out, const Vec3& scale) const override;
};

class MeshCollider : public ColliderBase {
 public:
  std::shared_ptr<geometry::Mesh> sharedMesh;
  static void describe(TypeBuilder<MeshCollider>& b);
  // Geometry made in code instead of a mesh asset.
  void setMeshData(std::shared_ptr<const MeshData> data);

 protected:
  bool shape(ShapeDesc& out, const Vec3& scale) const override;
  std::shared_ptr<const MeshData> data_;
};

// A rail: the running strip swept along the centre line it carries, in its object's frame.
// Trains find it by their bogie guides' rays while it is active.
class RailCollider : public ColliderBase {
 public:
  std::vector<Vec3> positions, tangents, ups;
  float width = 3.2f;
  static void describe(TypeBuilder<RailCollider>& b);
  void setCentreLine(const CentreLine& line);

 protected:
  bool shape(ShapeDesc& out, const Vec3& scale) const override;
  void configure(Collider& c) override;
  std::shared_ptr<CentreLine> line_;
  std::shared_ptr<MeshData> strip_;
};

// Hinge and ball joints from this object's body to a connected body (or to the world when none).
class JointBase : public Component {
 public:
  Ref<Rigidbody> connectedBody;
  Vec3 anchor{0.0f};
  template <class B> static void describeBase(B& b) {
    b.field("connectedBody", &JointBase::connectedBody).field("anchor", &JointBase::anchor);
  }
  void setConnectedBody(Rigidbody* b);
  Rigidbody* getConnectedBody() const { return connectedBody.get(); }
  void setAnchor(const Vec3& a);
  Vec3 connectedAnchor() const;
  Joint* joint() const { return joint_; }

  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;

 protected:
  virtual Joint::Kind kind() const = 0;
  virtual void configure(Joint&) {}

 private:
  friend class PhysicsSystem;
  Joint* joint_ = nullptr;
  Rigidbody* builtOwner_ = nullptr;
  PhysicsSystem* system_ = nullptr;
};

class HingeJoint : public JointBase {
 public:
  Vec3 axis{0, 1, 0};
  bool useLimits = false;
  float min = 0.0f, max = 0.0f;  // degrees
  static void describe(TypeBuilder<HingeJoint>& b);
  void setAxis(const Vec3& a);
  void setLimits(bool use, float minDegrees, float maxDegrees);

 protected:
  Joint::Kind kind() const override { return Joint::Kind::Hinge; }
  void configure(Joint& j) override;
};

class BallJoint : public JointBase {
 public:
  static void describe(TypeBuilder<BallJoint>& b);

 protected:
  Joint::Kind kind() const override { return Joint::Kind::Ball; }
};

// Keeps a bogie on the centre line of the active rail under it. Sits on the bogie's pivot at the
// running surface, on or below the vehicle's body.
class BogieGuide : public Component {
 public:
  float maxCorrection = 0.02f;
  float maxError = 0.3f;
  float impulseFactor = 8.0f;
  float weightShare = 0.5f;
  bool hold = true;
  float rollingResistance = 0.05f;
  float supportSpacing = 1.5f;
  static void describe(TypeBuilder<BogieGuide>& b);

  bool onRail() const { return guide_ && guide_->onRail(); }
  RailGuide* guide() const { return guide_; }

  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;

 private:
  friend class PhysicsSystem;
  RailGuide* guide_ = nullptr;
  Rigidbody* builtOwner_ = nullptr;
  PhysicsSystem* system_ = nullptr;
};

}  // namespace platform::physics
