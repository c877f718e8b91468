#pragma once
// The game played in a real GL window (hidden; under Xvfb without a display): unlike the
// screenshot tests' ScreenshotWindow, with every system the desktop program runs (sound, effects,
// ads, the gallery) and, when given, scripted input in the window's pixels. Each run opens its own
// preference file and pictures folder and removes them when it ends.
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "platform/ads/AdsSystem.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Core.h"
#include "platform/fx/FxSystem.h"
#include "platform/gallery/Gallery.h"
#include "platform/input/InputSystem.h"
#include "platform/input/ScriptedInputBackend.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/render/Display.h"
#include "platform/ui/UISystem.h"

namespace e2e {

struct WindowRun {
  std::filesystem::path dir;
  std::string error;
  platform::Engine engine;
  std::unique_ptr<platform::input::ScriptedInputBackend> backend;
  std::unique_ptr<platform::input::InputSystem> input;
  platform::ui::UISystem ui;
  platform::physics::PhysicsSystem world;
  platform::audio::AudioSystem audio{platform::audio::AudioSystem::Output::Silent};
  platform::fx::FxSystem fx;
  platform::ads::AdsSystem ads;
  platform::gallery::GallerySystem gallery;
  std::unique_ptr<platform::render::Display> display;

  WindowRun(int width, int height, const std::string& scriptFile, std::uint64_t seed) {
    static int runs = 0;
    dir = std::filesystem::temp_directory_path() /
          ("e2e_window_" + std::to_string(::getpid()) + "_" + std::to_string(++runs));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    platform::Prefs::open((dir / "prefs.json").string());
    platform::gallery::setPicturesFolder((dir / "pictures").string());
    platform::Random::seed(seed);
    if (!scriptFile.empty()) {
      backend = platform::input::ScriptedInputBackend::load(scriptFile, error);
      if (!backend) return;
    }
    input = std::make_unique<platform::input::InputSystem>(backend.get());
    engine.addSystem(input.get());
    engine.addSystem(&ui);
    engine.addSystem(&world);
    engine.addSystem(&audio);
    engine.addSystem(&fx);
    engine.addSystem(&ads);
    engine.addSystem(&gallery);
    platform::render::DisplayOptions options;
    options.width = width;
    options.height = height;
    options.hidden = true;
    options.gles = std::getenv("TRAIN_GLES") && std::string(std::getenv("TRAIN_GLES")) == "1";
    display = platform::render::Display::open(engine, options, error);
  }
  ~WindowRun() {
    engine.loadSceneDocument(platform::json{{"objects", platform::json::array()}}, "empty", error);
    gallery.flush();
    engine.removeSystem(&gallery);
    engine.removeSystem(&ads);
    engine.removeSystem(&fx);
    engine.removeSystem(&audio);
    engine.removeSystem(&world);
    engine.removeSystem(&ui);
    if (input) engine.removeSystem(input.get());
    platform::gallery::setPicturesFolder("");
    std::filesystem::remove_all(dir);
  }
  bool ok() const { return error.empty() && display; }
  bool load(int scene) { return engine.loadSceneNow(scene, error); }
  void seconds(float s) {
    for (int i = 0; i < static_cast<int>(s * 60 + 0.5f); ++i) engine.frame(1.0f / 60);
  }
  // The frame last drawn.
  std::shared_ptr<platform::render::Texture> frame() { return display->renderer().capture(); }
};

}  // namespace e2e
