#include "CargoSounds.h"

#include <algorithm>
#include <cmath>

namespace sounds {
namespace {

constexpr double kTau = 6.283185307179586;

struct Grains {  // deterministic noise, seeded per clip so the three differ
  std::uint32_t state;
  float next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return static_cast<float>(state) / 2147483648.0f - 1.0f;
  }
  float unit() { return 0.5f * (next() + 1.0f); }
};

void peak(std::vector<float>& s, float p) {
  float m = 0;
  for (float v : s) m = std::max(m, std::fabs(v));
  if (m > 0)
    for (float& v : s) v *= p / m;
}

// Coal or ore pouring down a chute into a hopper: a hiss of fine material under the knocks of
// lumps landing, each a short low-passed crack; `lumps` per second sets how coarse the load is.
Sound pour(const char* name, std::uint32_t seed, double seconds, double lumps, float tone) {
  Grains g{seed};
  std::vector<float> s(static_cast<size_t>(seconds * kSampleRate), 0.0f);
  float lp = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    const double t = static_cast<double>(i) / kSampleRate;
    const double swell = 0.6 + 0.4 * std::sin(kTau * (0.7 + 0.1 * (seed % 3)) * t);
    lp += 0.15f * (g.next() - lp);
    const double fade = std::min(1.0, std::min(t / 0.08, (seconds - t) / 0.15));
    s[i] = static_cast<float>(0.35 * lp * swell * fade);
  }
  const int count = static_cast<int>(seconds * lumps);
  for (int k = 0; k < count; ++k) {
    const double at = g.unit() * (seconds - 0.1);
    const double pitch = tone * (0.6 + 0.8 * g.unit());
    const float loud = 0.3f + 0.7f * g.unit();
    const size_t start = static_cast<size_t>(at * kSampleRate);
    float y = 0;
    for (size_t j = 0; j < static_cast<size_t>(0.06 * kSampleRate) && start + j < s.size(); ++j) {
      const double u = static_cast<double>(j) / kSampleRate;
      y += 0.35f * (g.next() - y);
      const double ring = std::sin(kTau * 180.0 * pitch * u);
      s[start + j] += static_cast<float>(loud * std::exp(-u * 70.0) * (0.7 * y + 0.5 * ring));
    }
  }
  peak(s, 0.8f);
  return {name, false, s};
}

// A heavier, slower-firing diesel than the lead locomotive's, so the two are told apart.
Sound heavyDiesel() {
  const double len = 2.0;
  std::vector<float> s(static_cast<size_t>(len * kSampleRate), 0.0f);
  const double firing = std::round(22.0 * len) / len;
  Grains g{0x5eedu};
  float lp = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    const double t = static_cast<double>(i) / kSampleRate;
    const double ph = std::fmod(t * firing, 1.0);
    const double pulse = std::exp(-ph * 7.0);
    lp += 0.06f * (g.next() - lp);
    const double body = 0.6 * std::sin(kTau * firing * t) + 0.35 * std::sin(kTau * 2 * firing * t) +
                        0.2 * std::sin(kTau * 4 * firing * t) + 0.1 * std::sin(kTau * 7 * firing * t);
    s[i] = static_cast<float>(body * (0.4 + 0.6 * pulse) + 0.5 * lp * pulse);
  }
  peak(s, 0.8f);
  return {"diesel_engine_heavy", true, s};
}

}  // namespace

std::vector<Sound> cargoSounds() {
  return {pour("loading_coal_1", 0x2468acefu, 1.4, 14, 1.0f), pour("loading_coal_2", 0x13579bdfu, 1.1, 22, 1.3f),
          pour("loading_coal_3", 0x0badf00du, 1.7, 9, 0.8f), heavyDiesel()};
}

}  // namespace sounds
