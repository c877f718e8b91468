// Components come from slabs, one set of slabs per component class, so a call list whose
// components were made one after another walks memory in order instead of across the heap.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <new>

#include "platform/core/Component.h"

namespace platform {
namespace detail {

struct ComponentPool {
  struct FreeSlot {
    FreeSlot* next;
  };
  std::size_t bytes = 0;  // one slot: a multiple of 16, or of the class's alignment
  FreeSlot* free = nullptr;
  char* next = nullptr;
  char* end = nullptr;
};

thread_local ComponentPool* t_componentPool = nullptr;
thread_local bool t_callDropped = false;

}  // namespace detail

namespace {
using detail::ComponentPool;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPooled = false;  // the sanitizer sees every component's own allocation
#else
constexpr bool kPooled = true;
#endif

constexpr std::size_t kGranule = 16;
constexpr std::size_t kLargest = 2048;  // larger components take the global heap
constexpr std::size_t kSlabBytes = 64 * 1024;
constexpr std::size_t kHeaderBytes = 64;  // a slab starts with the pool it belongs to

struct Pools {
  std::atomic_flag lock = ATOMIC_FLAG_INIT;
  ComponentPool bySize[kLargest / kGranule];  // components made without a class hint
};

// Never freed: components may outlive static destruction (a scene torn down at exit).
Pools& pools() {
  static Pools* p = [] {
    auto* ps = new Pools;
    for (std::size_t i = 0; i < kLargest / kGranule; ++i) ps->bySize[i].bytes = (i + 1) * kGranule;
    return ps;
  }();
  return *p;
}

struct Guard {
  std::atomic_flag& f;
  explicit Guard(std::atomic_flag& flag) : f(flag) {
    while (f.test_and_set(std::memory_order_acquire)) {
    }
  }
  ~Guard() { f.clear(std::memory_order_release); }
};

std::size_t roundUp(std::size_t size) { return (size + kGranule - 1) / kGranule * kGranule; }

void* take(ComponentPool& c) {
  if (ComponentPool::FreeSlot* s = c.free) {
    c.free = s->next;
    return s;
  }
  if (static_cast<std::size_t>(c.end - c.next) < c.bytes) {
    char* slab = static_cast<char*>(::operator new(kSlabBytes, std::align_val_t(kSlabBytes)));
    *reinterpret_cast<ComponentPool**>(slab) = &c;
    c.next = slab + kHeaderBytes;
    c.end = slab + kSlabBytes;
  }
  void* r = c.next;
  c.next += c.bytes;
  return r;
}

}  // namespace

detail::ComponentPool* detail::newComponentPool(std::size_t size, std::size_t align) {
  // A class's own slots are only as far apart as its size and alignment need.
  const std::size_t step = align < 8 ? 8 : align;
  auto* p = new ComponentPool;
  p->bytes = (size + step - 1) / step * step;
  return p;
}

void* Component::operator new(std::size_t size) {
  ComponentPool* hint = detail::t_componentPool;
  detail::t_componentPool = nullptr;
  if (!kPooled || size > kLargest || size == 0) return ::operator new(size);
  Pools& p = pools();
  Guard g(p.lock);
  return take(hint && hint->bytes >= size ? *hint : p.bySize[roundUp(size) / kGranule - 1]);
}

void Component::operator delete(void* ptr, std::size_t size) {
  if (!ptr) return;
  if (!kPooled || size > kLargest || size == 0) {
    ::operator delete(ptr);
    return;
  }
  auto* slab = reinterpret_cast<char*>(reinterpret_cast<std::uintptr_t>(ptr) & ~std::uintptr_t(kSlabBytes - 1));
  ComponentPool& c = **reinterpret_cast<ComponentPool**>(slab);
  Guard g(pools().lock);
  auto* s = static_cast<ComponentPool::FreeSlot*>(ptr);
  s->next = c.free;
  c.free = s;
}

void* Component::operator new(std::size_t size, std::align_val_t align) {
  detail::t_componentPool = nullptr;
  return ::operator new(size, align);
}
void Component::operator delete(void* ptr, std::size_t, std::align_val_t align) { ::operator delete(ptr, align); }

}  // namespace platform
