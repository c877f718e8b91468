#include "game/StateHash.h"

#include "track/DemoUI_v3.h"
#include "train/TrainController_v3.h"

#include <cstdio>
#include <cstring>

#include "platform/core/Core.h"
#include "platform/physics/Components.h"

namespace game {

std::uint64_t bodyStateHash(const platform::Engine& engine) {
  // FNV-1a over the bit patterns: equal runs give equal numbers, any drift changes it.
  std::uint64_t h = 1469598103934665603ull;
  auto mix = [&h](float f) {
    std::uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    for (int i = 0; i < 4; ++i) h = (h ^ ((bits >> (8 * i)) & 0xff)) * 1099511628211ull;
  };
  for (auto* b : engine.findObjectsOfType<platform::physics::Rigidbody>()) {
    const platform::Vec3 p = b->transform().position(), v = b->velocity();
    for (float f : {p.x, p.y, p.z, v.x, v.y, v.z}) mix(f);
  }
  return h;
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
