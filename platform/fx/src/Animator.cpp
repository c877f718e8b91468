/*
 * Drives the transforms under a scene object from an animator controller. Each step advances the
 * playback, writes the resulting pose, and then calls the operations of the events that were
 * passed. Posing works through bindings, one for each path and property that some state animates,
 * made at the first pose after a controller is set. A binding also keeps the value found at that
 * time, which stands in for states that have no track for it. Without a controller, stepping and
 * posing do nothing.
 */
#include "platform/fx/Animator.h"

#include <algorithm>

#include "platform/core/EventList.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/fx/FxSystem.h"

namespace platform::fx {

// The system's list holds plain pointers, so this animator has to leave it before its memory goes.
Animator::~Animator() {
  if (system_) system_->remove(this);
}

void Animator::describe(TypeBuilder<Animator>& b) {
  // Content refers to fields and operations by these strings, and clip events name an operation
  // the same way, so renaming one breaks content that uses it.
  b.field("controller", &Animator::controller_)
      .field("unscaledTime", &Animator::unscaledTime_)
      .op("SetOpen", &Animator::setOpen)
      .op("SetTrigger", &Animator::setTrigger)
      .op("ResetTrigger", &Animator::resetTrigger)
      .op("Play", &Animator::play)
      .op("Reset", &Animator::reset);
}

// The controller can arrive through the described field without `setController` running, so the
// playback is handed it here.
void Animator::onCreate() { playback_.setController(controller_); }

void Animator::onEnable() {
  if (FxSystem* s = FxSystem::current()) s->add(this);
  else FxSystem::warnMissing();
}

void Animator::onDisable() {
  if (system_) system_->remove(this);
}

void Animator::onDestroy() { onDisable(); }

// Playback restarts in the new controller's default state. Clearing `bound_` makes the next pose
// bind again, as the old bindings follow the old controller's tracks; nothing moves until then.
void Animator::setController(std::shared_ptr<AnimatorController> c) {
  controller_ = std::move(c);
  playback_.setController(controller_);
  bound_ = false;
}

void Animator::warnOnce(const std::string& what) {
  // The insert fails for a text already in the set, so a call repeated each frame logs its warning
  // once.
  if (!warned_.insert(what).second) return;
  log::warning("Animator on \"" + sceneObject().path() + "\": " + what + "; ignored");
}

void Animator::setBool(const std::string& name, bool value) {
  if (!playback_.setBool(name, value)) warnOnce("no bool parameter \"" + name + "\"");
}

void Animator::setTrigger(const std::string& name) {
  if (!playback_.setTrigger(name)) warnOnce("no trigger parameter \"" + name + "\"");
}

void Animator::resetTrigger(const std::string& name) {
  if (!playback_.resetTrigger(name)) warnOnce("no trigger parameter \"" + name + "\"");
}

void Animator::play(const std::string& state) {
  if (!playback_.play(state)) {
    warnOnce("no state \"" + state + "\"");
    return;
  }
  // Shows the new state at once instead of waiting for the next step.
  pose();
}

void Animator::reset() {
  playback_.reset();
  pose();
}

void Animator::bind() {
  // Set before the search, so a missing child is not looked up again at each pose.
  bound_ = true;
  bindings_.clear();
  if (!controller_) return;
  for (const auto& st : controller_->states)
    for (const auto& tr : st.clip->tracks) {
      // Two states that both move the same child share one binding; otherwise the child would be
      // written twice per pose.
      auto same = [&](const Binding& b) { return b.path == tr.path && b.property == tr.property; };
      if (std::any_of(bindings_.begin(), bindings_.end(), same)) continue;
      Transform* t = tr.path.empty() ? &transform() : transform().find(tr.path);
      if (!t) {
        warnOnce("no child \"" + tr.path + "\" to animate");
        continue;
      }
      // The rest value is whatever the transform holds now, which after a controller swap may be
      // where the previous animation left it.
      Vec4 rest{0.0f};
      switch (tr.property) {
        case AnimatedProperty::LocalPosition: rest = Vec4(t->localPosition(), 0.0f); break;
        case AnimatedProperty::LocalScale: rest = Vec4(t->localScale(), 0.0f); break;
        case AnimatedProperty::LocalRotation: {
          const Quat& q = t->localRotation();
          rest = Vec4(q.x, q.y, q.z, q.w);
          break;
        }
        case AnimatedProperty::Active: rest = Vec4(t->sceneObject().activeSelf() ? 1.0f : 0.0f); break;
      }
      bindings_.push_back({tr.path, tr.property, Ref<Transform>(t), rest});
    }
}

// Falling back to the rest value returns an untracked property to its place, rather than leaving
// it where another state put it.
Vec4 Animator::valueIn(int state, float time, const Binding& b) const {
  const AnimationClip& clip = *controller_->states[state].clip;
  const AnimationTrack* tr = clip.track(b.path, b.property);
  return tr ? tr->sample(clip.clipTime(time)) : b.rest;
}

void Animator::pose() {
  if (!controller_ || playback_.state() < 0) return;
  if (!bound_) bind();
  const bool blending = playback_.inTransition();
  const float w = playback_.blendWeight();
  for (const Binding& b : bindings_) {
    Transform* t = b.target.get();
    // The target may have been destroyed since binding; the others are still posed.
    if (!t) continue;
    Vec4 v = valueIn(playback_.state(), playback_.stateTime(), b);
    if (blending) {
      const Vec4 n = valueIn(playback_.nextState(), playback_.nextTime(), b);
      if (b.property == AnimatedProperty::LocalRotation) {
        Quat q = glm::slerp(Quat(v.w, v.x, v.y, v.z), Quat(n.w, n.x, n.y, n.z), w);
        v = Vec4(q.x, q.y, q.z, q.w);
      } else if (b.property == AnimatedProperty::Active) {
        // Active cannot be blended, so it switches to the next state's value halfway through.
        if (w >= 0.5f) v = n;
      } else {
        // A position going from x = 0 to x = 2 stands at 0.5 when w is 0.25.
        v = glm::mix(v, n, w);
      }
    }
    switch (b.property) {
      case AnimatedProperty::LocalPosition: t->setLocalPosition(Vec3(v)); break;
      case AnimatedProperty::LocalScale: t->setLocalScale(Vec3(v)); break;
      case AnimatedProperty::LocalRotation: t->setLocalRotation(glm::normalize(Quat(v.w, v.x, v.y, v.z))); break;
      case AnimatedProperty::Active: t->sceneObject().setActive(v.x > 0.5f); break;
    }
  }
}

void Animator::step(float dt) {
  if (!controller_) return;
  auto keep = controller_;  // an event may swap the controller; its clips must outlive this call
  std::vector<const AnimationEvent*> fired;
  playback_.advance(dt, fired);
  // Posing comes before the events, so the operations they call find the object in this step's
  // pose.
  pose();
  Ref<SceneObject> self(&sceneObject());
  for (const AnimationEvent* e : fired) {
    // An event may destroy the object and this animator with it, so the reference is tested before
    // each call and the loop ends once it is empty.
    if (!self) break;
    PersistentCall call;
    call.target = self;
    call.component = e->component;
    call.op = e->op;
    call.arg = e->arg;
    invokePersistentCall(call, Arg{});
  }
}

PLATFORM_REGISTER(Animator);

}  // namespace platform::fx
