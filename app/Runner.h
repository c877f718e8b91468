#pragma once
// Sets up the engine and its systems for the options, runs the loop, and returns the exit code.
#include "Options.h"

int runGame(const Options& options);
