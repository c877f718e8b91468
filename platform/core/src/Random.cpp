#include "platform/core/Random.h"

#include <cstdint>
#include <random>

namespace platform {
namespace {
std::uint64_t g_seed = 12345;
std::mt19937_64& gen() {
  static std::mt19937_64 g(g_seed);
  return g;
}
}  // namespace

void Random::seed(std::uint64_t s) {
  g_seed = s;
  gen().seed(s);
}
std::uint64_t Random::seedFromSystem() {
  std::random_device device;
  const std::uint64_t s = (static_cast<std::uint64_t>(device()) << 32) ^ device();
  seed(s);
  return s;
}
std::uint64_t Random::currentSeed() { return g_seed; }
int Random::range(int a, int b) {
  if (b <= a) return a;
  // Drawn by hand rather than with std::uniform_int_distribution, whose algorithm differs between
  // C++ libraries: a seed gives the same game on the desktop and in the browser.
  const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(b) - a);
  const std::uint64_t limit = UINT64_MAX - UINT64_MAX % span;  // whole multiples of span only
  std::uint64_t r = gen()();
  while (r >= limit) r = gen()();
  return static_cast<int>(static_cast<std::int64_t>(a) + static_cast<std::int64_t>(r % span));
}
float Random::range(float a, float b) {
  if (b < a) std::swap(a, b);
  if (a == b) return a;
  // Draw from a closed interval: 2^24 equally spaced steps including both ends.
  std::uint64_t r = gen()() >> 40;  // 24 bits
  return a + (b - a) * (static_cast<float>(r) / 16777215.0f);
}
float Random::value() { return range(0.0f, 1.0f); }

}  // namespace platform
