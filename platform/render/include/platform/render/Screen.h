#pragma once
// The screen as the game sees it: size in pixels, density, capture of the last frame, and the
// target frame rate the window paces itself to.
#include <memory>

#include "platform/render/Texture.h"

namespace platform::render {

class Screen {
 public:
  // Drawable size in pixels (high-DPI windows report real pixels). Headless: 1280 × 720.
  static int width();
  static int height();
  static float dpi();
  // Set by the window (and its handleResize) or by a headless run.
  static void setSize(int w, int h, float dpi = 96.0f);

  // The last frame drawn (the current one once rendering has run) as an RGBA image, row 0 at
  // the top. Null, with a warning, when no renderer is running.
  static std::shared_ptr<Texture> capture();

  // Frames per second the window waits for between frames; -1 or 0 runs unpaced (vsync only).
  static int targetFrameRate();
  static void setTargetFrameRate(int fps);

  // Full screen, where a desktop window is open (headless runs have none: false).
  static bool canGoFullScreen();
  static bool fullScreen();
  static bool setFullScreen(bool on);
};

}  // namespace platform::render
