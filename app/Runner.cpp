#include "Runner.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "platform/core/Core.h"
#include "platform/input/InputSystem.h"
#include "platform/input/ScriptedInputBackend.h"

namespace {

std::string findContentDir() {
  if (const char* env = std::getenv("TRAIN_CONTENT_DIR"); env && *env) return env;
  // Next to the source tree when run from the build folder, else ./content.
  std::filesystem::path p = TRAIN_DEFAULT_CONTENT_DIR;
  if (std::filesystem::exists(p / "scenes/index.json")) return p.string();
  return "content";
}

}  // namespace

int runGame(const Options& options) {
  platform::Prefs::open(options.prefs.empty() ? platform::Prefs::defaultPath() : options.prefs);
  if (options.seed) platform::Random::seed(*options.seed);

  platform::EngineConfig config;
  config.contentDir = findContentDir();
  platform::Engine engine(config);

  std::unique_ptr<platform::input::InputBackend> inputBackend;
  if (!options.script.empty()) {
    std::string error;
    inputBackend = platform::input::ScriptedInputBackend::load(options.script, error);
    if (!inputBackend) {
      std::fprintf(stderr, "train-game: %s\n", error.c_str());
      return 1;
    }
  }
  platform::input::InputSystem input(inputBackend.get());
  engine.addSystem(&input);

  if (!options.headless) {
    std::fprintf(stderr, "train-game: this build has no window support yet; run with --headless\n");
    return 1;
  }

  int scene = options.scene >= 0 ? options.scene : 1;
  std::string error;
  if (!engine.loadSceneNow(scene, error)) {
    std::fprintf(stderr, "train-game: %s\n", error.c_str());
    return 1;
  }

  const float dt = 1.0f / 60.0f;
  long frames = options.frames ? *options.frames : -1;
  if (options.seconds) frames = static_cast<long>(*options.seconds * 60.0 + 0.5);
  if (frames < 0) frames = 600;  // headless runs end on their own
  for (long f = 0; f < frames; ++f) engine.frame(dt);
  platform::Prefs::saveIfDirty();
  return 0;
}
