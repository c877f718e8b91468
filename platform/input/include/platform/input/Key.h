#pragma once
// Key codes used everywhere in the game (content key maps included), and mouse button numbers.
#include <optional>
#include <string>
#include <string_view>

namespace platform::input {

using KeyCode = int;

// A letter is its lower-case ASCII code and a digit its ASCII code; the other printable keys are
// their unshifted ASCII character. Keys without a character are numbered from 256 upwards.
namespace Key {
inline constexpr KeyCode None = 0;
inline constexpr KeyCode Backspace = 8;
inline constexpr KeyCode Tab = 9;
inline constexpr KeyCode Return = 13;
inline constexpr KeyCode Pause = 19;
inline constexpr KeyCode Escape = 27;
inline constexpr KeyCode Space = 32;
inline constexpr KeyCode Quote = 39;
inline constexpr KeyCode Comma = 44;
inline constexpr KeyCode Minus = 45;
inline constexpr KeyCode Period = 46;
inline constexpr KeyCode Slash = 47;
inline constexpr KeyCode Alpha0 = '0', Alpha1 = '1', Alpha2 = '2', Alpha3 = '3', Alpha4 = '4',
                         Alpha5 = '5', Alpha6 = '6', Alpha7 = '7', Alpha8 = '8', Alpha9 = '9';
inline constexpr KeyCode Semicolon = 59;
inline constexpr KeyCode Equals = 61;
inline constexpr KeyCode LeftBracket = 91;
inline constexpr KeyCode Backslash = 92;
inline constexpr KeyCode RightBracket = 93;
inline constexpr KeyCode BackQuote = 96;
inline constexpr KeyCode A = 'a', B = 'b', C = 'c', D = 'd', E = 'e', F = 'f', G = 'g', H = 'h',
                         I = 'i', J = 'j', K = 'k', L = 'l', M = 'm', N = 'n', O = 'o', P = 'p',
                         Q = 'q', R = 'r', S = 's', T = 't', U = 'u', V = 'v', W = 'w', X = 'x',
                         Y = 'y', Z = 'z';
inline constexpr KeyCode Delete = 127;

inline constexpr KeyCode Keypad0 = 256;  // Keypad0 .. Keypad9 are 256 .. 265
inline constexpr KeyCode Keypad1 = 257, Keypad2 = 258, Keypad3 = 259, Keypad4 = 260,
                         Keypad5 = 261, Keypad6 = 262, Keypad7 = 263, Keypad8 = 264,
                         Keypad9 = 265;
inline constexpr KeyCode KeypadPeriod = 266;
inline constexpr KeyCode KeypadDivide = 267;
inline constexpr KeyCode KeypadMultiply = 268;
inline constexpr KeyCode KeypadMinus = 269;
inline constexpr KeyCode KeypadPlus = 270;
inline constexpr KeyCode KeypadEnter = 271;
inline constexpr KeyCode KeypadEquals = 272;

inline constexpr KeyCode UpArrow = 273;
inline constexpr KeyCode DownArrow = 274;
inline constexpr KeyCode RightArrow = 275;
inline constexpr KeyCode LeftArrow = 276;
inline constexpr KeyCode Insert = 277;
inline constexpr KeyCode Home = 278;
inline constexpr KeyCode End = 279;
inline constexpr KeyCode PageUp = 280;
inline constexpr KeyCode PageDown = 281;

inline constexpr KeyCode F1 = 282;  // F1 .. F15 are 282 .. 296
inline constexpr KeyCode F2 = 283, F3 = 284, F4 = 285, F5 = 286, F6 = 287, F7 = 288, F8 = 289,
                         F9 = 290, F10 = 291, F11 = 292, F12 = 293, F13 = 294, F14 = 295,
                         F15 = 296;

inline constexpr KeyCode Numlock = 300;
inline constexpr KeyCode CapsLock = 301;
inline constexpr KeyCode ScrollLock = 302;
inline constexpr KeyCode RightShift = 303;
inline constexpr KeyCode LeftShift = 304;
inline constexpr KeyCode RightControl = 305;
inline constexpr KeyCode LeftControl = 306;
inline constexpr KeyCode RightAlt = 307;
inline constexpr KeyCode LeftAlt = 308;
inline constexpr KeyCode RightCommand = 309;  // the system key: Windows, Command, Super
inline constexpr KeyCode LeftCommand = 310;
inline constexpr KeyCode AltGr = 313;
inline constexpr KeyCode Help = 315;
inline constexpr KeyCode Print = 316;
inline constexpr KeyCode SysReq = 317;
inline constexpr KeyCode Menu = 319;

// Codes run below this; Input ignores anything at or above it.
inline constexpr KeyCode Count = 512;
}  // namespace Key

// Mouse buttons: 0 left, 1 right, 2 middle, then the two side buttons.
namespace MouseButton {
inline constexpr int Left = 0;
inline constexpr int Right = 1;
inline constexpr int Middle = 2;
inline constexpr int Back = 3;
inline constexpr int Forward = 4;
inline constexpr int Count = 5;
}  // namespace MouseButton

// Names for scripts and logs: "w", "2", "space", "return", "pageup", "f1", "leftctrl", ...
// A name may also be the number itself ("306"). Case does not matter.
std::optional<KeyCode> keyFromName(std::string_view name);
// The key's name as keyFromName reads it; the number for keys without a name.
std::string keyName(KeyCode key);

}  // namespace platform::input
