/*
 * Steps the registered animators and particle emitters once a frame and turns live particles into
 * draw batches. Components add and remove themselves, and each holds a back pointer that is
 * cleared when either side goes away. beginFrame empties the shared particle list and
 * afterFrameUpdates refills it, animators first so that emitters read their transforms after any
 * change an animation made.
 */
#include "platform/fx/FxSystem.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/fx/Animator.h"
#include "platform/fx/ParticleEmitter.h"
#include "platform/render/DrawLists.h"

namespace platform::fx {

FxSystem::FxSystem() = default;

FxSystem::~FxSystem() {
  // An engine that outlives its effects system must not call it again.
  if (Engine* e = Engine::currentOrNull()) e->removeSystem(this);
  for (auto* e : emitters_) e->system_ = nullptr;
  for (auto* a : animators_) a->system_ = nullptr;
}

FxSystem* FxSystem::current() {
  Engine* e = Engine::currentOrNull();
  return e ? e->system<FxSystem>() : nullptr;
}

void FxSystem::warnMissing() {
  static bool warned = false;
  if (warned) return;
  warned = true;
  log::warning("No effects system is running: particles and animations stand still");
}

// Adding twice is harmless: a second entry would step the emitter twice a frame.
void FxSystem::add(ParticleEmitter* e) {
  if (std::find(emitters_.begin(), emitters_.end(), e) == emitters_.end()) emitters_.push_back(e);
  e->system_ = this;
}
void FxSystem::remove(ParticleEmitter* e) {
  std::erase(emitters_, e);
  e->system_ = nullptr;
}
void FxSystem::add(Animator* a) {
  if (std::find(animators_.begin(), animators_.end(), a) == animators_.end()) animators_.push_back(a);
  a->system_ = this;
}
void FxSystem::remove(Animator* a) {
  std::erase(animators_, a);
  a->system_ = nullptr;
}

void FxSystem::beginFrame() {
  if (drawParticles) render::FrameDrawLists::get().particles.clear();
}

void FxSystem::afterFrameUpdates() {
  const float dt = Time::deltaTime(), realDt = Time::unscaledDeltaTime();
  // Copies: an animation event may enable, disable or destroy components.
  auto animators = animators_;
  // The list is searched before the pointer is used, so an animator removed by an earlier step is
  // skipped. One added meanwhile first steps next frame.
  for (Animator* a : animators)
    if (std::find(animators_.begin(), animators_.end(), a) != animators_.end()) a->step(a->unscaledTime() ? realDt : dt);
  for (ParticleEmitter* e : emitters_) e->step(dt);
  if (!drawParticles) return;
  auto& lists = render::FrameDrawLists::get().particles;
  for (ParticleEmitter* e : emitters_) {
    // An emitter without particles gets no batch at all.
    if (e->particleCount() == 0) continue;
    lists.emplace_back();
    e->fillBatch(lists.back());
  }
}

}  // namespace platform::fx
