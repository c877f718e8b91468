#include "Runner.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <thread>

#include "game/StateHash.h"
#include "platform/audio/AudioSystem.h"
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
    if (window) window->handleResize(w, h);
  }
};

struct Stats {
  double physics = 0, logic = 0, render = 0;
  long frames = 0;
  void add(const platform::Engine::FrameStats& s) {
    physics += s.physicsSeconds;
    logic += s.logicSeconds;
    render += s.renderSeconds;
    ++frames;
  }
  void print() const {
    if (!frames) return;
    double k = 1000.0 / static_cast<double>(frames);
    std::printf("frame time over %ld frames (ms per frame): simulation %.3f, game logic %.3f, rendering %.3f\n",
                frames, physics * k, logic * k, render * k);
  }
};

}  // namespace

int runGame(const Options& options) {
  platform::Prefs::open(options.prefs.empty() ? platform::Prefs::defaultPath() : options.prefs);
  if (options.seed) platform::Random::seed(*options.seed);

  platform::EngineConfig config;
  config.contentDir = findContentDir();
  platform::Engine engine(config);

  WindowEvents windowEvents;
  std::unique_ptr<platform::input::InputBackend> inputBackend;
  if (!options.script.empty()) {
    std::string error;
    inputBackend = platform::input::ScriptedInputBackend::load(options.script, error);
    if (!inputBackend) {
      std::fprintf(stderr, "train-game: %s\n", error.c_str());
      return 1;
    }
  } else if (!options.headless) {
    inputBackend = std::make_unique<platform::input::SdlInputBackend>();
  }
  if (inputBackend) inputBackend->setWindowListener(&windowEvents);
  platform::input::InputSystem input(inputBackend.get());
  engine.addSystem(&input);
  platform::physics::PhysicsSystem physics;
  engine.addSystem(&physics);
  platform::ui::UISystem ui;
  engine.addSystem(&ui);

  std::string error;
  platform::render::DisplayOptions displayOptions;
  displayOptions.headless = options.headless;
  displayOptions.gles = options.gles;
  auto display = platform::render::Display::open(engine, displayOptions, error);
  if (!display) {
    std::fprintf(stderr, "train-game: %s\n", error.c_str());
    return 1;
  }
  windowEvents.window = display->window();
  // Addresses from the lobby's buttons open in the system's browser; headless runs only record them.
  if (!options.headless) platform::setUrlOpener(platform::render::openUrlWithSystem);

  platform::audio::AudioSystem audio(options.headless ? platform::audio::AudioSystem::Output::Silent
                                                      : platform::audio::AudioSystem::Output::Device);
  engine.addSystem(&audio);
  platform::fx::FxSystem fx;
  engine.addSystem(&fx);


  // Declared after every system, so the scene goes before they do.
  struct SceneCloser {
    platform::Engine& engine;
    ~SceneCloser() { engine.shutdown(); }
  } closer{engine};

  int scene = options.scene >= 0 ? options.scene : 0;  // the lobby
  if (!engine.loadSceneNow(scene, error)) {
    std::fprintf(stderr, "train-game: %s\n", error.c_str());
    return 1;
  }

  long frameLimit = options.frames ? *options.frames : -1;
  if (options.seconds) frameLimit = static_cast<long>(*options.seconds * 60.0 + 0.5);
  if (options.headless && frameLimit < 0) frameLimit = 600;  // headless runs end on their own

  Stats stats;
  using Clock = std::chrono::steady_clock;
  auto last = Clock::now();
  double gameSeconds = 0;
  for (long f = 0; frameLimit < 0 || f < frameLimit; ++f) {
    float dt = 1.0f / 60.0f;
    if (!options.headless && !options.frames) {
      // A window runs on the wall clock; --seconds then counts real seconds of play.
      auto now = Clock::now();
      dt = std::min(0.1f, std::chrono::duration<float>(now - last).count());
      last = now;
      if (options.seconds && gameSeconds >= *options.seconds) break;
      frameLimit = -1;
    }
    engine.frame(dt);
    gameSeconds += dt;
    if (options.stats) stats.add(engine.lastFrameStats());
    if (windowEvents.quit) break;
  }
  if (options.stats) {
    stats.print();
    using platform::telemetry::FrameTimeTelemetry;
    for (const auto& f : FrameTimeTelemetry::finishedSummaries())
      std::printf("frame times of %s (ended), %s\n", f.label.c_str(), f.summary.text().c_str());
    for (const auto& f : FrameTimeTelemetry::runningSummaries())
      std::printf("frame times of %s, %s\n", f.label.c_str(), f.summary.text().c_str());
  }
  // A scripted run ends with a hash of every body, so a play-through can be replayed and compared.
  if (!options.script.empty()) std::printf("%s\n", game::finalStateLine(engine).c_str());
  platform::Prefs::saveIfDirty();
  if (!options.screenshot.empty() && !display->writeScreenshot(options.screenshot, error)) {
    std::fprintf(stderr, "train-game: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
