#pragma once
// A headless run of the game scene from a scripted input file, as the desktop program runs it,
// with what the whole-game tests read at the end.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/audio/AudioSystem.h"
#include "platform/core/Core.h"
#include "platform/fx/FxSystem.h"
#include "platform/input/InputSystem.h"
#include "platform/input/ScriptedInputBackend.h"
#include "platform/ui/UISystem.h"
#include "track/DemoUI_v3.h"
#include "train/TrainController_v3.h"

namespace e2e {

class GameRun {
 public:
  // Opens a fresh preference store in free-build mode and loads the game scene with `script`.
  GameRun(const std::string& scriptFile, std::uint64_t seed, platform::System* physics);
  ~GameRun();

  bool ok() const { return error.empty(); }
  // Before the first frame: moves where the spawner puts the train, so it stands on the main line
  // with the locomotive's centre `s` metres along it from the loop's start (the yard's straight
  // runs along +x from there, so on it s is x; a negative s lies before the start), heading the
  // way the loop runs and the wagons behind it. False without a main line or a spawner.
  bool placeTrainAt(float s);
  void frames(int n);
  // Runs until `done` holds or `maxSeconds` of game time have passed; false on the time-out.
  template <class F> bool until(F done, float maxSeconds) {
    for (int i = 0; i < static_cast<int>(maxSeconds * 60); ++i) {
      if (done()) return true;
      frames(1);
    }
    return done();
  }
  float seconds() const { return seconds_; }
  // The screen the panel is laid out on, in pixels (1280 × 720 unless set).
  void setScreenSize(platform::Vec2 pixels) { ui_.setScreenSize(pixels); }

  DemoUI_v3* panel() const { return DemoUI_v3::instance.get(); }
  Varnock::RailroadSystem::TrainController_v3* locomotive() const;
  // Every rigid body's position and velocity, in scene order, as one number.
  std::uint64_t bodyHash() const;

  std::string error;
  platform::Engine engine;

 private:
  std::string prefsFile_;
  std::unique_ptr<platform::input::ScriptedInputBackend> backend_;
  std::unique_ptr<platform::input::InputSystem> input_;
  platform::ui::UISystem ui_;
  // Sound on the silent backend and effects, as the headless program runs them.
  platform::audio::AudioSystem audio_{platform::audio::AudioSystem::Output::Silent};
  platform::fx::FxSystem fx_;
  platform::System* physics_ = nullptr;
  float seconds_ = 0;
};

}  // namespace e2e
