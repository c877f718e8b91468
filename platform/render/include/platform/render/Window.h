#pragma once
// The desktop window: an SDL2 window with an OpenGL 3.3 core or OpenGL ES 3.0 context,
// resizable and high-DPI aware; it reports its drawable size to Screen.
//
// Events: the input system owns SDL_PollEvent. The app forwards window events to this class:
// on SDL_WINDOWEVENT_SIZE_CHANGED (or _RESIZED) call handleResize(event.window.data1,
// event.window.data2); on SDL_QUIT / SDL_WINDOWEVENT_CLOSE the app ends its loop.
#include <memory>
#include <string>

struct SDL_Window;

namespace platform::render {

struct WindowConfig {
  std::string title = "Train Game";
  int width = 1280;   // in window units (points on high-DPI screens)
  int height = 720;
  bool gles = false;  // OpenGL ES 3.0 instead of OpenGL 3.3 core
  bool vsync = true;
  bool hidden = false;  // tests and benchmarks draw without showing the window
};

class Window {
 public:
  // Null with `error` set when no window or context can be made, e.g. without a display:
  // the message then suggests running with --headless.
  static std::unique_ptr<Window> create(const WindowConfig& config, std::string& error);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // The window's size changed to w × h window units: refreshes the drawable size in pixels.
  void handleResize(int w, int h);
  int drawableWidth() const { return drawableW_; }
  int drawableHeight() const { return drawableH_; }
  bool gles() const { return gles_; }
  // "OpenGL 4.5 (Core Profile) Mesa …" or "OpenGL ES 3.2 Mesa …".
  const std::string& contextVersion() const { return version_; }

  // Shows the back buffer, then waits so that frames come at Screen::targetFrameRate().
  void present();
  void makeCurrent();
  // Full screen at the desktop's own resolution, or back to the window; false when refused.
  bool setFullScreen(bool on);
  bool fullScreen() const;
  SDL_Window* sdlWindow() const { return window_; }

 private:
  Window() = default;
  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  bool gles_ = false;
  int drawableW_ = 0, drawableH_ = 0;
  std::string version_;
  double nextFrame_ = 0;
};

}  // namespace platform::render
