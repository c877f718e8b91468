#pragma once
// The yard's loading noises and the second diesel's engine.
#include <vector>

#include "SoundSynth.h"

namespace sounds {
std::vector<Sound> cargoSounds();
}
