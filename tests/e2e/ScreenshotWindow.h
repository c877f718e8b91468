#pragma once
// A game in a hidden window for the screenshot tests: a fresh preference store in the screenshot
// folder, the input, UI and physics systems, and a display of the given size (OpenGL ES when
// TRAIN_GLES=1). On the way out the scene is emptied and the store deleted.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/core/Core.h"
#include "platform/input/InputSystem.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/render/Display.h"
#include "platform/ui/UISystem.h"

namespace e2e {

class ScreenshotWindow {
 public:
  // `prefsName` names the store's file in the folder; `display` is null, with `error` set, if no
  // window opens.
  ScreenshotWindow(const std::string& prefsName, int width, int height);
  ~ScreenshotWindow();

  void frames(int n, float step = 1.0f / 60);
  // Writes the frame to `name`.png in the folder and checks it is more than `minBytes`: not blank.
  void shoot(const std::string& name, std::uintmax_t minBytes = 20000);

  const std::filesystem::path dir;
  const std::string prefs;
  platform::Engine engine;
  platform::input::InputSystem input{nullptr};
  platform::ui::UISystem ui;
  platform::physics::PhysicsSystem world;
  std::unique_ptr<platform::render::Display> display;
  std::string error;
};

}  // namespace e2e
