// The SDL backend: key numbering, the origin flip and window events, from events pushed into
// SDL's queue (no window needed).
#include <gtest/gtest.h>

#include <SDL.h>

#include "platform/input/Input.h"
#include "platform/input/SdlInputBackend.h"

namespace {

using namespace platform::input;

// Each row pairs an SDL key code with the number the platform layer must give it. The last row
// covers a key that has no number of its own and must come out as Key::None.
TEST(SdlInputBackend, KeyNumbering) {
  struct Case {
    int sdl;
    KeyCode ours;
  };
  const Case cases[] = {
      {SDLK_a, 'a'},           {SDLK_w, 119},          {SDLK_1, 49},
      {SDLK_SPACE, 32},        {SDLK_RETURN, 13},      {SDLK_ESCAPE, 27},
      {SDLK_UP, 273},          {SDLK_DOWN, 274},       {SDLK_RIGHT, 275},
      {SDLK_LEFT, 276},        {SDLK_PAGEUP, 280},     {SDLK_PAGEDOWN, 281},
      {SDLK_F1, 282},          {SDLK_F12, 293},        {SDLK_F13, 294},
      {SDLK_RSHIFT, 303},      {SDLK_LSHIFT, 304},     {SDLK_RCTRL, 305},
      {SDLK_LCTRL, 306},       {SDLK_RALT, 307},       {SDLK_LALT, 308},
      {SDLK_KP_0, Key::Keypad0}, {SDLK_KP_5, Key::Keypad5}, {SDLK_KP_ENTER, Key::KeypadEnter},
      {SDLK_DELETE, Key::Delete}, {SDLK_AUDIOPLAY, Key::None},
  };
  for (const Case& c : cases) EXPECT_EQ(SdlInputBackend::translateKey(c.sdl), c.ours) << c.sdl;
  EXPECT_EQ(SdlInputBackend::translateButton(SDL_BUTTON_RIGHT), MouseButton::Right);
  EXPECT_EQ(SdlInputBackend::translateButton(SDL_BUTTON_MIDDLE), MouseButton::Middle);
}

// Runs a real SdlInputBackend behind Input. Tests push SDL events, call Input::beginFrame and then
// query Input, so translation and key state are checked together.
class SdlEvents : public ::testing::Test {
 protected:
  void SetUp() override {
    backend = std::make_unique<SdlInputBackend>();
    // The height matters for the origin flip: mouse positions are turned over against these 600
    // pixels.
    backend->setWindowSize(800, 600);
    // SDL's event queue is shared by the whole process, so events left by an earlier test would
    // otherwise turn up in this test's first frame.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    Input::reset();
    Input::setBackend(backend.get());
  }
  void TearDown() override {
    // Input is detached first because it holds only a raw pointer to the backend that is destroyed
    // two lines below.
    Input::setBackend(nullptr);
    Input::reset();
    backend.reset();
  }
  void key(Uint32 type, SDL_Keycode sym, int repeat = 0) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = sym;
    e.key.repeat = static_cast<Uint8>(repeat);
    SDL_PushEvent(&e);
  }
  std::unique_ptr<SdlInputBackend> backend;
};

TEST_F(SdlEvents, KeysAndRepeats) {
  key(SDL_KEYDOWN, SDLK_PAGEUP);
  Input::beginFrame(0);
  EXPECT_TRUE(Input::getKeyDown(Key::PageUp));
  // Three events reach one frame: a repeat, the release and a late repeat. If the late repeat
  // counted as a press, getKey would be true again at the end of the frame.
  key(SDL_KEYDOWN, SDLK_PAGEUP, 1);
  key(SDL_KEYUP, SDLK_PAGEUP);
  key(SDL_KEYDOWN, SDLK_PAGEUP, 1);  // a repeat after the release is not a press
  Input::beginFrame(0.1);
  EXPECT_TRUE(Input::getKeyUp(Key::PageUp));
  EXPECT_FALSE(Input::getKey(Key::PageUp));
}

TEST_F(SdlEvents, MouseHasItsOriginAtTheLowerLeft) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = 10;
  e.motion.y = 0;
  e.motion.xrel = 4;
  e.motion.yrel = -3;  // SDL's y grows downwards
  // SDL_PushEvent copies the event, so e can be reused afterwards, as the touch case below does.
  SDL_PushEvent(&e);
  SDL_Event b{};
  b.type = SDL_MOUSEBUTTONDOWN;
  b.button.button = SDL_BUTTON_LEFT;
  SDL_PushEvent(&b);
  Input::beginFrame(0);
  // y is flipped within 600 rows: 600 - 1 - 0 = 599, the topmost row. The delta only changes sign
  // in y, so -3 becomes 3.
  EXPECT_EQ(Input::mousePosition(), glm::vec2(10, 599));
  EXPECT_EQ(Input::mouseDelta(), glm::vec2(4, 3));
  EXPECT_TRUE(Input::getMouseButtonDown(MouseButton::Left));
  // Mouse events SDL makes up from touches are not the mouse.
  SDL_Event fake = e;
  // The copy still carries the motion (4, -3), so a zero delta in the next frame shows that the
  // event was dropped rather than that it had nothing to report.
  fake.motion.which = SDL_TOUCH_MOUSEID;
  SDL_PushEvent(&fake);
  Input::beginFrame(0.1);
  EXPECT_EQ(Input::mouseDelta(), glm::vec2(0, 0));
}

TEST_F(SdlEvents, WindowEventsGoToTheListener) {
  struct Listener : WindowListener {
    int quits = 0, width = 0, height = 0;
    std::vector<bool> focus;
    void quitRequested() override { ++quits; }
    void windowResized(int w, int h) override { width = w, height = h; }
    void focusChanged(bool f) override { focus.push_back(f); }
  } listener;
  backend->setWindowListener(&listener);
  // W goes down here and no key-up is ever pushed, so the release checked at the end can only come
  // from the loss of focus.
  key(SDL_KEYDOWN, SDLK_w);
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
  e.window.data1 = 1024;
  e.window.data2 = 768;
  SDL_PushEvent(&e);
  Input::beginFrame(0);
  // The same event is pushed again with another subtype, in a later frame than the key press, so
  // that W is already held when focus goes.
  e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  SDL_PushEvent(&e);
  SDL_Event q{};
  q.type = SDL_QUIT;
  SDL_PushEvent(&q);
  Input::beginFrame(0.1);
  EXPECT_EQ(listener.quits, 1);
  EXPECT_EQ(listener.width, 1024);
  EXPECT_EQ(listener.height, 768);
  // The whole list is compared, so a second focus report or a spurious true would fail as well.
  EXPECT_EQ(listener.focus, std::vector<bool>{false});
  EXPECT_TRUE(Input::getKeyUp(Key::W));  // nothing stays held while the window is away
}

}  // namespace
