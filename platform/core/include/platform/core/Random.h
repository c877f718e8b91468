#pragma once
// The game run's one seeded random generator.
#include <cstdint>

namespace platform {

class Random {
 public:
  static void seed(std::uint64_t s);
  // Seeds from the system's entropy, so each run differs, and answers the seed for a replay.
  static std::uint64_t seedFromSystem();
  static std::uint64_t currentSeed();
  // Integers in [a, b): b itself never comes; answers a when b <= a.
  static int range(int a, int b);
  // Floats in [a, b], both ends included.
  static float range(float a, float b);
  static float value();  // [0, 1]
};

}  // namespace platform
