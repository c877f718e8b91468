#pragma once
// Test double of the engine's physics components for the train's logic tests: the same names and
// fields, but bodies only move by their velocity each step (no gravity, contacts, joints or rail
// guides). A body whose position is frozen stays put; bodies under another body ride with it.
#include <vector>

#include "platform/core/Core.h"

namespace platform::physics {

enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };

class Rigidbody : public Component {
 public:
  float mass = 1.0f;
  float drag = 0.0f;
  float angularDrag = 0.05f;
  float maxAngularVelocity = 7.0f;
  bool useGravity = true;
  bool isKinematic = false;
  int constraints = 0;

  Vec3 velocity() const { return velocity_; }
  void setVelocity(const Vec3& v) { velocity_ = v; }
  Vec3 angularVelocity() const { return angularVelocity_; }
  void setAngularVelocity(const Vec3& w) { angularVelocity_ = w; }
  void addForce(const Vec3& f, ForceMode mode = ForceMode::Force) {
    lastForce = f;
    lastForceMode = mode;
  }
  void setAngularDrag(float d) { angularDrag = d; }
  void setMaxAngularVelocity(float w) { maxAngularVelocity = w; }
  void setConstraints(int flags) { constraints = flags; }

  Vec3 lastForce{0.0f};
  ForceMode lastForceMode = ForceMode::Force;

  void onEnable() override { all().push_back(this); }
  void onDisable() override { std::erase(all(), this); }
  static std::vector<Rigidbody*>& all();
  static void describe(TypeBuilder<Rigidbody>& t);

 private:
  Vec3 velocity_{0.0f}, angularVelocity_{0.0f};
};

class ColliderBase : public Component {
 public:
  bool isTrigger = false;
  Vec3 center{0.0f};
};

class BoxCollider : public ColliderBase {
 public:
  Vec3 size{1.0f};
  static void describe(TypeBuilder<BoxCollider>& t);
};

class JointBase : public Component {
 public:
  Ref<Rigidbody> connectedBody;
  Vec3 anchor{0.0f};
  void setConnectedBody(Rigidbody* b) { connectedBody.reset(b); }
  Rigidbody* getConnectedBody() const { return connectedBody.get(); }
  void setAnchor(const Vec3& a) { anchor = a; }
};

class HingeJoint : public JointBase {
 public:
  Vec3 axis{0, 1, 0};
  bool useLimits = false;
  float min = 0.0f, max = 0.0f;
  static void describe(TypeBuilder<HingeJoint>& t);
};

class BallJoint : public JointBase {
 public:
  static void describe(TypeBuilder<BallJoint>& t);
};

class BogieGuide : public Component {
 public:
  float maxCorrection = 0.02f;
  float maxError = 0.3f;
  float impulseFactor = 8.0f;
  float weightShare = 0.5f;
  bool hold = true;
  float rollingResistance = 0.05f;
  float supportSpacing = 1.5f;
  static void describe(TypeBuilder<BogieGuide>& t);
};

// Steps every body: position += velocity × dt.
class KinematicWorld : public System {
 public:
  void physicsStep(float dt) override;
};

}  // namespace platform::physics
