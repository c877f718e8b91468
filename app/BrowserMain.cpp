// The browser's runGame: the page's frame callback runs one frame at a time and hands control
// back to the browser in between, so the page never freezes; the fixed physics step is the
// engine's as everywhere. The page hears of the first frame and of the end of a run.
#include <emscripten.h>

#include "Runner.h"
#include "Session.h"
#include "platform/core/Prefs.h"

namespace {

Session* session = nullptr;
bool firstFrame = true;

void tick() {
  if (!session->frame()) {
    emscripten_cancel_main_loop();
    const int rc = session->finish();
    session->stopScene();
    EM_ASM({ if (Module.trainGameEnded) Module.trainGameEnded($0); }, rc);
    return;
  }
  if (firstFrame) {
    firstFrame = false;
    EM_ASM({ if (Module.trainGameFirstFrame) Module.trainGameFirstFrame(); });
  }
}

void preferencesSaved() {
  EM_ASM({ if (Module.trainGameStorageWritten) Module.trainGameStorageWritten(); });
}

}  // namespace

int runGame(const Options& options) {
  platform::Prefs::setSavedListener(preferencesSaved);
  static Session s;  // lives as long as the page
  session = &s;
  if (int rc = s.start(options)) {
    EM_ASM({ if (Module.trainGameEnded) Module.trainGameEnded($0); }, rc);
    return rc;
  }
  emscripten_set_main_loop(tick, 0, 0);
  return 0;
}
