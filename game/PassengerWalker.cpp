/*
 * Moves a figure towards one point at a time, converting it from the frame's coordinates to the
 * world each frame, so a moving coach carries the target along. Enabled walkers list themselves,
 * and PlatformPassengers sends idle ones from that list on their way with WalkTo.
 */
#include "game/PassengerWalker.h"

#include <algorithm>
#include <cmath>

namespace {
std::vector<PassengerWalker*>& registry() {
  static std::vector<PassengerWalker*> all;
  return all;
}
}  // namespace

void PassengerWalker::describe(platform::TypeBuilder<PassengerWalker>& b) { b.field("speed", &PassengerWalker::speed); }
PLATFORM_REGISTER(PassengerWalker);

const std::vector<PassengerWalker*>& PassengerWalker::All() { return registry(); }

void PassengerWalker::onEnable() {
  if (std::find(registry().begin(), registry().end(), this) == registry().end()) registry().push_back(this);
}

void PassengerWalker::onDisable() { std::erase(registry(), this); }
void PassengerWalker::onDestroy() { std::erase(registry(), this); }

void PassengerWalker::WalkTo(const std::vector<platform::Vec3>& points, platform::Transform* frame, float delay) {
  points_ = points;
  frame_.reset(frame);
  // Tells a walk without a frame from one whose frame is gone, as frame_ is empty in both.
  hasFrame_ = frame != nullptr;
  next_ = 0;
  wait_ = std::max(0.0f, delay);
  ++walks_;
}

void PassengerWalker::onFrame() {
  if (!Walking()) return;
  if (hasFrame_ && !frame_) {  // the coach or platform is gone: stand where it is
    next_ = points_.size();
    return;
  }
  const float dt = platform::Time::deltaTime();
  if (wait_ > 0) {
    wait_ -= dt;
    return;
  }
  platform::Transform& t = transform();
  const platform::Vec3 target = hasFrame_ ? frame_->transformPoint(points_[next_]) : points_[next_];
  platform::Vec3 d = target - t.position();
  const float dist = glm::length(d);
  const float step = speed * dt;
  // At 1.3 m/s and 0.02 s a step is 0.026 m; anything nearer snaps to the point, which prevents
  // overshooting.
  if (dist <= step || dist < 1e-4f) {
    t.setPosition(target);
    ++next_;
    return;
  }
  d /= dist;
  t.setPosition(t.position() + d * step);
  // Height is dropped to keep the figure upright; a near-vertical move gives no heading.
  if (std::abs(d.x) + std::abs(d.z) > 1e-3f) t.setRotation(platform::math::lookRotation(platform::Vec3(d.x, 0, d.z)));
}
