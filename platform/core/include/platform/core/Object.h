#pragma once
// Base of everything that lives in a scene, and Ref<T>: a reference that reads null once its target is destroyed.
#include <atomic>
#include <cstddef>
#include <memory>
#include <type_traits>

namespace platform {

// A shared "still alive" flag: the object clears it when destroyed and every holder reads it.
// One word instead of a shared_ptr's two, so objects and references stay small.
class AliveFlag {
 public:
  AliveFlag() = default;
  AliveFlag(std::nullptr_t) {}
  static AliveFlag make() {
    AliveFlag f;
    f.b_ = new Block;
    return f;
  }
  AliveFlag(const AliveFlag& o) : b_(o.b_) {
    if (b_) b_->refs.fetch_add(1, std::memory_order_relaxed);
  }
  AliveFlag(AliveFlag&& o) noexcept : b_(o.b_) { o.b_ = nullptr; }
  AliveFlag& operator=(AliveFlag o) noexcept {
    std::swap(b_, o.b_);
    return *this;
  }
  ~AliveFlag() {
    if (b_ && b_->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete b_;
  }
  void reset() { AliveFlag().swap(*this); }
  void swap(AliveFlag& o) noexcept { std::swap(b_, o.b_); }
  // Reads the flag; the holder must hold one (see operator bool).
  bool operator*() const { return b_->alive; }
  explicit operator bool() const { return b_ != nullptr; }
  void clear() { b_->alive = false; }

 private:
  struct Block {
    std::atomic<int> refs{1};
    bool alive = true;
  };
  Block* b_ = nullptr;
};

class Object {
 public:
  Object();
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  // Unique per object of this run; a copy gets a new one.
  int instanceId() const { return id_; }
  bool alive() const { return *alive_; }
  const AliveFlag& aliveFlag() const { return alive_; }
  // Id in the content file this object came from (0 for objects made at run time).
  int contentId = 0;

 private:
  int id_;  // beside contentId, so the two ints share one word

 protected:
  // Called once when the engine destroys the object: every Ref to it reads null from now on.
  void markDead() { alive_.clear(); }
  friend class Engine;
  friend class SceneObject;

 private:
  AliveFlag alive_;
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
    alive_ = o ? o->aliveFlag() : AliveFlag();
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
  AliveFlag alive_;
  T* ptr_ = nullptr;
};

}  // namespace platform
