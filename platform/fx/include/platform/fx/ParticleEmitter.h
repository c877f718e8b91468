#pragma once
// A particle emitter on a scene object: its settings are content, its particles are drawn as
// camera-facing textured quads with alpha or additive blending.
#include <memory>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/FloatCurve.h"
#include "platform/core/Registry.h"
#include "platform/fx/ParticleSimulation.h"
#include "platform/core/SceneObject.h"  // the renderer's Texture.h needs it complete
#include "platform/render/DrawLists.h"
#include "platform/render/Texture.h"

namespace platform::fx {

class FxSystem;

struct ColourKey {
  float time = 0;  // fraction of the particle's life, 0 … 1
  Vec4 colour{1.0f};
};

// Writes a simulation's live particles into a batch, in world space.
void fillParticleBatch(const ParticleSimulation& sim, render::ParticleBatch& batch);

class ParticleEmitter final : public Component {
 public:
  ~ParticleEmitter() override;
  static void describe(TypeBuilder<ParticleEmitter>& b);

  // Starts emitting (live particles carry on either way).
  void play();
  // Stops emitting; the live particles live out their lives.
  void stop();
  // Removes every live particle; emitting goes on if it was on.
  void clear();
  // Spawns `count` particles now, whether emitting or not.
  void emit(int count);
  bool isEmitting() const { return sim_.emitting(); }
  int particleCount() const { return sim_.count(); }

  float rateOverTime() const { return rateOverTime_; }
  void setRateOverTime(float r);      // a negative rate is 0, with a warning
  float rateOverDistance() const { return rateOverDistance_; }
  void setRateOverDistance(float r);
  void setStartLifetime(RandomRange r);
  void setStartSpeed(RandomRange r) { startSpeed_ = r; }
  void setStartSize(RandomRange r) { startSize_ = r; }
  void setStartColour(RandomColour c) { startColour_ = c; }
  void setGravityModifier(float g) { gravityModifier_ = g; }
  void setMaxParticles(int n) { maxParticles_ = n; }
  void setShape(EmitterShape s) { shape_ = s; }
  void setSimulationSpace(SimulationSpace s);
  void setSeed(int seed);
  void setSizeOverLifetime(FloatCurve c);
  void setColourOverLifetime(std::vector<ColourKey> keys);
  void setTexture(std::shared_ptr<render::Texture> t) { texture_ = std::move(t); }
  void setBlend(render::ParticleBlend b) { blend_ = b; }

  const ParticleSimulation& simulation() const { return sim_; }
  // One step of dt seconds: follows the object, ages, moves and spawns.
  void step(float dt);
  // The particles as the renderer wants them, in world space.
  void fillBatch(render::ParticleBatch& batch) const;

  void onCreate() override;
  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;

 private:
  friend class FxSystem;
  void applySettings();
  void rebuildTables();

  bool playOnAwake_ = true;
  int maxParticles_ = 1000;
  float rateOverTime_ = 10;
  float rateOverDistance_ = 0;
  RandomRange startLifetime_{5.0f};
  RandomRange startSpeed_{5.0f};
  RandomRange startSize_{1.0f};
  RandomRange startRotation_{0.0f};
  RandomColour startColour_{};
  float gravityModifier_ = 0;
  EmitterShape shape_ = EmitterShape::Cone;
  float angle_ = 25;
  float radius_ = 1;
  Vec3 boxSize_{1.0f};
  SimulationSpace space_ = SimulationSpace::Local;
  std::vector<ColourKey> colourOverLifetime_;
  FloatCurve sizeOverLifetime_;
  std::shared_ptr<render::Texture> texture_;
  render::ParticleBlend blend_ = render::ParticleBlend::Alpha;
  int layer_ = 0;
  int randomSeed_ = 0;  // 0: drawn from the run's seeded generator

  ParticleSimulation sim_;
  bool tablesDirty_ = true;
  bool created_ = false;
  FxSystem* system_ = nullptr;
};

}  // namespace platform::fx

namespace platform {

// A number is a constant; [a, b] is random between the two.
template <> struct Codec<fx::RandomRange> {
  static void read(fx::RandomRange& v, const json& j, LoadContext& c);
  static json write(const fx::RandomRange& v, WriteContext& c);
  static void copy(fx::RandomRange& d, const fx::RandomRange& s, CopyContext&) { d = s; }
};
// [r, g, b, a] is a constant; [[r, g, b, a], [r, g, b, a]] is random between the two.
template <> struct Codec<fx::RandomColour> {
  static void read(fx::RandomColour& v, const json& j, LoadContext& c);
  static json write(const fx::RandomColour& v, WriteContext& c);
  static void copy(fx::RandomColour& d, const fx::RandomColour& s, CopyContext&) { d = s; }
};
// [time, [r, g, b, a]]
template <> struct Codec<fx::ColourKey> {
  static void read(fx::ColourKey& v, const json& j, LoadContext& c);
  static json write(const fx::ColourKey& v, WriteContext& c);
  static void copy(fx::ColourKey& d, const fx::ColourKey& s, CopyContext&) { d = s; }
};

}  // namespace platform
