#pragma once
// Frame times in 0.1 ms bins up to one second (longer frames share the last bin), with the exact
// mean and the share of frames over a threshold.
#include <array>
#include <cstdint>
#include <string>

namespace platform::telemetry {

struct FrameTimeSummary {
  long frames = 0;
  double meanMs = 0, p50Ms = 0, p95Ms = 0, p99Ms = 0;
  double over16Share = 0, over33Share = 0;  // 0 … 1: frames longer than 16.7 and 33.3 ms
  // One line: "N frames: mean … ms, p50 … ms, p95 … ms, p99 … ms, over 16.7 ms …%, over 33.3 ms …%".
  std::string text() const;
};

class FrameHistogram {
 public:
  static constexpr double kBinMs = 0.1;
  static constexpr int kBins = 10000;  // 0 … 1000 ms

  void add(double ms);
  void clear();
  long count() const { return count_; }
  double meanMs() const { return count_ ? sumMs_ / double(count_) : 0.0; }
  // The upper edge of the bin holding the p-th percentile (0 < p ≤ 100); 0 when empty.
  double percentileMs(double p) const;
  // Share (0 … 1) of the frames longer than `ms`, counted from the exact times.
  double shareOver(double ms) const;
  FrameTimeSummary summary() const;

 private:
  std::array<std::uint32_t, kBins> bins_{};
  long count_ = 0;
  double sumMs_ = 0;
  long over16_ = 0, over33_ = 0;
};

}  // namespace platform::telemetry
