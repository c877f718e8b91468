#pragma once
// What the program shows the game on: a window with the GL backend, or, headless, nothing
// with the null backend. Either way a RenderSystem draws each frame of the engine.
// The app forwards window events to window()->handleResize (see Window.h).
#include <memory>
#include <string>

#include "platform/core/Engine.h"
#include "platform/render/Renderer.h"
#include "platform/render/Window.h"

namespace platform::render {

struct DisplayOptions {
  bool headless = false;
  bool gles = false;
  int width = 1280, height = 720;  // window units; headless: the screen size in pixels
  std::string title = "Train Game";
  bool hidden = false;
};

class Display {
 public:
  // Null with `error` set when the window, the context or the shaders fail; without a display
  // the message suggests --headless.
  static std::unique_ptr<Display> open(Engine& engine, const DisplayOptions& options, std::string& error);
  ~Display();
  Display(const Display&) = delete;
  Display& operator=(const Display&) = delete;

  Window* window() const { return window_.get(); }  // null when headless
  RenderSystem& renderer() const { return *renderer_; }
  // Writes the last frame drawn as a PNG.
  bool writeScreenshot(const std::string& file, std::string& error) const;

 private:
  Display() = default;
  Engine* engine_ = nullptr;
  std::unique_ptr<Window> window_;
  std::unique_ptr<RenderSystem> renderer_;
};

}  // namespace platform::render
