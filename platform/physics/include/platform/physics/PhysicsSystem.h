#pragma once
// The engine's physics service: steps the world at the fixed step, keeps bodies and transforms in
// step both ways, and reports trigger enters, stays and leaves to the components on both sides.
#include <vector>

#include "platform/core/Engine.h"
#include "platform/physics/Components.h"
#include "platform/physics/World.h"

namespace platform::physics {

struct RaycastHit {
  ColliderBase* collider = nullptr;
  Rigidbody* rigidbody = nullptr;
  Vec3 point{0.0f};
  Vec3 normal{0.0f};
  float distance = 0.0f;
};

class PhysicsSystem final : public System {
 public:
  explicit PhysicsSystem(const Settings& settings = {});
  ~PhysicsSystem() override;
  // The system of the current engine, or null (components then warn once and stay out).
  static PhysicsSystem* current();

  World& world() { return world_; }

  bool raycast(const Vec3& origin, const Vec3& direction, float maxDistance, RaycastHit& hit,
               std::uint32_t layerMask = ~0u, bool hitTriggers = false);
  std::vector<ColliderBase*> overlapSphere(const Vec3& centre, float radius, std::uint32_t layerMask = ~0u,
                                           bool hitTriggers = false);
  // Brings transforms written by code, and enable/disable changes, into the world.
  void sync();

  void beforePhysicsStep() override;
  void physicsStep(float dt) override;
  void afterPhysicsStep() override;
  void sceneUnloading() override;

 private:
  friend class Rigidbody;
  friend class ColliderBase;
  friend class JointBase;
  friend class BogieGuide;
  void add(Rigidbody* r);
  void remove(Rigidbody* r);
  void add(ColliderBase* c);
  void remove(ColliderBase* c);
  void add(JointBase* j);
  void remove(JointBase* j);
  void add(BogieGuide* g);
  void remove(BogieGuide* g);
  void releaseCollider(ColliderBase& c);
  void buildCollider(ColliderBase& c);
  void buildJoint(JointBase& j);
  void buildGuide(BogieGuide& g);
  void dispatch(const TriggerEvent& e);

  World world_;
  std::vector<Rigidbody*> bodies_;
  std::vector<ColliderBase*> colliders_;
  std::vector<JointBase*> joints_;
  std::vector<BogieGuide*> guides_;
  std::vector<TriggerEvent> events_;  // this step's reports, kept to reuse the memory
  bool structureDirty_ = true;
};

}  // namespace platform::physics
