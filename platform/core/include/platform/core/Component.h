#pragma once
// Base of every behaviour attached to a scene object; the engine calls its call points.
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
  virtual void onPhysicsStep() { callMask_ &= ~kCallPhysics; }
  virtual void onFrame() { callMask_ &= ~kCallFrame; }
  virtual void afterFrame() { callMask_ &= ~kCallAfterFrame; }
  virtual void onTriggerEnter(const TriggerContact&) {}
  virtual void onTriggerStay(const TriggerContact&) {}
  virtual void onTriggerLeave(const TriggerContact&) {}
  virtual void onDisable() {}
  virtual void onDestroy() {}

  enum : unsigned { kCallPhysics = 1, kCallFrame = 2, kCallAfterFrame = 4 };

 private:
  friend class SceneObject;
  friend class Engine;
  friend class TypeInfo;
  friend struct ContentAccess;
  SceneObject* object_ = nullptr;
  const TypeInfo* type_ = nullptr;
  bool enabled_ = true;
  bool created_ = false;
  bool started_ = false;
  bool live_ = false;  // enabled, active in hierarchy and announced with onEnable
  bool pendingStart_ = false;
  unsigned listed_ = 0;  // which of the engine's call lists hold this component
  unsigned callMask_ = kCallPhysics | kCallFrame | kCallAfterFrame;
};

}  // namespace platform

#ifndef PLATFORM_IN_TRANSFORM_H
#include "platform/core/SceneObject.h"
#endif
