/*
 * Keeps the screen's size, DPI and target frame rate as values shared by the whole process, and
 * passes capture requests to the current renderer.
 */
#include "platform/render/Screen.h"

#include "platform/core/Log.h"
#include "platform/render/Renderer.h"

namespace platform::render {

namespace {
int g_width = 1280, g_height = 720, g_fps = -1;
float g_dpi = 96.0f;
}  // namespace

int Screen::width() { return g_width; }
int Screen::height() { return g_height; }
float Screen::dpi() { return g_dpi; }
void Screen::setSize(int w, int h, float dpi) {
  // Zero or negative sizes become 1, so a 0 by 0 window reads as 1 by 1 and aspect ratios stay
  // defined.
  g_width = w > 0 ? w : 1;
  g_height = h > 0 ? h : 1;
  g_dpi = dpi;
}

std::shared_ptr<Texture> Screen::capture() {
  RenderSystem* r = RenderSystem::current();
  if (!r) {
    log::warning("screen capture: no renderer is running");
    return nullptr;
  }
  return r->capture(nullptr);
}

int Screen::targetFrameRate() { return g_fps; }
void Screen::setTargetFrameRate(int fps) { g_fps = fps; }

}  // namespace platform::render
