/*
 * Synthesizes the simulator's sound effects from sines and filtered noise, and packs sample
 * buffers as WAV bytes. Each generator fills a float buffer one sample at a time, shapes it with
 * envelopes, scales it to a chosen peak with normalise and returns it with a name and a flag,
 * which is true for sounds built to repeat. Those repeating sounds need every periodic part to
 * complete whole cycles in the buffer and their noise to be filtered circularly, or the join would
 * click. makeAll gathers these sounds and the cargo ones; toWav encodes one buffer and knows
 * nothing of names or looping.
 */
#include "SoundSynth.h"

#include "CargoSounds.h"

#include <algorithm>
#include <cmath>

namespace sounds {
namespace {

constexpr double kTau = 6.283185307179586;

// Small deterministic noise source: the same bytes on every machine.
struct Noise {
  // Must never be zero: the shifts and xors would then yield zero for ever. Every
  // default-constructed Noise starts the same sequence, so adding or reordering next() calls
  // changes all the samples that follow.
  std::uint32_t state = 0x1234567u;
  float next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return static_cast<float>(state) / 2147483648.0f - 1.0f;
  }
};

std::vector<float> zeros(double seconds) { return std::vector<float>(static_cast<size_t>(seconds * kSampleRate), 0.0f); }

// One-pole low-pass run twice round the buffer so the filtered loop is periodic.
void circularLowPass(std::vector<float>& s, float alpha) {
  float y = 0;
  for (int pass = 0; pass < 2; ++pass)
    for (float& v : s) {
      // The first pass only warms up y and leaves the samples alone. The second therefore starts
      // from the filter state at the buffer's end, as if the loop had already been playing. A
      // smaller alpha gives a duller sound.
      y += alpha * (v - y);
      if (pass == 1) v = y;
    }
}

void normalise(std::vector<float>& s, float peak) {
  float m = 0;
  for (float v : s) m = std::max(m, std::fabs(v));
  // A silent buffer stays silent instead of being divided by zero.
  if (m > 0)
    for (float& v : s) v *= peak / m;
}

// Frequency rounded so that a whole number of cycles fits the loop.
double fit(double hz, double loopSeconds) { return std::max(1.0, std::round(hz * loopSeconds)) / loopSeconds; }

Sound dieselLoop() {
  const double len = 2.0;
  auto s = zeros(len);
  Noise n;
  std::vector<float> grit = zeros(len);
  for (float& v : grit) v = n.next();
  circularLowPass(grit, 0.08f);
  // 28 Hz over 2 s is 56 whole cycles, so fit leaves it unchanged; 0.1 Hz would round to no cycles
  // and be raised to one, giving 0.5 Hz.
  const double firing = fit(28.0, len);  // cylinder firing rate at idle
  for (size_t i = 0; i < s.size(); ++i) {
    double t = static_cast<double>(i) / kSampleRate;
    double ph = std::fmod(t * firing, 1.0);
    // Falls from 1 to about 0.0001 within a firing, then jumps back to 1. The sines in body all
    // cross zero at that moment, so the jump puts no step into them.
    double pulse = std::exp(-ph * 9.0);  // each firing a decaying thump
    double body = 0.55 * std::sin(kTau * fit(firing, len) * t) + 0.3 * std::sin(kTau * fit(firing * 2, len) * t) +
                  0.18 * std::sin(kTau * fit(firing * 3.0, len) * t) + 0.08 * std::sin(kTau * fit(firing * 5.0, len) * t);
    s[i] = static_cast<float>(body * (0.45 + 0.55 * pulse) + 0.35 * grit[i] * pulse);
  }
  normalise(s, 0.8f);
  return {"diesel_engine", true, s};
}

Sound electricHum() {
  const double len = 2.0;
  auto s = zeros(len);
  for (size_t i = 0; i < s.size(); ++i) {
    double t = static_cast<double>(i) / kSampleRate;
    // 100, 200 and 300 Hz and the 2 Hz tremolo already make whole cycles in 2 s; a new length must
    // keep that true or pass them through fit.
    s[i] = static_cast<float>(0.5 * std::sin(kTau * 100 * t) + 0.25 * std::sin(kTau * 200 * t) +
                              0.12 * std::sin(kTau * 300 * t) + 0.06 * std::sin(kTau * fit(1150, len) * t) *
                                                                     (0.6 + 0.4 * std::sin(kTau * 2 * t)));
  }
  normalise(s, 0.6f);
  return {"electric_hum", true, s};
}

Sound wheelRumble() {
  const double len = 3.0;
  auto s = zeros(len);
  Noise n;
  for (float& v : s) v = n.next();
  circularLowPass(s, 0.05f);
  auto hiss = zeros(len);
  // Carries on with the same noise source, so the hiss is not a copy of the noise under the
  // rumble.
  for (float& v : hiss) v = n.next();
  circularLowPass(hiss, 0.4f);
  for (size_t i = 0; i < s.size(); ++i) {
    double t = static_cast<double>(i) / kSampleRate;
    s[i] = s[i] * static_cast<float>(1.0 + 0.25 * std::sin(kTau * fit(3.0, len) * t)) + 0.08f * hiss[i];
  }
  normalise(s, 0.7f);
  return {"wheel_rumble", true, s};
}

// Mixes one knock into s by adding, so knocks may overlap, and stops early at the buffer's end.
// The envelope is down to about 0.5% after 0.12 s, so the cut is not heard. The noise source is
// shared by reference so that successive knocks differ.
void clack(std::vector<float>& s, double at, double pitch, Noise& n) {
  size_t start = static_cast<size_t>(at * kSampleRate);
  for (size_t k = 0; k < static_cast<size_t>(0.12 * kSampleRate) && start + k < s.size(); ++k) {
    double t = static_cast<double>(k) / kSampleRate;
    double env = std::exp(-t * 45.0);
    s[start + k] += static_cast<float>(env * (0.6 * std::sin(kTau * pitch * t) + 0.3 * std::sin(kTau * pitch * 2.7 * t) +
                                              0.4 * n.next()));
  }
}

Sound railJoint() {
  auto s = zeros(0.5);
  Noise n;
  clack(s, 0.0, 180, n);
  clack(s, 0.16, 170, n);  // the second bogie over the same joint
  normalise(s, 0.9f);
  return {"rail_joint", false, s};
}

Sound brakeSqueal() {
  const double len = 2.0;
  auto s = zeros(len);
  for (size_t i = 0; i < s.size(); ++i) {
    double t = static_cast<double>(i) / kSampleRate;
    double vib = std::sin(kTau * fit(5.0, len) * t);
    double f = fit(2200, len);
    // Phase modulation keeps the vibrato periodic over the loop.
    double ph = kTau * f * t + 3.0 * vib;
    // The 3 radian swing at 5 Hz moves the pitch by 3 * 5 = 15 Hz either way, between 2185 and
    // 2215 Hz.
    s[i] = static_cast<float>((0.6 + 0.2 * std::sin(kTau * fit(1.5, len) * t)) *
                              (std::sin(ph) + 0.3 * std::sin(2 * ph + 0.5)));
  }
  normalise(s, 0.5f);
  return {"brake_squeal", true, s};
}

Sound airRelease() {
  auto s = zeros(1.6);
  Noise n;
  float y = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    double t = static_cast<double>(i) / kSampleRate;
    // Rises from zero over 30 ms to avoid a click, then decays to about 3% by the end.
    double env = std::min(1.0, t / 0.03) * std::exp(-t * 2.2);
    y += 0.55f * (n.next() - y);
    s[i] = static_cast<float>(env * (n.next() - y * 0.6));
  }
  normalise(s, 0.7f);
  return {"air_release", false, s};
}

Sound horn() {
  auto s = zeros(1.8);
  const double notes[] = {311.1, 370.0, 466.2};  // a three-chime chord
  for (size_t i = 0; i < s.size(); ++i) {
    double t = static_cast<double>(i) / kSampleRate;
    // Fades in over 60 ms and out over the last 250 ms; the 1.8 must match the buffer length
    // above.
    double env = std::min(1.0, t / 0.06) * std::min(1.0, (1.8 - t) / 0.25);
    double v = 0;
    for (double f : notes)
      for (int h = 1; h <= 5; ++h) v += std::sin(kTau * f * h * t) / (h * 1.3);
    s[i] = static_cast<float>(env * v);
  }
  normalise(s, 0.8f);
  return {"horn", false, s};
}

Sound bell() {
  auto s = zeros(1.2);
  const double partials[][2] = {{520, 1.0}, {1180, 0.6}, {1620, 0.4}, {2470, 0.25}, {3300, 0.15}};
  for (size_t i = 0; i < s.size(); ++i) {
    double t = static_cast<double>(i) / kSampleRate;
    double v = 0;
    // Higher partials die sooner: 520 Hz decays at 2.65 per second, 3300 Hz at about 6.1.
    for (auto& p : partials) v += p[1] * std::exp(-t * (2.0 + p[0] / 800.0)) * std::sin(kTau * p[0] * t);
    s[i] = static_cast<float>(v);
  }
  normalise(s, 0.8f);
  return {"bell", false, s};
}

Sound couplingClank() {
  auto s = zeros(0.6);
  Noise n;
  clack(s, 0.0, 95, n);
  clack(s, 0.05, 240, n);
  for (size_t i = 0; i < s.size(); ++i) {
    double t = static_cast<double>(i) / kSampleRate;
    // Decays far more slowly than the knocks, so it is what remains after they stop.
    s[i] += static_cast<float>(0.3 * std::exp(-t * 8.0) * std::sin(kTau * 610 * t));  // ringing metal
  }
  normalise(s, 0.9f);
  return {"coupling_clank", false, s};
}

Sound doorChime() {
  auto s = zeros(1.2);
  auto tone = [&](double at, double f) {
    // Runs to the buffer's end and adds, so the first note is still at about 29% when the second
    // enters at 0.35 s.
    for (size_t i = static_cast<size_t>(at * kSampleRate); i < s.size(); ++i) {
      double t = static_cast<double>(i) / kSampleRate - at;
      s[i] += static_cast<float>(std::exp(-t * 3.5) * (std::sin(kTau * f * t) + 0.2 * std::sin(kTau * 2 * f * t)));
    }
  };
  tone(0.0, 659.3);
  tone(0.35, 523.3);
  normalise(s, 0.7f);
  return {"door_chime", false, s};
}

// The steam engine's exhaust: four beats per turn of the driving wheels, each a burst of
// rushing steam with a low thump, over the hiss of the blower. At pitch 1 it beats four times a
// second; the locomotive raises the pitch with speed, which quickens the beat.
Sound steamChuff() {
  const double len = 2.0;
  // Keep this a multiple of the four accents, or the pattern breaks where the loop joins.
  const int beats = 8;
  auto s = zeros(len);
  Noise n;
  auto rush = zeros(len);
  for (float& v : rush) v = n.next();
  circularLowPass(rush, 0.35f);
  auto hiss = zeros(len);
  for (float& v : hiss) v = n.next();
  circularLowPass(hiss, 0.6f);
  const double beat = len / beats;
  const double accent[] = {1.0, 0.7, 0.85, 0.65};  // the two cylinders' exhausts are not quite alike
  for (size_t i = 0; i < s.size(); ++i) {
    const double t = static_cast<double>(i) / kSampleRate;
    const int k = static_cast<int>(t / beat);
    // At t = 1.3 with beats of 0.25 s, k is 5 and u is 0.05, so the second accent, 0.7, applies.
    const double u = t - k * beat;  // time into this beat
    const double env = accent[k % 4] * std::min(1.0, u / 0.012) * std::exp(-u * 22.0);
    const double thump = std::exp(-u * 30.0) * std::sin(kTau * 70.0 * u) * std::min(1.0, u / 0.004);
    s[i] = static_cast<float>(env * rush[i] * 1.6 + 0.35 * accent[k % 4] * thump + 0.05 * hiss[i]);
  }
  normalise(s, 0.8f);
  return {"steam_chuff", true, s};
}

// A three-chime steam whistle: breathy at the start, steady, then dying away with the steam.
Sound steamWhistle() {
  const double len = 2.2;
  auto s = zeros(len);
  Noise n;
  float breath = 0;
  const double chimes[] = {349.2, 440.0, 523.3};
  for (size_t i = 0; i < s.size(); ++i) {
    const double t = static_cast<double>(i) / kSampleRate;
    const double env = std::min(1.0, t / 0.12) * std::min(1.0, std::max(0.0, (len - t) / 0.45));
    double v = 0;
    for (double f : chimes) v += std::sin(kTau * f * t) + 0.35 * std::sin(kTau * 2 * f * t) + 0.12 * std::sin(kTau * 3 * f * t);
    breath += 0.3f * (n.next() - breath);
    const double onset = std::exp(-t * 6.0);  // more steam than note as the valve opens
    // At the start the notes have a gain of 0.4 and the breath 2.6; as onset fades they settle at
    // 1 and 0.6.
    s[i] = static_cast<float>(env * (v * (1.0 - 0.6 * onset) + breath * (0.6 + 2.0 * onset)));
  }
  normalise(s, 0.8f);
  return {"steam_whistle", false, s};
}

}  // namespace

std::vector<Sound> makeAll() {
  std::vector<Sound> all = {dieselLoop(), electricHum(), wheelRumble(), railJoint(), brakeSqueal(), airRelease(),
          horn(),       bell(),        couplingClank(), doorChime(), steamChuff(), steamWhistle()};
  // The returned vector lives until the loop ends, so its sounds can be moved out rather than
  // copied.
  for (auto& s : cargoSounds()) all.push_back(std::move(s));
  return all;
}


// Writes 16-bit mono PCM behind a 44-byte header. Multi-byte values are split by shifts, low byte
// first as WAV requires, whatever the machine's own byte order.
std::vector<std::uint8_t> toWav(const std::vector<float>& samples, int rate) {
  std::vector<std::uint8_t> out;
  auto u32 = [&](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  };
  auto u16 = [&](std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
  };
  auto tag = [&](const char* t) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(t[i]));
  };
  const std::uint32_t dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
  out.reserve(44 + dataBytes);
  tag("RIFF");
  // The RIFF size leaves out its own tag and size field, 8 bytes: 100 samples give 200 data bytes,
  // 236 here and a 244-byte result.
  u32(36 + dataBytes);
  tag("WAVE");
  tag("fmt ");
  u32(16);
  u16(1);
  u16(1);
  u32(static_cast<std::uint32_t>(rate));
  // Bytes per second: one channel of two bytes per sample.
  u32(static_cast<std::uint32_t>(rate * 2));
  u16(2);
  u16(16);
  tag("data");
  u32(dataBytes);
  for (float v : samples) {
    // Clamping first keeps samples beyond full scale from wrapping round to the opposite sign; the
    // result lies within -32767 to 32767.
    long q = std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f);
    u16(static_cast<std::uint16_t>(static_cast<std::int16_t>(q)));
  }
  return out;
}

}  // namespace sounds
