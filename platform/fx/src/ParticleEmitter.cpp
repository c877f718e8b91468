/*
 * Connects a particle simulation to a scene object, to content files and to the renderer. The
 * component's own fields are the source of truth: applySettings corrects them and copies them into
 * the simulation, and curves are baked into tables when marked dirty. While enabled, the emitter
 * is registered with the effects system, which calls step and then fillBatch to write world-space
 * particles for drawing. The codecs at the end read and write random ranges, colours and colour
 * keys as JSON.
 */
#include "platform/fx/ParticleEmitter.h"

#include <algorithm>
#include <climits>

#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/fx/FxSystem.h"

namespace platform::fx {

// remove() clears system_, so an emitter that was already disabled does nothing here.
ParticleEmitter::~ParticleEmitter() {
  if (system_) system_->remove(this);
}

void ParticleEmitter::describe(TypeBuilder<ParticleEmitter>& b) {
  b.field("playOnAwake", &ParticleEmitter::playOnAwake_)
      .field("maxParticles", &ParticleEmitter::maxParticles_)
      .field("rateOverTime", &ParticleEmitter::rateOverTime_)
      .field("rateOverDistance", &ParticleEmitter::rateOverDistance_)
      .field("startLifetime", &ParticleEmitter::startLifetime_)
      .field("startSpeed", &ParticleEmitter::startSpeed_)
      .field("startSize", &ParticleEmitter::startSize_)
      .field("startRotation", &ParticleEmitter::startRotation_)
      .field("startColour", &ParticleEmitter::startColour_)
      .field("gravityModifier", &ParticleEmitter::gravityModifier_)
      .field("shape", &ParticleEmitter::shape_)
      .field("angle", &ParticleEmitter::angle_)
      .field("radius", &ParticleEmitter::radius_)
      .field("boxSize", &ParticleEmitter::boxSize_)
      .field("simulationSpace", &ParticleEmitter::space_)
      .field("colourOverLifetime", &ParticleEmitter::colourOverLifetime_)
      .field("sizeOverLifetime", &ParticleEmitter::sizeOverLifetime_)
      .field("texture", &ParticleEmitter::texture_)
      .field("blend", &ParticleEmitter::blend_)
      .field("layer", &ParticleEmitter::layer_)
      .field("randomSeed", &ParticleEmitter::randomSeed_)
      .op("Play", &ParticleEmitter::play)
      .op("Stop", &ParticleEmitter::stop)
      .op("Clear", &ParticleEmitter::clear)
      .op("Emit", &ParticleEmitter::emit)
      .op("SetRateOverTime", &ParticleEmitter::setRateOverTime);
}

void ParticleEmitter::onCreate() {
  // Set before the calls below, because applySettings names the scene object in its warnings only
  // once this is true.
  created_ = true;
  // Seed 0 asks for a different sequence each time; any other value repeats the same one.
  sim_.reseed(randomSeed_ != 0 ? static_cast<std::uint64_t>(randomSeed_)
                               : static_cast<std::uint64_t>(Random::range(1, INT_MAX)));
  sim_.setEmitting(playOnAwake_);
  applySettings();
  sim_.setEmitterFrame(transform().localToWorld());
}

void ParticleEmitter::onEnable() {
  sim_.restartDistance();
  // Enabling may come before onCreate; the transform is left alone until then, and onCreate sets
  // the frame itself.
  if (created_) sim_.setEmitterFrame(transform().localToWorld());
  if (FxSystem* s = FxSystem::current()) s->add(this);
  else FxSystem::warnMissing();
}

void ParticleEmitter::onDisable() {
  if (system_) system_->remove(this);
}

// Running after onDisable is fine, since the first call leaves system_ null.
void ParticleEmitter::onDestroy() { onDisable(); }

void ParticleEmitter::play() { sim_.setEmitting(true); }
void ParticleEmitter::stop() { sim_.setEmitting(false); }
void ParticleEmitter::clear() { sim_.clear(); }

// Works on a stopped emitter too. Settings and frame are refreshed first, because this can run
// before the frame's step and would otherwise use the values of the last one.
void ParticleEmitter::emit(int count) {
  if (count <= 0) return;
  applySettings();
  if (created_) sim_.setEmitterFrame(transform().localToWorld());
  sim_.emit(count);
}

void ParticleEmitter::setRateOverTime(float r) {
  rateOverTime_ = r;
  applySettings();
}

void ParticleEmitter::setRateOverDistance(float r) {
  rateOverDistance_ = r;
  applySettings();
}

void ParticleEmitter::setStartLifetime(RandomRange r) {
  startLifetime_ = r;
  applySettings();
}

// Converts live particles with the current emitter matrix. With an unturned emitter at (5, 0, 0),
// a local particle at (1, 0, 0) becomes (6, 0, 0) in world space, and going back subtracts the 5
// again. The early return matters: converting twice in the same direction would displace
// everything.
void ParticleEmitter::setSimulationSpace(SimulationSpace s) {
  if (s == space_) return;
  // Particles already out keep their place in the world.
  std::vector<Particle>& ps = sim_.particles();
  const Mat4 m = created_ ? transform().localToWorld() : Mat4(1.0f);
  const Mat4 inv = glm::inverse(m);
  for (Particle& p : ps) {
    if (s == SimulationSpace::World) {
      p.position = Vec3(m * Vec4(p.position, 1.0f));
      // The 3x3 part leaves out the translation, which must not be added to a velocity.
      p.velocity = glm::mat3(m) * p.velocity;
    } else {
      p.position = Vec3(inv * Vec4(p.position, 1.0f));
      p.velocity = glm::mat3(inv) * p.velocity;
    }
  }
  space_ = s;
  applySettings();
}

// Restarts the random sequence at once, even in the middle of play. onCreate seeds again from the
// stored field.
void ParticleEmitter::setSeed(int seed) {
  randomSeed_ = seed;
  sim_.reseed(static_cast<std::uint64_t>(seed));
}

void ParticleEmitter::setSizeOverLifetime(FloatCurve c) {
  sizeOverLifetime_ = std::move(c);
  // The tables are rebuilt by the next applySettings, so several changes before a step cost one
  // rebuild.
  tablesDirty_ = true;
}

void ParticleEmitter::setColourOverLifetime(std::vector<ColourKey> keys) {
  colourOverLifetime_ = std::move(keys);
  tablesDirty_ = true;
}

// Runs before every step and every emit, so a changed plain field takes effect without a setter.
// The two lifetime curves are the exception: they are baked again only when tablesDirty_ is set.
void ParticleEmitter::applySettings() {
  auto where = [this] { return created_ ? "Particle emitter on \"" + sceneObject().path() + "\"" : std::string("Particle emitter"); };
  if (rateOverTime_ < 0) {
    log::warning(where() + ": rateOverTime " + std::to_string(rateOverTime_) + " is negative; using 0");
    // The field itself is corrected, not just the copy, so the warning is not repeated on each
    // step.
    rateOverTime_ = 0;
  }
  if (rateOverDistance_ < 0) {
    log::warning(where() + ": rateOverDistance " + std::to_string(rateOverDistance_) + " is negative; using 0");
    rateOverDistance_ = 0;
  }
  if (startLifetime_.a < 0 || startLifetime_.b < 0) {
    log::warning(where() + ": a negative startLifetime is 0");
    // Each end is raised separately: -1 to 2 becomes 0 to 2, and -3 to -1 becomes a lifetime of 0,
    // which yields no particles.
    startLifetime_.a = std::max(0.0f, startLifetime_.a);
    startLifetime_.b = std::max(0.0f, startLifetime_.b);
  }
  if (maxParticles_ < 0) maxParticles_ = 0;
  ParticleSettings& s = sim_.settings;
  s.maxParticles = maxParticles_;
  s.rateOverTime = rateOverTime_;
  s.rateOverDistance = rateOverDistance_;
  s.startLifetime = startLifetime_;
  s.startSpeed = startSpeed_;
  s.startSize = startSize_;
  s.startRotation = startRotation_;
  s.startColour = startColour_;
  s.gravityModifier = gravityModifier_;
  s.shape = shape_;
  s.angle = angle_;
  s.radius = radius_;
  s.boxSize = boxSize_;
  s.space = space_;
  if (tablesDirty_) rebuildTables();
}

// Samples both curves at kSize + 1 even points from 0 to 1, ends included, so the simulation can
// look values up by index. An empty curve switches its table off.
void ParticleEmitter::rebuildTables() {
  tablesDirty_ = false;
  LifetimeTables& t = sim_.tables;
  t.size = !sizeOverLifetime_.empty();
  t.colour = !colourOverLifetime_.empty();
  // A copy is sorted, so the authored key order stays as it was. The sort is stable because the
  // order of keys with equal times decides which side of a jump each colour is on.
  auto keys = colourOverLifetime_;
  std::stable_sort(keys.begin(), keys.end(), [](auto& a, auto& b) { return a.time < b.time; });
  for (int i = 0; i <= LifetimeTables::kSize; ++i) {
    const float f = static_cast<float>(i) / LifetimeTables::kSize;
    if (t.size) t.sizes[i] = sizeOverLifetime_.evaluate(f);
    if (t.colour) {
      // Colours are held before the first key and after the last. With red at 0.2 and blue at 0.6,
      // f = 0.1 gives red, and f = 0.3 gives w = 0.25, a quarter of the way to blue. Two keys at
      // the same time make a hard cut, the later one winning at that exact time.
      Vec4 c = keys.front().colour;
      if (f >= keys.back().time) c = keys.back().colour;
      else
        for (std::size_t k = 1; k < keys.size(); ++k)
          if (f < keys[k].time) {
            const float span = keys[k].time - keys[k - 1].time;
            // Keys with equal times have no span, and the 1 avoids dividing by zero.
            const float w = span > 0 ? (f - keys[k - 1].time) / span : 1.0f;
            c = f <= keys[k - 1].time ? keys[k - 1].colour : glm::mix(keys[k - 1].colour, keys[k].colour, w);
            break;
          }
      t.colours[i] = c;
    }
  }
}

// The new frame must be in place before the simulation steps, as it spreads new particles between
// the previous origin and this one.
void ParticleEmitter::step(float dt) {
  applySettings();
  sim_.setEmitterFrame(transform().localToWorld());
  sim_.step(dt);
}

void ParticleEmitter::fillBatch(render::ParticleBatch& batch) const {
  batch.texture = texture_.get();
  batch.blend = blend_;
  batch.layer = layer_;
  fillParticleBatch(sim_, batch);
}

// Batch positions are always in world space. World particles are copied as they are; local ones go
// through the emitter's latest frame here, so they follow it when it moves. The emitter's scale
// affects positions but not the particle size.
void fillParticleBatch(const ParticleSimulation& sim, render::ParticleBatch& batch) {
  const std::vector<Particle>& ps = sim.particles();
  batch.particles.resize(ps.size());
  render::ParticleBatch::Particle* out = batch.particles.data();
  if (sim.settings.space == SimulationSpace::World) {
    for (std::size_t i = 0; i < ps.size(); ++i) out[i] = {ps[i].position, ps[i].size, ps[i].rotation, ps[i].colour};
  } else {
    const glm::mat3 turn(sim.frame());
    const Vec3 origin(sim.frame()[3]);
    for (std::size_t i = 0; i < ps.size(); ++i)
      out[i] = {turn * ps[i].position + origin, ps[i].size, ps[i].rotation, ps[i].colour};
  }
}

PLATFORM_REGISTER(ParticleEmitter);

}  // namespace platform::fx

namespace platform {

// A single number is a fixed value and a pair is a range: 3 stays 3, while [1, 3] is sampled. On a
// type error v keeps its old value.
void Codec<fx::RandomRange>::read(fx::RandomRange& v, const json& j, LoadContext& c) {
  if (j.is_number()) {
    v = fx::RandomRange(j.get<float>());
  } else if (j.is_array() && j.size() == 2 && j[0].is_number() && j[1].is_number()) {
    v = fx::RandomRange(j[0].get<float>(), j[1].get<float>());
  } else {
    c.fail(detail::typeError("a number or [min, max]", j));
  }
}

json Codec<fx::RandomRange>::write(const fx::RandomRange& v, WriteContext&) {
  // The flag decides the form, not the values, so a range of [2, 2] is still written as a pair.
  if (!v.random) return detail::floatJson(v.a);
  return json::array({detail::floatJson(v.a), detail::floatJson(v.b)});
}

namespace {
// Three numbers mean an opaque colour, as alpha starts at 1. `out` may be partly filled when this
// returns false.
bool readColour(const json& j, Vec4& out) {
  if (!j.is_array() || (j.size() != 4 && j.size() != 3)) return false;
  out = Vec4(1.0f);
  for (std::size_t i = 0; i < j.size(); ++i) {
    if (!j[i].is_number()) return false;
    out[static_cast<int>(i)] = j[i].get<float>();
  }
  return true;
}
json colourJson(const Vec4& c) {
  return json::array({detail::floatJson(c.r), detail::floatJson(c.g), detail::floatJson(c.b), detail::floatJson(c.a)});
}
}  // namespace

// The length tells the forms apart: 3 or 4 numbers are one colour, 2 entries are a pair. [1, 0, 0]
// is opaque red, and [[1, 0, 0], [0, 0, 1]] is a random choice between red and blue ends.
void Codec<fx::RandomColour>::read(fx::RandomColour& v, const json& j, LoadContext& c) {
  Vec4 a, b;
  if (readColour(j, a)) v = fx::RandomColour(a);
  else if (j.is_array() && j.size() == 2 && readColour(j[0], a) && readColour(j[1], b)) v = fx::RandomColour(a, b);
  else c.fail(detail::typeError("a colour [r, g, b, a] or two of them", j));
}

json Codec<fx::RandomColour>::write(const fx::RandomColour& v, WriteContext&) {
  if (!v.random) return colourJson(v.a);
  return json::array({colourJson(v.a), colourJson(v.b)});
}

void Codec<fx::ColourKey>::read(fx::ColourKey& v, const json& j, LoadContext& c) {
  if (j.is_array() && j.size() == 2 && j[0].is_number() && readColour(j[1], v.colour)) v.time = j[0].get<float>();
  else c.fail(detail::typeError("a colour key [time, [r, g, b, a]]", j));
}

json Codec<fx::ColourKey>::write(const fx::ColourKey& v, WriteContext&) {
  return json::array({detail::floatJson(v.time), colourJson(v.colour)});
}

}  // namespace platform
