#pragma once
// Whether a vehicle is driven by physics or runs along splines.
namespace Varnock::RailroadSystem {

enum class TrainType { PhysicsBased = 0, SplineBased = 1 };

}  // namespace Varnock::RailroadSystem
