// train-game: the desktop and headless program.
#include <cstdio>
#include <string>

#include "Options.h"
#include "Runner.h"

int main(int argc, char** argv) {
  Options options;
  std::string error;
  if (!parseOptions(argc, argv, options, error)) {
    std::fprintf(stderr, "train-game: %s\n%s", error.c_str(), usage());
    // A bad command line exits with 2, which sets it apart from the 1 of a run that could not
    // start or finish.
    return 2;
  }
  if (options.help) {
    std::fputs(usage(), stdout);
    return 0;
  }
  return runGame(options);
}
