#pragma once
// A passenger figure's legs: walks it through a few points at walking pace, each point given in
// the frame of a transform (the coach it boards, the platform it alights onto), so a figure
// stepping into a coach keeps to the coach.
#include <vector>

#include "platform/core/Core.h"

class PassengerWalker : public platform::Component {
 public:
  float speed = 1.3f;  // m/s

  // Walks through `points` (in `frame`'s local frame; world points without one) after `delay` s.
  void WalkTo(const std::vector<platform::Vec3>& points, platform::Transform* frame, float delay = 0);
  bool Walking() const { return next_ < points_.size(); }
  int Walks() const { return walks_; }

  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;
  void onFrame() override;

  // Every walker of the running scene that is enabled, for the platforms to choose from.
  static const std::vector<PassengerWalker*>& All();

  static void describe(platform::TypeBuilder<PassengerWalker>& b);

 private:
  std::vector<platform::Vec3> points_;
  platform::Ref<platform::Transform> frame_;
  bool hasFrame_ = false;
  std::size_t next_ = 0;
  float wait_ = 0;
  int walks_ = 0;
};
