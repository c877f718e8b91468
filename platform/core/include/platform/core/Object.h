#pragma once
// Base of everything that lives in a scene, and Ref<T>: a reference that reads null once its target is destroyed.
#include <cstddef>
#include <memory>
#include <type_traits>

namespace platform {

class Object {
 public:
  Object();
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  // Unique per object of this run; a copy gets a new one.
  int instanceId() const { return id_; }
  bool alive() const { return *alive_; }
  const std::shared_ptr<bool>& aliveFlag() const { return alive_; }
  // Id in the content file this object came from (0 for objects made at run time).
  int contentId = 0;

 private:
  int id_;  // beside contentId, so the two ints share one word

 protected:
  // Called once when the engine destroys the object: every Ref to it reads null from now on.
  void markDead() { *alive_ = false; }
  friend class Engine;
  friend class SceneObject;

 private:
  std::shared_ptr<bool> alive_;
};

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p) { reset(p); }
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& other) {
    reset(other.get());
  }

  void reset(T* p = nullptr) {
    ptr_ = p;
    if (!p) {
      alive_.reset();
      return;
    }
    const Object* o;
    if constexpr (std::is_base_of_v<Object, T>)
      o = static_cast<const Object*>(p);
    else
      o = dynamic_cast<const Object*>(p);
    alive_ = o ? o->aliveFlag() : nullptr;
    if (!o || !*alive_) ptr_ = nullptr, alive_.reset();
  }

  T* get() const { return (alive_ && *alive_) ? ptr_ : nullptr; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Ref& o) const { return get() == o.get(); }
  bool operator==(const T* p) const { return get() == p; }
  bool operator==(std::nullptr_t) const { return get() == nullptr; }

 private:
  std::shared_ptr<bool> alive_;
  T* ptr_ = nullptr;
};

}  // namespace platform
