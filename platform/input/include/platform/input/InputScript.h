#pragma once
// A timed list of input for unattended runs, read from a small text file.
//
// One command per line; blank lines and everything after '#' are ignored. Every command starts
// with its time in seconds from the first frame of the run; times never go backwards. Positions
// are pixels with the origin at the lower left. Words are case-insensitive.
//
//   device touch | mouse        (optional, before the first timed line; default mouse)
//                               touch: the run has a touch screen; tap and drag use a finger.
//                               mouse: no touch screen; tap and drag use the left button, which
//                               Input also reports as touch 0.
//   T key down KEY              KEY: a name (w, 2, space, return, escape, up, pageup, f1,
//   T key up KEY                leftctrl, ...) or a key number of two digits or more (306)
//   T key tap KEY               down at T, up on the following frame
//   T mouse move X Y [S]        jump to X Y, or glide there over S seconds
//   T mouse down BUTTON         BUTTON: left, right, middle, back, forward or 0..4
//   T mouse up BUTTON
//   T wheel [DX] DY             scroll; DY positive is up / away from the user
//   T touch down ID X Y         ID: the script's own finger number (0 or more)
//   T touch move ID X Y [S]     jump, or glide over S seconds
//   T touch up ID
//   T touch cancel ID
//   T tap X Y                   pointer down at X Y at T, up on the following frame
//   T drag X1 Y1 X2 Y2 S        pointer down at X1 Y1, glides to X2 Y2 over S seconds, up there
//   T focus lost | gained       the window loses or regains focus
//   T quit                      the window is asked to close
//
// touch lines need "device touch". A parse error names the line: "line 7: unknown key \"wq\"".
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>

#include "platform/input/Key.h"

namespace platform::input {

struct ScriptStep {
  enum class Kind {
    KeyDown, KeyUp, KeyTap,
    MouseMove, MouseDown, MouseUp, Wheel,
    TouchDown, TouchMove, TouchUp, TouchCancel,
    Tap, Drag,
    FocusLost, FocusGained, Quit,
  };
  double time = 0.0;
  Kind kind = Kind::Quit;
  KeyCode key = Key::None;
  int button = 0;
  std::int64_t finger = 0;
  glm::vec2 position{0.0f};  // target of moves, taps, touch down; start of a drag; wheel delta
  glm::vec2 end{0.0f};       // end of a drag
  double seconds = 0.0;      // glide or drag duration
  int line = 0;
};

struct InputScript {
  bool touchScreen = false;
  std::vector<ScriptStep> steps;  // in file order, times non-decreasing
};

// False with "line N: what is wrong" in `error`; `out` is then left empty.
bool parseInputScript(std::string_view text, InputScript& out, std::string& error);

}  // namespace platform::input
