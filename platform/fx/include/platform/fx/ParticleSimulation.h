#pragma once
// The particle simulation of one emitter, apart from any scene object: spawning by time and
// distance, bursts, motion under gravity, colour and size over lifetime. Seeded, so the same
// seed and steps give the same particles.
#include <array>
#include <cstdint>
#include <vector>

#include "platform/core/Math.h"

namespace platform::fx {

// A small, fast generator (xorshift64*); the same sequence on every platform.
class ParticleRandom {
 public:
  explicit ParticleRandom(std::uint64_t seed = 1) { reseed(seed); }
  void reseed(std::uint64_t seed) { state_ = seed ? seed * 0x9E3779B97F4A7C15ull : 0x9E3779B97F4A7C15ull; }
  std::uint64_t next() {
    state_ ^= state_ >> 12;
    state_ ^= state_ << 25;
    state_ ^= state_ >> 27;
    return state_ * 0x2545F4914F6CDD1Dull;
  }
  float value() { return static_cast<float>(next() >> 40) * (1.0f / 16777215.0f); }  // [0, 1]
  float range(float a, float b) { return a + (b - a) * value(); }

 private:
  std::uint64_t state_;
};

// A start value: constant, or uniformly random between two.
struct RandomRange {
  float a = 0, b = 0;
  bool random = false;
  RandomRange() = default;
  RandomRange(float v) : a(v), b(v) {}
  RandomRange(float lo, float hi) : a(lo), b(hi), random(true) {}
  float sample(ParticleRandom& r) const { return random ? r.range(a, b) : a; }
};
struct RandomColour {
  Vec4 a{1.0f}, b{1.0f};
  bool random = false;
  RandomColour() = default;
  RandomColour(const Vec4& v) : a(v), b(v) {}
  RandomColour(const Vec4& lo, const Vec4& hi) : a(lo), b(hi), random(true) {}
  Vec4 sample(ParticleRandom& r) const { return random ? glm::mix(a, b, r.value()) : a; }
};

enum class EmitterShape { Cone = 0, Sphere = 1, Box = 2 };
enum class SimulationSpace { Local = 0, World = 1 };

struct ParticleSettings {
  int maxParticles = 1000;
  float rateOverTime = 10;      // particles per second while emitting
  float rateOverDistance = 0;   // particles per unit the emitter moves while emitting
  RandomRange startLifetime{5.0f};
  RandomRange startSpeed{5.0f};
  RandomRange startSize{1.0f};
  RandomRange startRotation{0.0f};  // degrees
  RandomColour startColour{};
  float gravityModifier = 0;    // times 9.81 m/s² downwards, in world axes
  EmitterShape shape = EmitterShape::Cone;
  float angle = 25;             // cone half-angle, degrees, about the emitter's +z
  float radius = 1;             // cone base or sphere radius
  Vec3 boxSize{1.0f};
  SimulationSpace space = SimulationSpace::Local;
};

struct Particle {
  Vec3 position;   // in the simulation space
  float age;
  Vec3 velocity;
  float lifetime;
  Vec4 startColour;
  Vec4 colour;
  float startSize;
  float size;
  float rotation;
};

// Colour and size over a particle's life, sampled into tables when set, read per particle.
struct LifetimeTables {
  static constexpr int kSize = 64;
  bool colour = false, size = false;
  std::array<Vec4, kSize + 1> colours;
  std::array<float, kSize + 1> sizes;
};

class ParticleSimulation {
 public:
  explicit ParticleSimulation(std::uint64_t seed = 1) : random_(seed) {}

  ParticleSettings settings;
  LifetimeTables tables;

  void reseed(std::uint64_t seed) { random_.reseed(seed); }
  bool emitting() const { return emitting_; }
  void setEmitting(bool on) { emitting_ = on; }
  // Where the emitter is: its local-to-world frame. The first call sets the distance origin.
  void setEmitterFrame(const Mat4& localToWorld);
  // The next frame starts the distance count afresh (an emitter switched on somewhere else).
  void restartDistance() { haveFrame_ = false; }
  // Ages and moves the particles, removes the dead, then spawns this step's new ones.
  void step(float dt);
  // Spawns `count` particles at once (up to the maximum), emitting or not.
  void emit(int count);
  void clear() { particles_.clear(); }

  const std::vector<Particle>& particles() const { return particles_; }
  std::vector<Particle>& particles() { return particles_; }
  int count() const { return static_cast<int>(particles_.size()); }
  const Mat4& frame() const { return frame_; }
  // A particle's position in world space.
  Vec3 worldPosition(const Particle& p) const;

 private:
  void spawn(int count, const Vec3& fromOrigin, float spread);
  ParticleRandom random_;
  std::vector<Particle> particles_;
  bool emitting_ = true;
  Mat4 frame_{1.0f};
  Vec3 lastOrigin_{0.0f};
  bool haveFrame_ = false;
  double timeDebt_ = 0, distanceDebt_ = 0;
};

}  // namespace platform::fx
