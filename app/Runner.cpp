/*
 * Builds the engine and its systems from the options, steps them one frame at a time and reports
 * how the run ended. start must come first, since it creates the State that the other methods use;
 * then frame is called until it returns false, with continueLoading in between while a stepwise
 * load is under way, and finish comes last, before any stopScene. The State carries the frame
 * count, the clock and the failure of a first scene from one call to the next, and frame and
 * finish both act on that failure.
 */
#include "Runner.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "Session.h"
#include "game/StateHash.h"
#include "platform/ads/AdsSystem.h"
#include "platform/audio/AudioSystem.h"
#include "platform/gallery/Gallery.h"
#include "platform/core/Core.h"
#include "platform/fx/FxSystem.h"
#include "platform/input/InputSystem.h"
#include "platform/input/ScriptedInputBackend.h"
#include "platform/input/SdlInputBackend.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/render/Display.h"
#include "platform/render/Screen.h"
#include "platform/render/SystemUrl.h"
#include "platform/telemetry/FrameTimeTelemetry.h"
#include "platform/ui/UISystem.h"

namespace {

// An empty variable counts as unset, and a set one is taken without a look at the folder. The
// index file is tested rather than the folder, so a build path that no longer holds scenes falls
// through to ./content, relative to the working directory.
std::string findContentDir() {
  if (const char* env = std::getenv("TRAIN_CONTENT_DIR"); env && *env) return env;
  // Next to the source tree when run from the build folder, else ./content.
  std::filesystem::path p = TRAIN_DEFAULT_CONTENT_DIR;
  if (std::filesystem::exists(p / "scenes/index.json")) return p.string();
  return "content";
}

// Window events the input backend reads, handed on to the window and the loop.
class WindowEvents : public platform::input::WindowListener {
 public:
  platform::render::Window* window = nullptr;
  bool quit = false;
  void quitRequested() override { quit = true; }
  void windowResized(int w, int h) override {
    // The window is null until start has opened the display, while the listener is already in
    // place before that.
    if (window) window->handleResize(w, h);
  }
};

struct Stats {
  double physics = 0, logic = 0, render = 0;
  double draws = 0, culled = 0;
  long frames = 0;
  void add(const platform::Engine::FrameStats& s, const platform::render::RenderStats& r) {
    physics += s.physicsSeconds;
    logic += s.logicSeconds;
    render += s.renderSeconds;
    draws += r.draws;
    culled += r.culled;
    ++frames;
  }
  void print(bool window) const {
    if (!frames) return;
    // Turns seconds summed over the run into milliseconds per frame: 1.5 s over 600 frames gives k
    // = 1.667 and so 2.5 ms.
    double k = 1000.0 / static_cast<double>(frames);
    std::printf("frame time over %ld frames (ms per frame): simulation %.3f, game logic %.3f, rendering %.3f\n",
                frames, physics * k, logic * k, render * k);
    // Only a window builds draw lists; headless frames would count nothing.
    if (window)
      std::printf("drawn per frame: %.1f objects, %.1f left out by the view, its distance or the level of detail\n",
                  draws / static_cast<double>(frames), culled / static_cast<double>(frames));
  }
};

platform::EngineConfig engineConfig() {
  platform::EngineConfig config;
  config.contentDir = findContentDir();
  return config;
}

}  // namespace

// Everything one run holds, in the order it is built; the scene goes before the systems do.
struct Session::State {
  explicit State(const Options& o) : options(o), engine(engineConfig()) {}
  // Runs before any member is destroyed, so the engine shuts down while the systems it was given
  // by pointer still exist.
  ~State() { engine.shutdown(); }

  Options options;
  platform::Engine engine;
  WindowEvents windowEvents;
  // Declared before input, which is given a plain pointer to it, so that it is destroyed later;
  // windowEvents stands earlier still for the same reason.
  std::unique_ptr<platform::input::InputBackend> inputBackend;
  std::unique_ptr<platform::input::InputSystem> input;
  platform::physics::PhysicsSystem physics;
  platform::ui::UISystem ui;
  std::unique_ptr<platform::render::Display> display;
  std::unique_ptr<platform::audio::AudioSystem> audio;
  platform::fx::FxSystem fx;
  platform::ads::AdsSystem ads;
  platform::gallery::GallerySystem gallery;

  Stats stats;
  std::chrono::steady_clock::time_point last = std::chrono::steady_clock::now();
  double gameSeconds = 0;
  long frame = 0;
  bool firstSceneFailed = false;
  long frameLimit = -1;
};

// Defined here and not in the header because unique_ptr needs the complete State to delete it.
Session::Session() = default;
Session::~Session() = default;

int Session::start(const Options& options) {
  platform::Prefs::open(options.prefs.empty() ? platform::Prefs::defaultPath() : options.prefs);
  // Every run draws its own seed unless one is given; the log line lets any run be replayed.
  std::uint64_t seed = 0;
  if (options.seed) platform::Random::seed(seed = *options.seed);
  else seed = platform::Random::seedFromSystem();
  platform::log::message("seed " + std::to_string(seed));

  state_ = std::make_unique<State>(options);
  State& s = *state_;
  std::string error;
  if (!options.script.empty()) {
    s.inputBackend = platform::input::ScriptedInputBackend::load(options.script, error);
    if (!s.inputBackend) {
      std::fprintf(stderr, "train-game: %s\n", error.c_str());
      return 1;
    }
  } else if (!options.headless) {
    s.inputBackend = std::make_unique<platform::input::SdlInputBackend>();
  }
  if (s.inputBackend) s.inputBackend->setWindowListener(&s.windowEvents);
  // The pointer is null for a headless run without a script, which has no source of input.
  s.input = std::make_unique<platform::input::InputSystem>(s.inputBackend.get());
  s.engine.addSystem(s.input.get());
  s.engine.addSystem(&s.physics);
  s.ui.drawOverlays = !options.hideUi;
  s.engine.addSystem(&s.ui);

  platform::render::DisplayOptions displayOptions;
  displayOptions.headless = options.headless;
  displayOptions.gles = options.gles;
  // The renderer joins the engine's systems inside this call, so the call's position puts it after
  // the UI and before the audio.
  s.display = platform::render::Display::open(s.engine, displayOptions, error);
  if (!s.display) {
    std::fprintf(stderr, "train-game: %s\n", error.c_str());
    return 1;
  }
  s.windowEvents.window = s.display->window();
  // Addresses from the lobby's buttons open in the system's browser; headless runs only record them.
  if (!options.headless) platform::setUrlOpener(platform::render::openUrlWithSystem);

  s.audio = std::make_unique<platform::audio::AudioSystem>(
      options.headless ? platform::audio::AudioSystem::Output::Silent : platform::audio::AudioSystem::Output::Device);
  s.engine.addSystem(s.audio.get());
  s.engine.addSystem(&s.fx);
  s.engine.addSystem(&s.ads);
  if (!options.pictures.empty()) platform::gallery::setPicturesFolder(options.pictures);
  s.engine.addSystem(&s.gallery);

  int scene = options.scene >= 0 ? options.scene : 0;  // the lobby
  s.engine.setSceneLoadsInSteps(options.loadInSteps);
  // In steps, success here means only that the load has begun: it can still fail in
  // continueLoading, after start has returned 0.
  if (options.loadInSteps ? !s.engine.beginSceneLoad(scene, error) : !s.engine.loadSceneNow(scene, error)) {
    std::fprintf(stderr, "train-game: %s\n", error.c_str());
    return 1;
  }

  s.frameLimit = options.frames ? *options.frames : -1;
  // Rounds to the nearest frame at 60 a second: 2.5 s gives 150 and 0.99 s gives 59.
  if (options.seconds) s.frameLimit = static_cast<long>(*options.seconds * 60.0 + 0.5);
  if (options.headless && s.frameLimit < 0) s.frameLimit = 600;  // headless runs end on their own
  s.last = std::chrono::steady_clock::now();
  return 0;
}

bool Session::loading() const { return state_->engine.sceneLoading(); }

float Session::continueLoading(double budgetSeconds) {
  State& s = *state_;
  const bool first = s.frame == 0;
  std::string error;
  // False means there is more to load; true means the load is over, whether it worked or left a
  // message in error.
  if (!s.engine.continueSceneLoad(budgetSeconds, error)) return s.engine.sceneLoadProgress();
  if (!error.empty()) {
    // The first scene has nothing to fall back on: the run ends as a load at once would end it.
    if (first) std::fprintf(stderr, "train-game: %s\n", error.c_str());
    else platform::log::error(error);
    s.firstSceneFailed = first;
  }
  s.last = std::chrono::steady_clock::now();  // the wait is not play time
  return 1.0f;
}

long Session::framesRun() const { return state_->frame; }

bool Session::frame() {
  State& s = *state_;
  const Options& o = s.options;
  if (s.firstSceneFailed) return false;
  // Checked before the frame runs, so a limit of 0 runs none.
  if (s.frameLimit >= 0 && s.frame >= s.frameLimit) return false;
  float dt = 1.0f / 60.0f;
  if (!o.headless && !o.frames && !o.fixedStep) {
    // A window runs on the wall clock; --seconds then counts real seconds of play.
    auto now = std::chrono::steady_clock::now();
    // A stall of 0.4 s moves the game on by 0.1 s only, and gameSeconds with it.
    dt = std::min(0.1f, std::chrono::duration<float>(now - s.last).count());
    s.last = now;
    if (o.seconds && s.gameSeconds >= *o.seconds) return false;
    // start turned --seconds into a count of frames at 60 a second. On the wall clock the first
    // call drops that count and leaves the end to gameSeconds: at 144 frames a second, --seconds 5
    // runs about 720 frames, where the count would stop at 300.
    s.frameLimit = -1;
  }
  s.engine.frame(dt);
  if (o.traceState) std::printf("%s\n", game::traceStateLine(s.engine, s.frame).c_str());
  s.gameSeconds += dt;
  ++s.frame;
  if (o.stats) s.stats.add(s.engine.lastFrameStats(), s.display->renderer().stats());
  // The frame in which the quit arrives is still completed and counted.
  return !s.windowEvents.quit;
}

int Session::finish() {
  State& s = *state_;
  const Options& o = s.options;
  // Leaves out the statistics, the saving of preferences and the screenshot.
  if (s.firstSceneFailed) return 1;
  if (o.stats) {
    s.stats.print(!o.headless);
    using platform::telemetry::FrameTimeTelemetry;
    for (const auto& f : FrameTimeTelemetry::finishedSummaries())
      std::printf("frame times of %s (ended), %s\n", f.label.c_str(), f.summary.text().c_str());
    for (const auto& f : FrameTimeTelemetry::runningSummaries())
      std::printf("frame times of %s, %s\n", f.label.c_str(), f.summary.text().c_str());
  }
  // A scripted run ends with a hash of every body, so a play-through can be replayed and compared.
  if (!o.script.empty()) std::printf("%s\n", game::finalStateLine(s.engine).c_str());
  std::fflush(stdout);
  // Comes before the screenshot, whose failure returns early.
  platform::Prefs::saveIfDirty();
  std::string error;
  if (!o.screenshot.empty() && !s.display->writeScreenshot(o.screenshot, error)) {
    std::fprintf(stderr, "train-game: %s\n", error.c_str());
    return 1;
  }
  return 0;
}

// Reads the live scene, so it must be called before stopScene.
std::string Session::finalStateLine() const { return game::finalStateLine(state_->engine); }
bool Session::scripted() const { return !state_->options.script.empty(); }

void Session::stopScene() { state_->engine.shutdown(); }

#ifndef __EMSCRIPTEN__
int runGame(const Options& options) {
  Session session;
  if (int rc = session.start(options)) return rc;
  while (session.frame()) {
  }
  return session.finish();
}
#endif
