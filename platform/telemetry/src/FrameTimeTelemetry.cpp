/*
 * Measures the time between frame ends while hooked into the current engine as a system. Starting
 * clears the old data and registers the object in the live list; stopping undoes both
 * registrations and moves the result to the finished list, which is shared by the whole process.
 */
#include "platform/telemetry/FrameTimeTelemetry.h"

#include <algorithm>

#include "platform/core/Log.h"

namespace platform::telemetry {

namespace {
std::vector<FrameTimeTelemetry::Finished>& finished() {
  static std::vector<FrameTimeTelemetry::Finished> list;
  return list;
}
std::vector<const FrameTimeTelemetry*>& live() {
  static std::vector<const FrameTimeTelemetry*> list;
  return list;
}
}  // namespace

// The live list and the engine hold raw pointers to this object, so it must unhook before it goes.
FrameTimeTelemetry::~FrameTimeTelemetry() { stop(); }

bool FrameTimeTelemetry::start(std::string label) {
  Engine* engine = Engine::currentOrNull();
  if (running() || !engine) return false;
  engine_ = engine;
  label_ = std::move(label);
  histogram_.clear();
  // Without a previous time the first endFrame only sets the starting point, so N calls give N - 1
  // frame times.
  last_.reset();
  engine_->addSystem(this);
  live().push_back(this);
  return true;
}

void FrameTimeTelemetry::stop() {
  if (!running()) return;
  // The engine may be going away with the scene; only unhook from the one still current.
  if (Engine::currentOrNull() == engine_) engine_->removeSystem(this);
  engine_ = nullptr;
  std::erase(live(), this);
  const FrameTimeSummary s = histogram_.summary();
  log::message("Frame times of " + label_ + ", " + s.text());
  finished().push_back({label_, s});
}

void FrameTimeTelemetry::endFrame() {
  const auto now = std::chrono::steady_clock::now();
  if (last_) histogram_.add(std::chrono::duration<double, std::milli>(now - *last_).count());
  last_ = now;
}

const std::vector<FrameTimeTelemetry::Finished>& FrameTimeTelemetry::finishedSummaries() { return finished(); }

std::vector<FrameTimeTelemetry::Finished> FrameTimeTelemetry::runningSummaries() {
  std::vector<Finished> out;
  for (const FrameTimeTelemetry* t : live()) out.push_back({t->label_, t->histogram_.summary()});
  return out;
}

}  // namespace platform::telemetry
