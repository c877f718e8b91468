/*
 * Draws a percentage chance: at 30, draws 1 to 30 succeed; 0 never does and 100 always does.
 */
#include "train/Probability.h"

#include "platform/core/Random.h"

namespace Varnock::RailroadSystem {

bool Probability::RandomEvent(int randomProbability) {
  const int r = platform::Random::range(1, 101);
  return r <= randomProbability;
}

}  // namespace Varnock::RailroadSystem
