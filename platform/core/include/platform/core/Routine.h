#pragma once
// Timed routines: C++20 coroutines owned by a component, resumed by the engine's frame loop.
#include <coroutine>
#include <functional>
#include <memory>

namespace platform {

class Component;

// What a suspended routine is waiting for.
struct RoutineWait {
  enum class Kind { NextFrame, GameSeconds, RealSeconds, EndOfFrame, Until, Child };
  Kind kind = Kind::NextFrame;
  double until = 0;                 // game or real time at which to resume
  std::function<bool()> predicate;  // Kind::Until
};

class Routine {
 public:
  struct promise_type {
    RoutineWait wait;
    std::coroutine_handle<promise_type> child;   // a routine this one awaits
    std::coroutine_handle<promise_type> parent;  // set on a child: who to resume when done
    Routine get_return_object() {
      return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : h_(h) {}
  Routine(Routine&& o) noexcept : h_(o.h_) { o.h_ = {}; }
  Routine& operator=(Routine&& o) noexcept;
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine();

  Handle release() {
    Handle h = h_;
    h_ = {};
    return h;
  }
  bool valid() const { return bool(h_); }

  // `co_await otherRoutine()` runs the other routine to its end, then continues.
  bool await_ready() const noexcept { return !h_; }
  void await_suspend(Handle awaiting) noexcept;
  void await_resume() const noexcept {}

 private:
  Handle h_;
};

namespace detail {
struct WaitAwaiter {
  RoutineWait wait;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) noexcept { h.promise().wait = std::move(wait); }
  void await_resume() const noexcept {}
};
}  // namespace detail

// Waits seconds of game time (scaled; stands still while the time scale is 0).
detail::WaitAwaiter waitSeconds(float seconds);
// Waits seconds of real time, whatever the time scale.
detail::WaitAwaiter waitRealSeconds(float seconds);
// Resumes after this frame has been drawn (a screen capture taken there holds that frame).
detail::WaitAwaiter waitEndOfFrame();
// Resumes on the next frame.
detail::WaitAwaiter nextFrame();
// Resumes on the first frame on which the condition holds.
detail::WaitAwaiter waitUntil(std::function<bool()> condition);

// Identifies a started routine so its owner can stop it.
struct RoutineId {
  int value = 0;
  explicit operator bool() const { return value != 0; }
  bool operator==(const RoutineId&) const = default;
};

}  // namespace platform
