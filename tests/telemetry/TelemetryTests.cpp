// Frame-time telemetry: percentiles and shares of a known set of frames, and the summary a stopped
// telemetry logs and keeps.
#include <gtest/gtest.h>

#include "platform/core/Core.h"
#include "platform/telemetry/FrameTimeTelemetry.h"

using namespace platform;
using platform::telemetry::FrameHistogram;
using platform::telemetry::FrameTimeTelemetry;

TEST(FrameHistogram, PercentilesAndSharesOfKnownFrames) {
  FrameHistogram h;
  EXPECT_EQ(h.summary().frames, 0);
  EXPECT_EQ(h.percentileMs(50), 0.0);
  // 90 frames of 10 ms, 6 of 20 ms, 3 of 40 ms, one of 5 s (past the last bin).
  for (int i = 0; i < 90; ++i) h.add(10.0);
  for (int i = 0; i < 6; ++i) h.add(20.0);
  for (int i = 0; i < 3; ++i) h.add(40.0);
  h.add(5000.0);
  const auto s = h.summary();
  EXPECT_EQ(s.frames, 100);
  EXPECT_NEAR(s.meanMs, (900 + 120 + 120 + 5000) / 100.0, 1e-9);  // exact, not from the bins
  EXPECT_NEAR(s.p50Ms, 10.1, 1e-9);  // upper edge of the 10.0 … 10.1 bin
  EXPECT_NEAR(s.p95Ms, 20.1, 1e-9);
  EXPECT_NEAR(s.p99Ms, 40.1, 1e-9);
  EXPECT_NEAR(h.percentileMs(100), 1000.0, 1e-9);
  EXPECT_DOUBLE_EQ(s.over16Share, 0.10);
  EXPECT_DOUBLE_EQ(s.over33Share, 0.04);
  // Frames of exactly the threshold are not over it.
  FrameHistogram edge;
  edge.add(16.7);
  edge.add(33.3);
  EXPECT_DOUBLE_EQ(edge.shareOver(16.7), 0.5);
  EXPECT_DOUBLE_EQ(edge.shareOver(33.3), 0.0);
  // Nonsense times count as zero-length frames instead of poisoning the mean.
  FrameHistogram bad;
  bad.add(-3);
  bad.add(std::nan(""));
  EXPECT_EQ(bad.count(), 2);
  EXPECT_EQ(bad.meanMs(), 0.0);
}

TEST(FrameTimeTelemetry, MeasuresEngineFramesAndLogsTheSummaryWhenStopped) {
  Engine engine;
  log::Capture capture;
  FrameTimeTelemetry t;
  ASSERT_TRUE(t.start("scene 7"));
  EXPECT_FALSE(t.start("again"));
  for (int i = 0; i < 5; ++i) engine.frame(1.0f / 60);
  EXPECT_EQ(t.histogram().count(), 4);  // the first frame only sets the clock
  ASSERT_EQ(FrameTimeTelemetry::runningSummaries().size(), 1u);
  const size_t before = FrameTimeTelemetry::finishedSummaries().size();
  t.stop();
  EXPECT_FALSE(t.running());
  engine.frame(1.0f / 60);
  EXPECT_EQ(t.histogram().count(), 4);
  EXPECT_TRUE(capture.contains(log::Level::Message, "Frame times of scene 7, 4 frames: mean "));
  ASSERT_EQ(FrameTimeTelemetry::finishedSummaries().size(), before + 1);
  EXPECT_EQ(FrameTimeTelemetry::finishedSummaries().back().label, "scene 7");
  EXPECT_TRUE(FrameTimeTelemetry::runningSummaries().empty());
  t.stop();  // a second stop logs nothing more
  EXPECT_EQ(FrameTimeTelemetry::finishedSummaries().size(), before + 1);
}
