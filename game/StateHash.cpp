#include "game/StateHash.h"

#include "track/DemoUI_v3.h"
#include "train/TrainController_v3.h"

#include <cstdio>
#include <cstring>

#include "platform/core/Core.h"
#include "platform/physics/Components.h"

namespace game {

namespace {

// FNV-1a over the bit patterns: equal runs give equal numbers, any drift changes it.
void mixBody(std::uint64_t& h, const platform::physics::Rigidbody& b) {
  const platform::Vec3 p = b.transform().position(), v = b.velocity();
  for (float f : {p.x, p.y, p.z, v.x, v.y, v.z}) {
    std::uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    for (int i = 0; i < 4; ++i) h = (h ^ ((bits >> (8 * i)) & 0xff)) * 1099511628211ull;
  }
}

constexpr std::uint64_t kFnvStart = 1469598103934665603ull;

}  // namespace

std::uint64_t bodyStateHash(const platform::Engine& engine) {
  std::uint64_t h = kFnvStart;
  for (auto* b : engine.findObjectsOfType<platform::physics::Rigidbody>()) mixBody(h, *b);
  return h;
}

std::string traceStateLine(const platform::Engine& engine, long frame) {
  const auto bodies = engine.findObjectsOfType<platform::physics::Rigidbody>();
  // Bodies come, go and change places in the scene (a figure boarding a coach): name them again
  // whenever their list changes. Names hold spaces: "|" between them.
  static std::string named;
  std::string names;
  for (std::size_t i = 0; i < bodies.size(); ++i) names += (i ? "|" : "") + bodies[i]->sceneObject().path();
  std::string line;
  if (frame == 0 || names != named) {
    named = names;
    line = "state bodies " + names + "\n";
  }
  char buf[64];
  std::snprintf(buf, sizeof buf, "state %ld %016llx", frame, static_cast<unsigned long long>(bodyStateHash(engine)));
  line += buf;
  for (auto* b : bodies) {
    std::uint64_t h = kFnvStart;
    mixBody(h, *b);
    std::snprintf(buf, sizeof buf, " %08x", static_cast<unsigned>(h ^ (h >> 32)));
    line += buf;
  }
  return line;
}

std::string finalStateLine(const platform::Engine& engine) {
  // The driven locomotive's place too, so runs whose floating point parts (the browser's) can be
  // compared by where the train ended.
  platform::Vec3 at(0.0f);
  if (DemoUI_v3* panel = DemoUI_v3::instance.get())
    if (auto* loco = panel->train.get()) at = loco->transform().position();
  char buf[128];
  std::snprintf(buf, sizeof buf, "final state hash %016llx, locomotive at %.3f %.3f %.3f",
                static_cast<unsigned long long>(bodyStateHash(engine)), at.x, at.y, at.z);
  return buf;
}

}  // namespace game
