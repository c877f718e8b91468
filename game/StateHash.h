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
// "state F H b0 b1 …": frame F, the whole hash H, then 32 bits of each body's own hash in scene
// order; the first line two runs print differently names the frame and the bodies that parted.
// The bodies' names, in the same order, head the trace and come again whenever the list changes
// ("state bodies A|B|…").
std::string traceStateLine(const platform::Engine& engine, long frame);
// "final state hash 0123456789abcdef", the line the desktop program prints at the end of a run.
std::string finalStateLine(const platform::Engine& engine);

}  // namespace game
