/*
 * Implements the coroutine side of timed routines. Each wait function describes what to wait for
 * in a RoutineWait, and awaiting another Routine links the two promises as parent and child. A
 * Routine owns its coroutine frame until it is moved from or released.
 */
#include "platform/core/Routine.h"

#include <exception>

#include "platform/core/Log.h"
#include "platform/core/Time.h"

namespace platform {

void Routine::promise_type::unhandled_exception() {
  try {
    // Rethrowing the current exception is how its type is found. Neither handler passes it on, so
    // it ends this routine without reaching the code that resumed it.
    throw;
  } catch (const std::exception& e) {
    log::error(std::string("a timed routine stopped on an error: ") + e.what());
  } catch (...) {
    log::error("a timed routine stopped on an unknown error");
  }
}

Routine& Routine::operator=(Routine&& o) noexcept {
  if (this != &o) {
    if (h_) h_.destroy();
    h_ = o.h_;
    o.h_ = {};
  }
  return *this;
}

Routine::~Routine() {
  if (h_) h_.destroy();
}

void Routine::await_suspend(Handle awaiting) noexcept {
  // The child is handed to the scheduler through the parent's promise; it owns it from here.
  Handle child = release();
  child.promise().parent = awaiting;
  awaiting.promise().child = child;
  RoutineWait w;
  w.kind = RoutineWait::Kind::Child;
  awaiting.promise().wait = std::move(w);
}

namespace {
detail::WaitAwaiter make(RoutineWait::Kind k, double until) {
  RoutineWait w;
  w.kind = k;
  w.until = until;
  return detail::WaitAwaiter{std::move(w)};
}
}  // namespace

detail::WaitAwaiter waitSeconds(float s) {
  // The deadline is fixed when this is called, not when the result is awaited: at time 10,
  // waitSeconds(2.5) ends at 12.5.
  return make(RoutineWait::Kind::GameSeconds, static_cast<double>(Time::time()) + s);
}
detail::WaitAwaiter waitRealSeconds(float s) {
  return make(RoutineWait::Kind::RealSeconds, Time::realtimeSinceStartup() + s);
}
detail::WaitAwaiter waitEndOfFrame() { return make(RoutineWait::Kind::EndOfFrame, 0); }
detail::WaitAwaiter nextFrame() { return make(RoutineWait::Kind::NextFrame, 0); }
detail::WaitAwaiter waitUntil(std::function<bool()> condition) {
  RoutineWait w;
  w.kind = RoutineWait::Kind::Until;
  // The condition is kept for later, so whatever it captures by reference must outlive the wait.
  w.predicate = std::move(condition);
  return detail::WaitAwaiter{std::move(w)};
}

}  // namespace platform
