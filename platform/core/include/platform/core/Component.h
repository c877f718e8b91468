#pragma once
// Base of every behaviour attached to a scene object; the engine calls its call points.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/Routine.h"

namespace platform {

class SceneObject;
class Transform;
class TypeInfo;
class Engine;

namespace detail {
struct CallTable;
// The engine's call lists hold bare component pointers (one word each, so the list costs the loop
// little); a component's class table sits in the component, on the line the call reads anyway.
using CallList = std::vector<Component*>;
// Calls one call point on the entries of a list from `begin` on while they are of one class, up
// to `end`; returns where it stopped.
using RunCalls = std::size_t (*)(CallList& list, std::size_t begin, std::size_t end);
struct CallTable {
  RunCalls physics, frame, afterFrame;
};
template <class T> const CallTable* callTableOf();
struct CallAccess;
struct ComponentPool;
ComponentPool* newComponentPool(std::size_t size, std::size_t align);
// The pool the next component allocation of this thread comes from (makeComponent sets it).
extern thread_local ComponentPool* t_componentPool;
// Set when a component shows it does not override a call point of the engine's lists, so the
// call loops need not look at each component's mask after calling it.
extern thread_local bool t_callDropped;
template <class T> ComponentPool* componentPoolOf() {
  static ComponentPool* const p = newComponentPool(sizeof(T), alignof(T));
  return p;
}
}  // namespace detail

// What a trigger volume reports about the other collider.
struct TriggerContact {
  SceneObject* other = nullptr;     // the other collider's scene object
  Component* collider = nullptr;    // the other collider component
  Component* body = nullptr;        // the rigid body it belongs to, or null when static
  const std::string& tag() const;
};

class Component : public Object {
 public:
  Component() = default;
  ~Component() override = default;

  // Components of one class share slabs (see ComponentPool.cpp), so the engine's call lists walk
  // memory in order; makeComponent<T> picks the class's slabs.
  static void* operator new(std::size_t size);
  static void operator delete(void* ptr, std::size_t size);
  static void* operator new(std::size_t size, std::align_val_t align);
  static void operator delete(void* ptr, std::size_t size, std::align_val_t align);

  SceneObject& sceneObject() const { return *object_; }
  Transform& transform() const;
  const std::string& name() const;
  const std::string& tag() const;
  bool compareTag(std::string_view t) const;

  bool enabled() const { return enabled_; }
  void setEnabled(bool on);
  bool isActiveAndEnabled() const;

  // The registered type of this component (null for unregistered helper classes).
  const TypeInfo* type() const { return type_; }
  const std::string& typeName() const;

  template <class T> T* getComponent() const;
  template <class T> T* getComponentInParent(bool includeInactive = false) const;
  template <class T> T* getComponentInChildren(bool includeInactive = false) const;
  template <class T> std::vector<T*> getComponentsInChildren(bool includeInactive = false) const;

  // Timed routines end when this component's object is deactivated or destroyed.
  RoutineId startRoutine(Routine routine);
  void stopRoutine(RoutineId id);
  void stopAllRoutines();

  // Delayed calls of a registered operation of this component, by name.
  void invoke(const std::string& operation, float delaySeconds);
  void invokeRepeating(const std::string& operation, float delaySeconds, float repeatSeconds);
  void cancelInvoke(const std::string& operation);
  void cancelInvoke();
  bool isInvoking(const std::string& operation) const;

  // Call points. A component only overrides those it needs; the engine stops calling the rest.
  virtual void onCreate() {}
  virtual void onEnable() {}
  virtual void onStart() {}
  virtual void onPhysicsStep() { dropCall(kCallPhysics); }
  virtual void onFrame() { dropCall(kCallFrame); }
  virtual void afterFrame() { dropCall(kCallAfterFrame); }
  virtual void onTriggerEnter(const TriggerContact&) { callMask_ &= ~kCallTriggerEnter; }
  virtual void onTriggerStay(const TriggerContact&) { callMask_ &= ~kCallTriggerStay; }
  virtual void onTriggerLeave(const TriggerContact&) { callMask_ &= ~kCallTriggerLeave; }
  virtual void onDisable() {}
  virtual void onDestroy() {}

  enum : unsigned {
    kCallPhysics = 1,
    kCallFrame = 2,
    kCallAfterFrame = 4,
    kCallTriggerEnter = 8,
    kCallTriggerStay = 16,
    kCallTriggerLeave = 32
  };
  // False once the component has shown it does not override that call point.
  bool overrides(unsigned callPoint) const { return callMask_ & callPoint; }

 private:
  friend class SceneObject;
  friend class Engine;
  friend class TypeInfo;
  friend struct ContentAccess;
  friend struct detail::CallAccess;
  void dropCall(unsigned bit) {
    callMask_ &= ~bit;
    detail::t_callDropped = true;
  }
  bool live() const { return !(callWord_ & 1); }  // enabled, active in hierarchy and announced with onEnable
  void setLive(bool on) { callWord_ = (callWord_ & ~std::uintptr_t(1)) | (on ? 0 : 1); }
  const detail::CallTable* callTable() const {
    return reinterpret_cast<const detail::CallTable*>(callWord_ & ~std::uintptr_t(1));
  }

  SceneObject* object_ = nullptr;
  // The class's call table (set by makeComponent, else null) with the low bit set while the
  // component is not live, so the call loop tests class and liveness in one comparison.
  std::uintptr_t callWord_ = 1;
  const TypeInfo* type_ = nullptr;
  // Two bytes, so a derived class's first small fields share the base's last word and a small
  // component stays within a few words of the plain object it would otherwise be.
  bool enabled_ : 1 = true;
  bool created_ : 1 = false;
  bool started_ : 1 = false;
  bool pendingStart_ : 1 = false;
  std::uint8_t listed_ : 3 = 0;  // which of the engine's call lists hold this component
  std::uint8_t callMask_ = kCallPhysics | kCallFrame | kCallAfterFrame | kCallTriggerEnter | kCallTriggerStay |
                           kCallTriggerLeave;
};

namespace detail {
struct CallAccess {
  static std::uintptr_t word(const Component& c) { return c.callWord_; }
  static void setTable(Component& c, const CallTable* t) {
    c.callWord_ = reinterpret_cast<std::uintptr_t>(t) | (c.callWord_ & 1);
  }
};

// A run of components of class T exactly: the call names T's own function, so it is a direct call
// the compiler can inline, unless T keeps the function out of reach (then the virtual call).
template <class T, unsigned Bit> std::size_t runCalls(CallList& list, std::size_t begin, std::size_t end) {
  // The caller found the first component live and of this class; the run goes on while the next
  // ones are too. A call may add components and move the list, so it is read afresh each time.
  const std::uintptr_t self = CallAccess::word(*list[begin]);
  std::size_t i = begin;
  T* c = static_cast<T*>(list[i]);
  do {
    if constexpr (Bit == Component::kCallPhysics) {
      if constexpr (requires(T* t) { t->T::onPhysicsStep(); }) c->T::onPhysicsStep();
      else static_cast<Component*>(c)->onPhysicsStep();
    } else if constexpr (Bit == Component::kCallFrame) {
      if constexpr (requires(T* t) { t->T::onFrame(); }) c->T::onFrame();
      else static_cast<Component*>(c)->onFrame();
    } else {
      if constexpr (requires(T* t) { t->T::afterFrame(); }) c->T::afterFrame();
      else static_cast<Component*>(c)->afterFrame();
    }
    if (++i >= std::min(end, list.size())) break;
    c = static_cast<T*>(list[i]);
  } while (CallAccess::word(*c) == self);
  return i;
}

template <class T> const CallTable* callTableOf() {
  static const CallTable table{&runCalls<T, Component::kCallPhysics>, &runCalls<T, Component::kCallFrame>,
                               &runCalls<T, Component::kCallAfterFrame>};
  return &table;
}
}  // namespace detail

// A new component of class T from T's own slabs, called by the engine through T's own functions.
template <class T, class... A> std::unique_ptr<T> makeComponent(A&&... args) {
  detail::t_componentPool = detail::componentPoolOf<T>();
  std::unique_ptr<T> c(new T(std::forward<A>(args)...));
  detail::CallAccess::setTable(*c, detail::callTableOf<T>());
  return c;
}

}  // namespace platform

#ifndef PLATFORM_IN_TRANSFORM_H
#include "platform/core/SceneObject.h"
#endif
