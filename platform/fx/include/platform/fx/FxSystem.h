#pragma once
// The engine's effects service: once a frame, after the components' updates, it runs every
// animator, then every particle emitter, and hands the particles to the renderer.
#include <vector>

#include "platform/core/Engine.h"

namespace platform::fx {

class ParticleEmitter;
class Animator;

class FxSystem final : public System {
 public:
  FxSystem();
  ~FxSystem() override;
  static FxSystem* current();
  static void warnMissing();

  // Hand particle batches to the renderer (tests that look at particles alone turn it off).
  bool drawParticles = true;

  const std::vector<ParticleEmitter*>& emitters() const { return emitters_; }
  const std::vector<Animator*>& animators() const { return animators_; }

  // Last frame's batches go even when no renderer drew and cleared them (headless runs).
  void beginFrame() override;
  void afterFrameUpdates() override;

 private:
  friend class ParticleEmitter;
  friend class Animator;
  void add(ParticleEmitter* e);
  void remove(ParticleEmitter* e);
  void add(Animator* a);
  void remove(Animator* a);

  std::vector<ParticleEmitter*> emitters_;
  std::vector<Animator*> animators_;
};

}  // namespace platform::fx
