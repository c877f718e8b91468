#pragma once
// A chance in percent, drawn from the run's seeded generator.
namespace Varnock::RailroadSystem {

class Probability {
 public:
  // True when a uniform integer in 1 … 100 is at most randomProbability.
  static bool RandomEvent(int randomProbability);
};

}  // namespace Varnock::RailroadSystem
