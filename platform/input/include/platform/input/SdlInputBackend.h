#pragma once
// Input from SDL. This backend owns the SDL event pump: it is the only code that polls SDL's
// events, and it passes window events (quit, resize, focus) on to the window listener.
#include "platform/input/InputBackend.h"

namespace platform::input {

class SdlInputBackend : public InputBackend {
 public:
  // Starts SDL's event subsystem (the window's video subsystem starts it too) and turns off
  // SDL's own mouse-from-touch and touch-from-mouse events: Input does that mapping itself.
  SdlInputBackend();
  ~SdlInputBackend() override;
  SdlInputBackend(const SdlInputBackend&) = delete;
  SdlInputBackend& operator=(const SdlInputBackend&) = delete;

  void poll(double now, std::vector<InputEvent>& out) override;
  // Only screens count: touchpads move the mouse.
  bool hasTouchScreen() const override;
  void setCursorVisible(bool visible) override;
  void setCursorLocked(bool locked) override;
  // Window size in pixels, to put the origin at the lower left when SDL cannot name the window
  // an event belongs to; kept up to date from resize events.
  void setWindowSize(int width, int height);

  // Our key code for an SDL key code; Key::None for keys the game does not number.
  static KeyCode translateKey(int sdlKeycode);
  // Our mouse button for an SDL button; -1 for buttons the game does not number.
  static int translateButton(int sdlButton);

 private:
  // The window's size in window units and its drawable size in pixels (they differ on high-DPI
  // screens and in the browser, where window units are CSS pixels); positions go out in pixels,
  // as the screen and the UI count them.
  struct Extent {
    glm::ivec2 units, pixels;
    glm::vec2 scale() const;
  };
  Extent extentOf(unsigned windowId);
  glm::ivec2 size_{0, 0};
};

}  // namespace platform::input
