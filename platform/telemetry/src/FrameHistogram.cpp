/*
 * Counts frame times in fixed bins and derives percentiles from running totals over them. The sum
 * and the two threshold counters are updated from the unbinned times in the same call, so mean and
 * shares do not suffer from bin width.
 */
#include "platform/telemetry/FrameHistogram.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace platform::telemetry {

void FrameHistogram::add(double ms) {
  // A NaN, infinite or negative time still counts as a frame, of length 0.
  if (!std::isfinite(ms) || ms < 0) ms = 0;
  const int bin = std::min(kBins - 1, static_cast<int>(ms / kBinMs));
  ++bins_[bin];
  ++count_;
  sumMs_ += ms;
  if (ms > 16.7) ++over16_;
  if (ms > 33.3) ++over33_;
}

void FrameHistogram::clear() { *this = FrameHistogram(); }

double FrameHistogram::percentileMs(double p) const {
  if (!count_) return 0.0;
  // The smallest bin whose running count reaches p percent of the frames.
  const double target = std::max(1.0, std::ceil(double(count_) * std::clamp(p, 0.0, 100.0) / 100.0));
  long seen = 0;
  // With 200 frames, p95 gives a target of 190; if the running count first reaches that in bin
  // 166, the result is 16.7 ms.
  for (int i = 0; i < kBins; ++i) {
    seen += bins_[i];
    if (double(seen) >= target) return double(i + 1) * kBinMs;
  }
  return double(kBins) * kBinMs;
}

double FrameHistogram::shareOver(double ms) const {
  if (!count_) return 0.0;
  // Exact comparison works because summary passes the same literal.
  if (ms == 16.7) return double(over16_) / double(count_);
  if (ms == 33.3) return double(over33_) / double(count_);
  long n = 0;
  for (int i = 0; i < kBins; ++i)
    if (double(i) * kBinMs >= ms) n += bins_[i];
  return double(n) / double(count_);
}

FrameTimeSummary FrameHistogram::summary() const {
  FrameTimeSummary s;
  s.frames = count_;
  s.meanMs = meanMs();
  s.p50Ms = percentileMs(50);
  s.p95Ms = percentileMs(95);
  s.p99Ms = percentileMs(99);
  s.over16Share = shareOver(16.7);
  s.over33Share = shareOver(33.3);
  return s;
}

std::string FrameTimeSummary::text() const {
  char buf[256];
  std::snprintf(buf, sizeof buf,
                "%ld frames: mean %.2f ms, p50 %.1f ms, p95 %.1f ms, p99 %.1f ms, over 16.7 ms %.1f%%, over 33.3 ms %.1f%%",
                frames, meanMs, p50Ms, p95Ms, p99Ms, over16Share * 100.0, over33Share * 100.0);
  return buf;
}

}  // namespace platform::telemetry
