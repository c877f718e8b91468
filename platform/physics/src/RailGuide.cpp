#include <algorithm>
#include <cmath>

#include <btBulletDynamicsCommon.h>

#include "platform/physics/Rail.h"
#include "Native.h"

namespace platform::physics {

namespace {

// The guide's rows as a Bullet constraint between the vehicle body and the fixed world.
class GuideConstraint : public btTypedConstraint {
 public:
  GuideConstraint(btRigidBody& rb, RailGuide& g) : btTypedConstraint(D6_CONSTRAINT_TYPE, rb), guide_(g) {}

  void getInfo1(btConstraintInfo1* info) override {
    int n = guide_.rowCount;
    info->m_numConstraintRows = n;
    info->nub = 6 - n;
  }

  void getInfo2(btConstraintInfo2* info) override {
    for (int row = 0; row < guide_.rowCount; ++row) {
      const RailGuide::Row& r = guide_.rows[row];
      int s = row * info->rowskip;
      btVector3 n = toBt(r.axis);
      btVector3 arm = toBt(r.point) - m_rbA.getCenterOfMassPosition();
      btVector3 c = arm.cross(n);
      for (int k = 0; k < 3; ++k) {
        info->m_J1linearAxis[s + k] = n[k];
        info->m_J1angularAxis[s + k] = c[k];
      }
      info->m_constraintError[s] = r.rhs;
      info->m_lowerLimit[s] = r.lo;
      info->m_upperLimit[s] = r.hi;
    }
  }

  void setParam(int, btScalar, int) override {}
  btScalar getParam(int, int) const override { return 0; }

 private:
  RailGuide& guide_;
};

// Where two pieces of track meet, the ray finds the piece the bogie is leaving as well as the one
// it is on: each piece's centre line (and strip) runs on a few metres past its end, straight, and on
// a curve that overrun parts from the true line (0.1 m after 3 m at 45 m radius). The piece under
// the bogie's true line is the one on whose line the bogie stands deepest inside, farthest from
// either end; with one rail under the bogie this is that rail.
bool findRailAtJoin(World& world, const Vec3& bogie, const Vec3& down, float above, float below, RailFrame& out,
                    RailCursor& cursor) {
  thread_local std::vector<Collider*> rails;
  world.raycastAllRails(bogie - down * above, down, above + below, rails);
  if (rails.empty()) return false;
  if (rails.size() == 1) return railFrameOn(rails.front(), bogie, out, &cursor);
  float bestDepth = -1.0f;
  RailCursor bestCursor = cursor;
  for (Collider* rail : rails) {
    RailCursor c = cursor;
    RailFrame f;
    if (!railFrameOn(rail, bogie, f, &c) || !(f.verticalError < above && f.verticalError > -below)) continue;
    const CentreLine& line = *rail->centreLine();
    const WorldPose pose = rail->worldPose();
    const Vec3 first = pose.position + pose.rotation * line.position.front();
    const Vec3 last = pose.position + pose.rotation * line.position.back();
    const float depth = std::min(glm::length(f.centre - first), glm::length(f.centre - last));
    if (depth > bestDepth) {
      bestDepth = depth;
      out = f;
      bestCursor = c;
    }
  }
  cursor = bestCursor;
  return bestDepth >= 0.0f;
}

}  // namespace

RailGuide* World::createRailGuide(Body* body, const RailGuideDesc& desc) {
  if (!body) return nullptr;
  auto g = std::unique_ptr<RailGuide>(new RailGuide());
  g->world_ = this;
  g->body_ = body;
  g->desc_ = desc;
  g->constraint_ = std::make_unique<GuideConstraint>(*body->rb_, *g);
  RailGuide* raw = g.get();
  guides_.push_back(std::move(g));
  dirty_ = true;
  return raw;
}

void World::destroyRailGuide(RailGuide* g) {
  if (!g) return;
  if (g->inWorld_) native()->removeConstraint(g->constraint_.get());
  for (auto& p : guides_)
    if (p.get() == g) p.reset();
  guides_.erase(std::remove(guides_.begin(), guides_.end(), nullptr), guides_.end());
}

void RailGuide::prepare(float h) {
  rowCount = 0;
  onRail_ = false;
  if (!enabled_ || body_->constraints() == kFreezeAll) {
    holding_ = false;
    return;
  }
  WorldPose pose = body_->pose();
  Vec3 bogie = pose.position + pose.rotation * desc_.bogie;
  Vec3 down = pose.rotation * Vec3(0, -1, 0);
  // Well inside the rail found last step, that rail is still the one under the bogie; near its ends,
  // or once it left the world, the ray looks again.
  bool found = false;
  if (lastRail_ && lastRail_->live()) {
    const CentreLine& line = *lastRail_->centreLine();
    std::size_t s = std::min(cursor_.segment, line.size() - 1);
    const float margin = 6.0f;
    if (glm::length(line.position[s] - line.position.front()) > margin &&
        glm::length(line.position[s] - line.position.back()) > margin)
      found = railFrameOn(lastRail_, bogie, frame_, &cursor_) && frame_.verticalError < desc_.rayAbove &&
              frame_.verticalError > -desc_.rayBelow;
  }
  if (!found) found = findRailAtJoin(*world_, bogie, down, desc_.rayAbove, desc_.rayBelow, frame_, cursor_);
  lastRail_ = found ? frame_.rail : nullptr;
  if (!found || std::abs(frame_.lateralError) > desc_.maxError || std::abs(frame_.verticalError) > desc_.maxError) {
    holding_ = false;
    return;
  }
  onRail_ = true;

  Collider* rail = frame_.rail;
  auto* railBody = rail->body_ ? btRigidBody::upcast(rail->object_.get()) : nullptr;
  auto railVelocity = [&](const Vec3& at) {
    if (!railBody) return Vec3(0.0f);
    btVector3 arm = toBt(at) - railBody->getCenterOfMassPosition();
    return fromBt(railBody->getLinearVelocity() + railBody->getAngularVelocity().cross(arm));
  };
  float g = std::max(glm::length(world_->settings().gravity), 1.0f);
  float limit = desc_.impulseFactor * desc_.weightShare * body_->mass() * g * h;
  auto correctionVelocity = [&](float error) {
    return std::clamp(error * desc_.correction, -desc_.maxCorrection, desc_.maxCorrection) / h;
  };
  auto add = [&](const Vec3& axis, const Vec3& point, float rhs, float lo, float hi) {
    Row& r = rows[rowCount++];
    r.axis = axis;
    r.point = point;
    r.rhs = rhs;
    r.lo = lo;
    r.hi = hi;
  };

  // The guiding row acts at centre-of-mass height so it puts no roll torque into the body.
  Vec3 point = pose.position + pose.rotation * Vec3(desc_.bogie.x, 0, desc_.bogie.z);
  add(frame_.lateral, point, -correctionVelocity(frame_.lateralError) + glm::dot(railVelocity(point), frame_.lateral),
      -limit, limit);

  if (desc_.hold && body_->velocityWrittenZero()) {
    WorldPose railPose = rail->worldPose();
    if (!holding_ || holdRail_ != rail->id()) {
      holdLocal_ = glm::conjugate(railPose.rotation) * (bogie - railPose.position);
      holdRail_ = rail->id();
      holding_ = true;
    }
    Vec3 held = railPose.position + railPose.rotation * holdLocal_;
    float error = glm::dot(bogie - held, frame_.tangent);
    add(frame_.tangent, point, -correctionVelocity(error) + glm::dot(railVelocity(point), frame_.tangent), -limit,
        limit);
  } else {
    holding_ = false;
    if (!body_->velocityWritten() && desc_.rollingResistance > 0) {
      // A free-rolling body slows at the rolling resistance until it stands.
      float r = desc_.weightShare * body_->mass() * desc_.rollingResistance * h;
      add(frame_.tangent, point, glm::dot(railVelocity(point), frame_.tangent), -r, r);
    }
  }

  if (desc_.support) {
    // Like a contact: may approach the surface by its gap within the step, pushed out when below it.
    float hi = desc_.supportImpulseFactor * 0.25f * body_->mass() * g * h;
    for (float side : {0.5f, -0.5f}) {
      Vec3 wheel = bogie + pose.rotation * Vec3(side * desc_.supportSpacing, 0, 0);
      float gap = glm::dot(wheel - frame_.centre, frame_.up);
      float rhs = gap > 0 ? -gap / h : -correctionVelocity(gap);
      add(frame_.up, wheel, rhs + glm::dot(railVelocity(wheel), frame_.up), 0.0f, hi);
    }
  }
}

}  // namespace platform::physics
