#pragma once
// What a coupler tells about itself: which end it is and what kind of car it belongs to.
namespace Varnock::RailroadSystem {

class ITrainCarCoupler {
 public:
  virtual ~ITrainCarCoupler() = default;
  virtual bool IsBackJoint() const = 0;
  virtual bool IsLocomotive() const = 0;
  virtual bool IsWagon() const = 0;
};

}  // namespace Varnock::RailroadSystem
