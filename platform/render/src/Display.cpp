/*
 * Puts a window, a drawing backend and the render system together under one owner and registers
 * the render system with the engine. Headless mode swaps in a null backend and opens no window.
 */
#include "platform/render/Display.h"

#include "platform/render/GLBackend.h"
#include "platform/render/Image.h"
#include "platform/render/Screen.h"

namespace platform::render {

std::unique_ptr<Display> Display::open(Engine& engine, const DisplayOptions& o, std::string& error) {
  // Held by a unique_ptr from the start, so an early return also closes a window already opened;
  // the destructor copes with a renderer not yet made.
  std::unique_ptr<Display> d(new Display());
  d->engine_ = &engine;
  if (o.headless) {
    Screen::setSize(o.width, o.height);
    d->renderer_ = std::make_unique<RenderSystem>(std::make_unique<NullBackend>(false));
  } else {
    WindowConfig wc;
    wc.title = o.title, wc.width = o.width, wc.height = o.height, wc.gles = o.gles, wc.hidden = o.hidden;
    d->window_ = Window::create(wc, error);
    if (!d->window_) return nullptr;
    auto backend = GLBackend::create(d->window_.get(), error);
    if (!backend) return nullptr;
    d->renderer_ = std::make_unique<RenderSystem>(std::move(backend));
  }
  engine.addSystem(d->renderer_.get());
  return d;
}

Display::~Display() {
  // The engine holds a plain pointer, so it must let go before the renderer is freed.
  if (engine_ && renderer_) engine_->removeSystem(renderer_.get());
  renderer_.reset();  // the backend goes while its context still exists
  window_.reset();
}

bool Display::writeScreenshot(const std::string& file, std::string& error) const {
  auto img = renderer_->capture();
  if (!img || img->pixels.empty()) {
    error = "no frame to write to " + file;
    return false;
  }
  return writePng(*img, file, error);
}

}  // namespace platform::render
