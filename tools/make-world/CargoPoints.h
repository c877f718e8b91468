#pragma once
// The yard's cargo points on the main line east of the passing loop: a coal chute that fills the
// cargo wagon standing under it (falling coal, loading noise) and, further on, an unloading
// shed that empties it; each with its signs.
#include "WorldGen.h"
#include "platform/core/Core.h"

namespace worldgen {

constexpr float kLoadingX = 470, kUnloadingX = 550;  // along the main line, east of the passing loop
constexpr float kFillSeconds = 4;

// The points' objects (ids from `nextId`); their materials and sign pictures go to `out`.
platform::json cargoPoints(const Plan& plan, int& nextId, Output& out);

}  // namespace worldgen
