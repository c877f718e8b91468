/*
 * Opens an SDL window with an OpenGL context, reports its size to Screen and shows finished frames
 * at a limited rate. Creation goes through display, window and context in that order, and a
 * failure at one of them returns null with the reason in the error string. Screen's full-screen
 * functions are defined here and reach the window through g_window, so they answer false while
 * none is registered.
 */
#include "platform/render/Window.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include "platform/render/Screen.h"

namespace platform::render {

namespace {
// The window full-screen requests go to: the last one made that is still open.
Window* g_window = nullptr;
}  // namespace

std::unique_ptr<Window> Window::create(const WindowConfig& config, std::string& error) {
  if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error = std::string("cannot open a window: no display (") + SDL_GetError() +
            "); run with --headless to play without one";
    return nullptr;
  }
  // With no display SDL falls back to drawing off screen; a player would see nothing, so that
  // only counts as a window when asked for by name (SDL_VIDEODRIVER=offscreen).
  const char* driver = SDL_GetCurrentVideoDriver();
  const char* wanted = SDL_getenv("SDL_VIDEODRIVER");
  if (driver && (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0) &&
      !(wanted && SDL_strcmp(wanted, driver) == 0)) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    error = "cannot open a window: no display was found; run with --headless to play without one";
    return nullptr;
  }
  // GL attributes are global to SDL and outlast a window, so a reset keeps an earlier choice from
  // leaking in. They must be set before SDL_CreateWindow, which picks the pixel format from them.
  SDL_GL_ResetAttributes();
  if (config.gles) {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  } else {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  }
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI |
                 (config.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN);
  // Owned from the start: on the early returns below, the destructor releases whatever has been
  // made so far.
  std::unique_ptr<Window> w(new Window());
  w->gles_ = config.gles;
  w->window_ = SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, config.width,
                                config.height, flags);
  if (!w->window_) {
    error = std::string("cannot open a window (") + SDL_GetError() + "); run with --headless to play without one";
    return nullptr;
  }
  w->context_ = SDL_GL_CreateContext(w->window_);
  if (!w->context_) {
    error = std::string("cannot create an ") + (config.gles ? "OpenGL ES 3.0" : "OpenGL 3.3 core") + " context (" +
            SDL_GetError() + "); run with --headless to play without a window";
    return nullptr;
  }
  SDL_GL_MakeCurrent(w->window_, w->context_);
  SDL_GL_SetSwapInterval(config.vsync ? 1 : 0);
  // glGetString needs a current context, so this has to follow SDL_GL_MakeCurrent.
  const char* v = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  w->version_ = v ? v : "";
  // ES version strings already begin with "OpenGL ES"; desktop ones begin with the bare number.
  if (!config.gles) w->version_ = "OpenGL " + w->version_;
  w->handleResize(config.width, config.height);
  g_window = w.get();
  return w;
}

bool Window::setFullScreen(bool on) {
  if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) return false;
  int ww = 0, wh = 0;
  SDL_GetWindowSize(window_, &ww, &wh);
  // Screen gets the new size before the call returns, without waiting for a resize event.
  handleResize(ww, wh);
  return true;
}

// This SDL flag contains the plain full-screen bit, so either kind of full screen counts.
bool Window::fullScreen() const { return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0; }

bool Screen::canGoFullScreen() { return g_window != nullptr; }
bool Screen::fullScreen() { return g_window && g_window->fullScreen(); }
bool Screen::setFullScreen(bool on) { return g_window && g_window->setFullScreen(on); }

Window::~Window() {
  // A window that a later one has replaced leaves the pointer alone.
  if (g_window == this) g_window = nullptr;
  if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
  if (window_) SDL_DestroyWindow(window_);
}

// The arguments are ignored and both sizes are read from SDL, since the drawable may have more
// pixels than the window has units. A drawable 2560 wide in a window 1280 wide gives scale 2 and a
// density of 192.
void Window::handleResize(int, int) {
  int pw = 0, ph = 0, ww = 0, wh = 0;
  SDL_GL_GetDrawableSize(window_, &pw, &ph);
  SDL_GetWindowSize(window_, &ww, &wh);
  drawableW_ = pw, drawableH_ = ph;
  // A high-DPI window has more pixels than window units; density follows the ratio.
  float scale = ww > 0 ? float(pw) / float(ww) : 1.0f;
  Screen::setSize(pw, ph, 96.0f * scale);
}

void Window::makeCurrent() { SDL_GL_MakeCurrent(window_, static_cast<SDL_GLContext>(context_)); }

void Window::present() {
  SDL_GL_SwapWindow(window_);
#ifdef __EMSCRIPTEN__
  return;  // the browser paces frames itself: the page's frame callback comes with the display
#endif
  int fps = Screen::targetFrameRate();
  if (fps <= 0) return;
  double period = 1.0 / fps;
  double now = double(SDL_GetPerformanceCounter()) / double(SDL_GetPerformanceFrequency());
  // nextFrame_ is the time this frame was due. At 50 fps the period is 20 ms: due at 100 and now
  // 112, the next is due at 120 and the wait is 8 ms, so small delays are caught up. At 125 it is
  // over a period late, so the schedule restarts and the wait is a full 20 ms.
  if (nextFrame_ == 0 || now - nextFrame_ > period) nextFrame_ = now;  // late: start again from now
  nextFrame_ += period;
  double wait = nextFrame_ - now;
  // SDL_Delay takes whole milliseconds, so the fraction is cut off; the due time keeps it, and the
  // error does not build up.
  if (wait > 0.0005) SDL_Delay(static_cast<Uint32>(wait * 1000.0));
}

}  // namespace platform::render
