#pragma once
// One number for the state of a run: every rigid body's position and velocity, in scene order.
// Two runs with the same seed and input script end with the same number, so a play-through can be
// replayed to find a fault.
#include <cstdint>
#include <string>

namespace platform {
class Engine;
}

namespace game {

std::uint64_t bodyStateHash(const platform::Engine& engine);
// "final state hash 0123456789abcdef", the line the desktop program prints at the end of a run.
std::string finalStateLine(const platform::Engine& engine);

}  // namespace game
