#pragma once
// Test double of the engine's rigid body for the train's logic tests: bodies move by their
// velocity each step and nothing else (no gravity, contacts or joints). Frozen bodies stay put.
#include <vector>

#include "platform/core/Core.h"

namespace platform::physics {

enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };

class Rigidbody : public Component {
 public:
  Vec3 velocity() const { return velocity_; }
  void setVelocity(const Vec3& v) { velocity_ = v; }
  Vec3 angularVelocity() const { return angularVelocity_; }
  void setAngularVelocity(const Vec3& w) { angularVelocity_ = w; }
  void addForce(const Vec3& f, ForceMode mode = ForceMode::Force) {
    lastForce = f;
    lastForceMode = mode;
  }
  float angularDrag() const { return angularDrag_; }
  void setAngularDrag(float d) { angularDrag_ = d; }
  float maxAngularVelocity() const { return maxAngularVelocity_; }
  void setMaxAngularVelocity(float w) { maxAngularVelocity_ = w; }
  int constraints() const { return constraints_; }
  void setConstraints(int flags) { constraints_ = flags; }

  Vec3 lastForce{0.0f};
  ForceMode lastForceMode = ForceMode::Force;
  int initialConstraints = 0;
  float mass = 1;

  void onCreate() override { constraints_ = initialConstraints; }
  void onEnable() override { all().push_back(this); }
  void onDisable() override { std::erase(all(), this); }
  static std::vector<Rigidbody*>& all();
  static void describe(TypeBuilder<Rigidbody>& t) { t.field("mass", &Rigidbody::mass).field("constraints", &Rigidbody::initialConstraints); }

 private:
  Vec3 velocity_{0.0f}, angularVelocity_{0.0f};
  float angularDrag_ = 0.05f, maxAngularVelocity_ = 7.0f;
  int constraints_ = 0;
};

// Steps every body: position += velocity × dt unless its position is frozen.
class KinematicWorld : public System {
 public:
  void physicsStep(float dt) override;
};

}  // namespace platform::physics
