/*
 * Holds the object tree and the link between components and the engine. A SceneObject owns its
 * children and components, and a change of activity, an added component or a change of enabled
 * state is passed to the engine only while the object is in a scene and an engine exists.
 * Components reach their transform, name and tag through the owning object, and hand routines and
 * delayed calls to the current engine.
 */
#include "platform/core/SceneObject.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"

namespace platform {

SceneObject::SceneObject(std::string name) : name_(std::move(name)) {
  // The transform is a member and does not pass through attach(), so its owner and type are set
  // here.
  transform_.object_ = this;
  transform_.type_ = TypeRegistry::get().find<Transform>();
}

SceneObject::~SceneObject() {
  // Children first, then components, so nothing outlives what it hangs on.
  children_.clear();
  components_.clear();
  transform_.markDead();
}

bool SceneObject::activeInHierarchy() const {
  for (const SceneObject* o = this; o; o = o->parent_)
    if (!o->active_) return false;
  return true;
}

void SceneObject::setActive(bool on) {
  if (active_ == on) return;
  // Taken before the flag changes, so the engine can compare the old state with the new one. Under
  // an inactive parent both are false.
  bool was = activeInHierarchy();
  active_ = on;
  if (scene_)
    if (Engine* e = Engine::currentOrNull()) e->objectActivationChanged(*this, was);
}

// Goes down one level for each part between slashes and takes the first child with that name.
// "Door/Hinge" looks for Door here, then for Hinge under Door. An empty path gives null, not this
// object.
SceneObject* SceneObject::findChild(std::string_view path) const {
  const SceneObject* cur = this;
  while (!path.empty() && cur) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    const SceneObject* next = nullptr;
    for (auto& c : cur->children_)
      if (c->name_ == part) {
        next = c.get();
        break;
      }
    cur = next;
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  return const_cast<SceneObject*>(cur == this ? nullptr : cur);
}

std::string SceneObject::path() const {
  return parent_ ? parent_->path() + "/" + name_ : name_;
}

void SceneObject::attach(std::unique_ptr<Component> c) {
  Component* raw = c.get();
  raw->object_ = this;
  // addComponent has already set the type. For a component attached directly it is looked up by
  // its dynamic type and stays null if that was never registered.
  if (!raw->type_) raw->type_ = TypeRegistry::get().find(std::type_index(typeid(*raw)));
  components_.push_back(std::move(c));
  // The engine is told last, when the component already has its owner and type and is in the list.
  if (scene_)
    if (Engine* e = Engine::currentOrNull()) e->componentAttached(*raw);
}

Component* SceneObject::addComponent(std::string_view typeName) {
  const TypeInfo* t = TypeRegistry::get().find(typeName);
  if (!t || !t->isComponent) {
    log::warning("cannot add unknown component type '" + std::string(typeName) + "' to " + path());
    return nullptr;
  }
  auto c = t->createComponent();
  c->type_ = t;
  // Taken before the move: the object owns the component from attach() on, and the caller gets a
  // plain pointer.
  Component* raw = c.get();
  attach(std::move(c));
  return raw;
}

void SceneObject::setSceneRecursive(Scene* s) {
  scene_ = s;
  for (auto& c : children_) c->setSceneRecursive(s);
}

// ---- Component ----

Transform& Component::transform() const { return object_->transform(); }
const std::string& Component::name() const { return object_->name(); }
const std::string& Component::tag() const { return object_->tag(); }
bool Component::compareTag(std::string_view t) const { return object_->compareTag(t); }
bool Component::isActiveAndEnabled() const { return enabled_ && object_->activeInHierarchy(); }
const std::string& Component::typeName() const {
  static const std::string unknown = "Component";
  return type_ ? type_->name : unknown;
}
void Component::setEnabled(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  // A component may be switched before it is attached, when object_ is still null; then only the
  // flag changes.
  if (object_ && object_->scene_)
    if (Engine* e = Engine::currentOrNull()) e->componentEnabledChanged(*this);
}

RoutineId Component::startRoutine(Routine r) { return Engine::current().startRoutine(*this, std::move(r)); }
void Component::stopRoutine(RoutineId id) { Engine::current().stopRoutine(*this, id); }
void Component::stopAllRoutines() { Engine::current().stopRoutines(*this); }
// The -1 stands where invokeRepeating passes its interval.
void Component::invoke(const std::string& op, float delay) { Engine::current().invoke(*this, op, delay, -1.0f); }
void Component::invokeRepeating(const std::string& op, float delay, float repeat) {
  Engine::current().invoke(*this, op, delay, repeat);
}
void Component::cancelInvoke(const std::string& op) { Engine::current().cancelInvoke(*this, &op); }
void Component::cancelInvoke() { Engine::current().cancelInvoke(*this, nullptr); }
bool Component::isInvoking(const std::string& op) const { return Engine::current().isInvoking(*this, op); }

const std::string& TriggerContact::tag() const {
  // The result is a reference, so the empty tag needs storage that outlives the call.
  static const std::string none;
  return other ? other->tag() : none;
}

}  // namespace platform
