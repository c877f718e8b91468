#pragma once
// One run of the game as the program drives it: start-up from the options, one call per frame,
// and the end (statistics, the final state hash, preferences, screenshot). The desktop loop calls
// frame() until it is false; in the browser the page's frame callback does.
#include <memory>
#include <string>

#include "Options.h"

class Session {
 public:
  Session();
  ~Session();
  // Builds the engine and its systems and loads the first scene; 0, or the exit code.
  int start(const Options& options);
  // Runs one frame; false once the run is over (frame or time limit, or a quit request, or a first
  // scene that did not load).
  bool frame();
  // With loadInSteps: a scene is loading, and continuing it for about `budgetSeconds` (no frame
  // runs meanwhile, so a run plays the same as one that loads at once). The share done, 0 … 1.
  bool loading() const;
  float continueLoading(double budgetSeconds);
  long framesRun() const;
  // Prints and saves what a finished run leaves behind; the exit code.
  int finish();
  // "final state hash …" of the scene as it stands.
  std::string finalStateLine() const;
  bool scripted() const;
  // Ends the scene (its sounds stop) while the window keeps the last frame.
  void stopScene();

 private:
  struct State;
  std::unique_ptr<State> state_;
};
