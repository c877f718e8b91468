#pragma once
// The desktop program's command line: where files are and how the loop runs.
#include <optional>
#include <string>

struct Options {
  bool headless = false;
  bool gles = false;
  bool loadInSteps = false;  // scenes load between frames, so a browser page keeps drawing
  bool stats = false;
  bool fixedStep = false;  // 1/60 s of game time per frame, also with a window
  bool hideUi = false;
  bool traceState = false;  // print every body's state each frame (to find where two runs part)
  int scene = -1;  // -1: the start scene
  std::optional<long> frames;
  std::optional<double> seconds;
  std::optional<unsigned long long> seed;
  std::string prefs;
  std::string script;
  std::string screenshot;
  std::string pictures;
  bool help = false;
};

// Parses argv; false with a message naming what is wrong.
bool parseOptions(int argc, char** argv, Options& out, std::string& error);
const char* usage();
