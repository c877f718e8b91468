// The browser's runGame: the page's frame callback runs one frame, or a slice of a scene load, at a
// time and hands control back to the browser in between, so the page never freezes; the fixed
// physics step is the engine's as everywhere. The page hears of the loads' progress, of the first
// frame and of the end of a run.
#include <emscripten.h>
#include <emscripten/html5.h>

#include "Runner.h"
#include "Session.h"
#include "platform/core/Prefs.h"
#include "platform/input/Input.h"

#include <cstdio>
#include <string>

namespace {

Session* session = nullptr;
bool firstFrame = true;
bool headless = false;

// A callback's share of a scene load: short enough that the page draws its loading bar smoothly.
constexpr double kLoadSliceSeconds = 0.03;

void continueLoading() {
  const float done = session->continueLoading(kLoadSliceSeconds);
  EM_ASM({ if (Module.trainGameLoading) Module.trainGameLoading($0); }, done);
}

// One callback's work: a slice of a scene load, or frames.
bool step() {
  if (session->loading()) {
    continueLoading();
    return true;
  }
  if (!headless) return session->frame();
  // Nothing is drawn: run frames for a few milliseconds per callback, as fast as the desktop's
  // headless runs, and still hand control back to the page in between.
  const double until = emscripten_get_now() + 8.0;
  do {
    if (!session->frame()) return false;
    if (session->loading()) return true;  // the next callback goes on with the load
  } while (emscripten_get_now() < until);
  return true;
}

void tick() {
  if (!step()) {
    emscripten_cancel_main_loop();
    const int rc = session->finish();
    // Every run that ends tells the page its final state (a scripted one already printed it).
    if (!session->scripted()) std::printf("%s\n", session->finalStateLine().c_str());
    std::fflush(stdout);
    session->stopScene();
    EM_ASM({ if (Module.trainGameEnded) Module.trainGameEnded($0); }, rc);
    return;
  }
  if (firstFrame && session->framesRun() > 0) {
    firstFrame = false;
    EM_ASM({ if (Module.trainGameFirstFrame) Module.trainGameFirstFrame(); });
  }
}

void preferencesSaved() {
  EM_ASM({ if (Module.trainGameStorageWritten) Module.trainGameStorageWritten(); });
}

}  // namespace

// The engine's touches as the page's tests read them: [[id, x, y], ...] in pixels from the lower left.
extern "C" EMSCRIPTEN_KEEPALIVE const char* train_touches() {
  static std::string out;
  out = "[";
  for (const auto& t : platform::input::Input::touches()) {
    if (out.size() > 1) out += ",";
    out += "[" + std::to_string(t.fingerId) + "," + std::to_string(t.position.x) + "," + std::to_string(t.position.y) + "]";
  }
  out += "]";
  return out.c_str();
}

int runGame(const Options& options) {
  platform::Prefs::setSavedListener(preferencesSaved);
  static Session s;  // lives as long as the page
  session = &s;
  Options o = options;
  o.gles = true;  // WebGL 2 is OpenGL ES 3.0
  o.loadInSteps = true;
  if (int rc = s.start(o)) {
    EM_ASM({ if (Module.trainGameEnded) Module.trainGameEnded($0); }, rc);
    return rc;
  }
  headless = o.headless;
  emscripten_set_main_loop(tick, 0, 0);
  if (headless) emscripten_set_main_loop_timing(EM_TIMING_SETIMMEDIATE, 0);
  return 0;
}
