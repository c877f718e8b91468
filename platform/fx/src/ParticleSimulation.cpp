/*
 * Ages, moves and spawns particles in either world or emitter space. Each step first updates or
 * removes existing particles, then turns the emission rates into whole particles, carrying the
 * fractions over to later steps. The caller sets the emitter frame before stepping; the distance
 * travelled is measured from the origin kept at the end of the previous step.
 */
#include "platform/fx/ParticleSimulation.h"

#include <algorithm>
#include <cmath>

namespace platform::fx {

void ParticleSimulation::setEmitterFrame(const Mat4& localToWorld) {
  frame_ = localToWorld;
  // The first frame also sets the previous origin; otherwise distance emission would count the way
  // from the old value to the emitter.
  if (!haveFrame_) {
    lastOrigin_ = Vec3(frame_[3]);
    haveFrame_ = true;
  }
}

Vec3 ParticleSimulation::worldPosition(const Particle& p) const {
  if (settings.space == SimulationSpace::World) return p.position;
  return Vec3(frame_ * Vec4(p.position, 1.0f));
}

void ParticleSimulation::step(float dt) {
  // Written this way round so that NaN becomes 0 as well as negative times.
  if (!(dt > 0)) dt = 0;
  Vec3 g(0.0f, -9.81f * settings.gravityModifier, 0.0f);
  // Local particles are turned and scaled by the frame when drawn, so gravity is put through the
  // inverse here to point straight down in the world.
  if (settings.space == SimulationSpace::Local && settings.gravityModifier != 0) g = glm::inverse(glm::mat3(frame_)) * g;
  const Vec3 dv = g * dt;
  const bool useColour = tables.colour, useSize = tables.size;
  const float k = static_cast<float>(LifetimeTables::kSize);

  Particle* ps = particles_.data();
  std::size_t n = particles_.size();
  for (std::size_t i = 0; i < n;) {
    Particle& p = ps[i];
    p.age += dt;
    if (p.age >= p.lifetime) {
      // The index stays put, so the particle swapped in, which has not been aged yet, is handled
      // next.
      p = ps[--n];  // order does not matter; swap the last one in
      continue;
    }
    p.velocity += dv;
    p.position += p.velocity * dt;
    if (useColour | useSize) {
      // Age is below lifetime here, so the index is at most kSize, which the tables include.
      const int idx = static_cast<int>(p.age / p.lifetime * k);
      if (useColour) p.colour = p.startColour * tables.colours[idx];
      if (useSize) p.size = p.startSize * tables.sizes[idx];
    }
    ++i;
  }
  particles_.resize(n);

  const Vec3 origin(frame_[3]);
  if (emitting_) {
    // At 10 per second and steps of 0.016 s the debt grows by 0.16; the seventh step reaches 1.12,
    // spawns one particle and keeps 0.12.
    timeDebt_ += static_cast<double>(std::max(0.0f, settings.rateOverTime)) * dt;
    distanceDebt_ += static_cast<double>(std::max(0.0f, settings.rateOverDistance)) * glm::length(origin - lastOrigin_);
    // A hair of slack so that 25/s × 0.02 s × 50 steps, short by rounding, still makes 25.
    const int byTime = static_cast<int>(timeDebt_ + 1e-6);
    const int byDistance = static_cast<int>(distanceDebt_ + 1e-6);
    timeDebt_ -= byTime;
    distanceDebt_ -= byDistance;
    spawn(byTime + byDistance, lastOrigin_, 1.0f);
  }
  // Updated while stopped too, so starting again does not emit for the distance covered in
  // between.
  lastOrigin_ = origin;
}

void ParticleSimulation::emit(int count) { spawn(count, Vec3(frame_[3]), 0.0f); }

void ParticleSimulation::spawn(int count, const Vec3& fromOrigin, float spread) {
  // Particles over the limit are dropped, not postponed. Lowering the limit below the live count
  // stops spawning but removes nothing.
  count = std::min(count, std::max(0, settings.maxParticles) - static_cast<int>(particles_.size()));
  if (count <= 0) return;
  const ParticleSettings& s = settings;
  const bool world = s.space == SimulationSpace::World;
  const glm::mat3 turn(frame_);
  const Vec3 origin(frame_[3]);
  for (int i = 0; i < count; ++i) {
    Vec3 pos{0.0f}, dir{0.0f, 0.0f, 1.0f};
    switch (s.shape) {
      case EmitterShape::Cone: {
        const float a = random_.range(0.0f, 2.0f * math::kPi);
        // The square root spreads points evenly over the disc: a random value of 0.25 gives half
        // the radius, which encloses a quarter of the area.
        const float r = s.radius * std::sqrt(random_.value());
        pos = Vec3(std::cos(a) * r, std::sin(a) * r, 0.0f);
        const float cosMax = std::cos(std::clamp(s.angle, 0.0f, 90.0f) * math::kDeg2Rad);
        // Picking the cosine evenly, rather than the angle, keeps directions from crowding around
        // the axis.
        const float c = random_.range(cosMax, 1.0f);
        const float sn = std::sqrt(std::max(0.0f, 1.0f - c * c));
        const float b = random_.range(0.0f, 2.0f * math::kPi);
        dir = Vec3(std::cos(b) * sn, std::sin(b) * sn, c);
        break;
      }
      case EmitterShape::Sphere: {
        const float z = random_.range(-1.0f, 1.0f);
        const float a = random_.range(0.0f, 2.0f * math::kPi);
        const float sn = std::sqrt(std::max(0.0f, 1.0f - z * z));
        dir = Vec3(std::cos(a) * sn, std::sin(a) * sn, z);
        // The cube root fills the volume evenly: 0.125 gives half the radius, an eighth of the
        // volume.
        pos = dir * (s.radius * std::cbrt(random_.value()));
        break;
      }
      case EmitterShape::Box:
        pos = Vec3(random_.range(-0.5f, 0.5f), random_.range(-0.5f, 0.5f), random_.range(-0.5f, 0.5f)) * s.boxSize;
        break;
    }
    Particle p;
    const float speed = s.startSpeed.sample(random_);
    p.lifetime = std::max(0.0f, s.startLifetime.sample(random_));
    p.startSize = s.startSize.sample(random_);
    p.rotation = s.startRotation.sample(random_);
    p.startColour = s.startColour.sample(random_);
    p.colour = p.startColour * (tables.colour ? tables.colours[0] : Vec4(1.0f));
    p.size = p.startSize * (tables.size ? tables.sizes[0] : 1.0f);
    p.age = 0;
    if (world) {
      // Spread the step's particles along the way the emitter came, so a moving trail has no gaps.
      const float f = spread > 0 ? (i + 0.5f) / count : 1.0f;
      p.position = turn * pos + glm::mix(fromOrigin, origin, f);
      // Normalised after turning, so the emitter's scale does not change the speed.
      p.velocity = math::normalized(turn * dir) * speed;
    } else {
      p.position = pos;
      p.velocity = dir * speed;
    }
    // A particle without a lifetime would otherwise be drawn until the next step removed it.
    if (p.lifetime > 0) particles_.push_back(p);
  }
}

}  // namespace platform::fx
