#pragma once
// The frame-time telemetry of one scene: once started it measures the wall-clock time from the end
// of one frame to the end of the next into a histogram, and when stopped (the scene ends) logs a
// summary. Summaries stay in this process; there is no upload and no identifier of any kind.
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/telemetry/FrameHistogram.h"

namespace platform::telemetry {

class FrameTimeTelemetry : public System {
 public:
  FrameTimeTelemetry() = default;
  ~FrameTimeTelemetry() override;
  FrameTimeTelemetry(const FrameTimeTelemetry&) = delete;
  FrameTimeTelemetry& operator=(const FrameTimeTelemetry&) = delete;

  // Starts measuring on the current engine; `label` names the summary (the scene). False when it
  // runs already or there is no engine.
  bool start(std::string label);
  // Stops, logs the summary and keeps it in finishedSummaries(); nothing when not running.
  void stop();
  bool running() const { return engine_ != nullptr; }
  const FrameHistogram& histogram() const { return histogram_; }
  // Adds one frame time by hand (tests); the engine's frames come through endFrame.
  void addFrame(double ms) { histogram_.add(ms); }

  void endFrame() override;

  struct Finished {
    std::string label;
    FrameTimeSummary summary;
  };
  // Every summary logged in this process, oldest first, and the running telemetry's so far.
  static const std::vector<Finished>& finishedSummaries();
  static std::vector<Finished> runningSummaries();

 private:
  Engine* engine_ = nullptr;
  std::string label_;
  FrameHistogram histogram_;
  std::optional<std::chrono::steady_clock::time_point> last_;
};

}  // namespace platform::telemetry
