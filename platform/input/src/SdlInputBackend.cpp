/*
 * Empties SDL's event queue on each poll and turns it into events with the platform's own key and
 * button numbers. Positions are in drawable pixels with y growing upwards from the bottom left,
 * for mouse and touch alike. Quit and resize go to the listener alone, while focus changes go both
 * to it and into the event list. size_ keeps the last known size and stands in when an event's
 * window cannot be found.
 */
#include "platform/input/SdlInputBackend.h"

#include <SDL.h>

#include <glm/vec2.hpp>

namespace platform::input {

// With both hints at 0 SDL makes no mouse events from touches and no touches from the mouse, so
// one gesture is not reported twice.
SdlInputBackend::SdlInputBackend() {
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  SDL_InitSubSystem(SDL_INIT_EVENTS);
}

// SDL counts the starts of a subsystem, so this gives back only the one made in the constructor.
SdlInputBackend::~SdlInputBackend() { SDL_QuitSubSystem(SDL_INIT_EVENTS); }

// Gives Key::None for keys without a counterpart, which poll then drops.
KeyCode SdlInputBackend::translateKey(int k) {
  // Printable keys are their ASCII character in both numberings.
  if (k > 0 && k < 128) return (k >= 'A' && k <= 'Z') ? k - 'A' + 'a' : k;
  // Relies on both numberings running without gaps: SDLK_F1 + 4 becomes Key::F1 + 4. SDL numbers
  // F13 and up in a separate run, hence the second range.
  if (k >= SDLK_F1 && k <= SDLK_F12) return Key::F1 + (k - SDLK_F1);
  if (k >= SDLK_F13 && k <= SDLK_F15) return Key::F13 + (k - SDLK_F13);
  // SDL places keypad 0 after 9, so it is left to the switch.
  if (k >= SDLK_KP_1 && k <= SDLK_KP_9) return Key::Keypad1 + (k - SDLK_KP_1);
  switch (k) {
    case SDLK_KP_0: return Key::Keypad0;
    case SDLK_KP_PERIOD: return Key::KeypadPeriod;
    case SDLK_KP_DIVIDE: return Key::KeypadDivide;
    case SDLK_KP_MULTIPLY: return Key::KeypadMultiply;
    case SDLK_KP_MINUS: return Key::KeypadMinus;
    case SDLK_KP_PLUS: return Key::KeypadPlus;
    case SDLK_KP_ENTER: return Key::KeypadEnter;
    case SDLK_KP_EQUALS: return Key::KeypadEquals;
    case SDLK_UP: return Key::UpArrow;
    case SDLK_DOWN: return Key::DownArrow;
    case SDLK_RIGHT: return Key::RightArrow;
    case SDLK_LEFT: return Key::LeftArrow;
    case SDLK_INSERT: return Key::Insert;
    case SDLK_HOME: return Key::Home;
    case SDLK_END: return Key::End;
    case SDLK_PAGEUP: return Key::PageUp;
    case SDLK_PAGEDOWN: return Key::PageDown;
    case SDLK_NUMLOCKCLEAR: return Key::Numlock;
    case SDLK_CAPSLOCK: return Key::CapsLock;
    case SDLK_SCROLLLOCK: return Key::ScrollLock;
    case SDLK_RSHIFT: return Key::RightShift;
    case SDLK_LSHIFT: return Key::LeftShift;
    case SDLK_RCTRL: return Key::RightControl;
    case SDLK_LCTRL: return Key::LeftControl;
    case SDLK_RALT: return Key::RightAlt;
    case SDLK_LALT: return Key::LeftAlt;
    case SDLK_RGUI: return Key::RightCommand;
    case SDLK_LGUI: return Key::LeftCommand;
    case SDLK_MODE: return Key::AltGr;
    case SDLK_HELP: return Key::Help;
    case SDLK_PRINTSCREEN: return Key::Print;
    case SDLK_SYSREQ: return Key::SysReq;
    case SDLK_PAUSE: return Key::Pause;
    case SDLK_MENU: case SDLK_APPLICATION: return Key::Menu;
    default: return Key::None;
  }
}

// Gives -1 for an unknown button, and poll skips the event.
int SdlInputBackend::translateButton(int b) {
  switch (b) {
    case SDL_BUTTON_LEFT: return MouseButton::Left;
    case SDL_BUTTON_RIGHT: return MouseButton::Right;
    case SDL_BUTTON_MIDDLE: return MouseButton::Middle;
    case SDL_BUTTON_X1: return MouseButton::Back;
    case SDL_BUTTON_X2: return MouseButton::Forward;
    default: return -1;
  }
}

void SdlInputBackend::setWindowSize(int width, int height) { size_ = {width, height}; }

// Pixels for each window unit: a window 800 units wide with 1600 pixels gives 2. An axis without
// size gives 1 instead of dividing by zero.
glm::vec2 SdlInputBackend::Extent::scale() const {
  return {units.x > 0 ? float(pixels.x) / float(units.x) : 1.0f, units.y > 0 ? float(pixels.y) / float(units.y) : 1.0f};
}

// For an unknown window both sizes are size_, so the scale is 1. A window that is found also
// refreshes size_ for later fallbacks.
SdlInputBackend::Extent SdlInputBackend::extentOf(unsigned windowId) {
  Extent e{size_, size_};
  if (SDL_Window* w = SDL_GetWindowFromID(windowId)) {
    SDL_GetWindowSize(w, &e.units.x, &e.units.y);
    // Without a GL context SDL answers with the window size.
    SDL_GL_GetDrawableSize(w, &e.pixels.x, &e.pixels.y);
    if (e.pixels.x <= 0 || e.pixels.y <= 0) e.pixels = e.units;
    size_ = e.pixels;
  }
  return e;
}

// Counts only devices touched on the display itself, not trackpads. SDL is asked on each call, so
// the answer follows devices that appear later.
bool SdlInputBackend::hasTouchScreen() const {
  for (int i = 0, n = SDL_GetNumTouchDevices(); i < n; ++i)
    if (SDL_GetTouchDeviceType(SDL_GetTouchDevice(i)) == SDL_TOUCH_DEVICE_DIRECT) return true;
  return false;
}

void SdlInputBackend::setCursorVisible(bool visible) {
  SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

// Relative mode hides the cursor and keeps reporting motion when it would have met the window's
// edge.
void SdlInputBackend::setCursorLocked(bool locked) {
  SDL_SetRelativeMouseMode(locked ? SDL_TRUE : SDL_FALSE);
}

void SdlInputBackend::poll(double /*now*/, std::vector<InputEvent>& out) {
  using T = InputEvent::Type;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    InputEvent ev;
    switch (e.type) {
      case SDL_QUIT:
        if (listener_) listener_->quitRequested();
        break;
      case SDL_WINDOWEVENT:
        // SDL sends this for resizes made by the program as well as by the user.
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
          size_ = {e.window.data1, e.window.data2};
          if (listener_) listener_->windowResized(e.window.data1, e.window.data2);
        } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED ||
                   e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
          bool gained = e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED;
          ev.type = gained ? T::FocusGained : T::FocusLost;
          out.push_back(ev);
          if (listener_) listener_->focusChanged(gained);
        }
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        // Auto-repeat is dropped, so holding a key gives a single KeyDown.
        if (e.key.repeat) break;
        ev.key = translateKey(e.key.keysym.sym);
        if (ev.key == Key::None) break;
        ev.type = e.type == SDL_KEYDOWN ? T::KeyDown : T::KeyUp;
        out.push_back(ev);
        break;
      case SDL_MOUSEMOTION: {
        if (e.motion.which == SDL_TOUCH_MOUSEID) break;
        const Extent x = extentOf(e.motion.windowID);
        const glm::vec2 k = x.scale();
        ev.type = T::MouseMove;
        // SDL counts y from the top, so it is flipped: at 600 pixels and scale 1, y = 0 becomes
        // 599 and y = 599 becomes 0.
        ev.position = {float(e.motion.x) * k.x, float(x.pixels.y - 1) - float(e.motion.y) * k.y};
        // A difference needs only the sign change, without the height offset.
        ev.delta = {float(e.motion.xrel) * k.x, float(-e.motion.yrel) * k.y};
        out.push_back(ev);
        break;
      }
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        if (e.button.which == SDL_TOUCH_MOUSEID) break;
        ev.button = translateButton(e.button.button);
        if (ev.button < 0) break;
        ev.type = e.type == SDL_MOUSEBUTTONDOWN ? T::MouseDown : T::MouseUp;
        out.push_back(ev);
        break;
      case SDL_MOUSEWHEEL: {
        if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
        // SDL reports flipped scrolling with the signs reversed; this turns them back. The precise
        // values keep the fractions of a notch that smooth wheels send.
        float flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
        ev.type = T::Wheel;
        ev.delta = {e.wheel.preciseX * flip, e.wheel.preciseY * flip};
        out.push_back(ev);
        break;
      }
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP: {
        // Trackpad fingers are skipped, matching the devices hasTouchScreen counts.
        if (SDL_GetTouchDeviceType(e.tfinger.touchId) != SDL_TOUCH_DEVICE_DIRECT) break;
        const glm::ivec2 size = extentOf(e.tfinger.windowID).pixels;
        ev.type = e.type == SDL_FINGERDOWN ? T::TouchDown
                  : e.type == SDL_FINGERUP ? T::TouchUp
                                           : T::TouchMove;
        ev.finger = e.tfinger.fingerId;
        // Normalised 0..1 from the top left, onto the same pixels as the mouse.
        ev.position = {e.tfinger.x * float(size.x - 1), (1.0f - e.tfinger.y) * float(size.y - 1)};
        out.push_back(ev);
        break;
      }
      default:
        break;
    }
  }
}

}  // namespace platform::input
