#pragma once
// The moment by which work done in steps hands control back (a browser page draws in between);
// never() for work run at once.
#include <chrono>

namespace platform {

class Deadline {
 public:
  using Clock = std::chrono::steady_clock;
  static Deadline in(double seconds) {
    return Deadline(Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds)));
  }
  static Deadline never() { return Deadline(Clock::time_point::max()); }
  bool isNever() const { return at_ == Clock::time_point::max(); }
  bool passed() const { return !isNever() && Clock::now() >= at_; }

 private:
  explicit Deadline(Clock::time_point at) : at_(at) {}
  Clock::time_point at_;
};

}  // namespace platform
