#pragma once
// The settings a spline follower and its chain share: speed units, end behaviours, pauses, chain ends.
namespace Varnock::Splines {

enum class SplineFollowerSpeedUnit { ms = 0, kph = 1, mph = 2, kn = 3 };
enum class SplineFollowerBehaviour { StopAtTheEnd = 0, Loop = 1, BackAndForward = 2 };
enum class SplineFollowerStops { Disabled = 0, LastSpline = 1, EachSpline = 2 };
enum class LinkedFollowerBehaviour { Wrap = 0, Overflow = 1 };

}  // namespace Varnock::Splines
