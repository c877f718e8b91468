#pragma once
// The units a locomotive's speed ceiling and rates are given in.
namespace Varnock::RailroadSystem {

enum class SpeedUnits { kph = 0, mph = 1 };

}  // namespace Varnock::RailroadSystem
