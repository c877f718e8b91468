/*
 * Converts between key codes and text names through one table, searched from the front in both
 * directions. Single letters and digits bypass the table, because their code is the character
 * itself. A key that has neither is written as its decimal code, and text of two or more
 * characters that starts with a digit is read as such a code.
 */
#include "platform/input/Key.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <utility>

namespace platform::input {
namespace {

// The name must be lower case, since keyFromName lowers its input before comparing. It must not
// start with a digit either, because longer text with a leading digit is taken as a number and
// never reaches the table.
struct Named {
  std::string_view name;
  KeyCode key;
};

// First name of a key is the one keyName gives back; later ones are accepted aliases.
constexpr std::array kNames{
    Named{"backspace", Key::Backspace}, Named{"tab", Key::Tab}, Named{"return", Key::Return},
    Named{"enter", Key::Return}, Named{"pause", Key::Pause}, Named{"escape", Key::Escape},
    Named{"esc", Key::Escape}, Named{"space", Key::Space}, Named{"quote", Key::Quote},
    Named{"comma", Key::Comma}, Named{"minus", Key::Minus}, Named{"period", Key::Period},
    Named{"slash", Key::Slash}, Named{"semicolon", Key::Semicolon}, Named{"equals", Key::Equals},
    Named{"leftbracket", Key::LeftBracket}, Named{"backslash", Key::Backslash},
    Named{"rightbracket", Key::RightBracket}, Named{"backquote", Key::BackQuote},
    Named{"delete", Key::Delete},
    Named{"kp0", Key::Keypad0}, Named{"kp1", Key::Keypad1}, Named{"kp2", Key::Keypad2},
    Named{"kp3", Key::Keypad3}, Named{"kp4", Key::Keypad4}, Named{"kp5", Key::Keypad5},
    Named{"kp6", Key::Keypad6}, Named{"kp7", Key::Keypad7}, Named{"kp8", Key::Keypad8},
    Named{"kp9", Key::Keypad9}, Named{"kpperiod", Key::KeypadPeriod},
    Named{"kpdivide", Key::KeypadDivide}, Named{"kpmultiply", Key::KeypadMultiply},
    Named{"kpminus", Key::KeypadMinus}, Named{"kpplus", Key::KeypadPlus},
    Named{"kpenter", Key::KeypadEnter}, Named{"kpequals", Key::KeypadEquals},
    Named{"up", Key::UpArrow}, Named{"down", Key::DownArrow}, Named{"right", Key::RightArrow},
    Named{"left", Key::LeftArrow}, Named{"insert", Key::Insert}, Named{"home", Key::Home},
    Named{"end", Key::End}, Named{"pageup", Key::PageUp}, Named{"pagedown", Key::PageDown},
    Named{"f1", Key::F1}, Named{"f2", Key::F2}, Named{"f3", Key::F3}, Named{"f4", Key::F4},
    Named{"f5", Key::F5}, Named{"f6", Key::F6}, Named{"f7", Key::F7}, Named{"f8", Key::F8},
    Named{"f9", Key::F9}, Named{"f10", Key::F10}, Named{"f11", Key::F11},
    Named{"f12", Key::F12}, Named{"f13", Key::F13}, Named{"f14", Key::F14},
    Named{"f15", Key::F15}, Named{"numlock", Key::Numlock}, Named{"capslock", Key::CapsLock},
    Named{"scrolllock", Key::ScrollLock}, Named{"rightshift", Key::RightShift},
    Named{"leftshift", Key::LeftShift}, Named{"rightctrl", Key::RightControl},
    Named{"leftctrl", Key::LeftControl}, Named{"rightalt", Key::RightAlt},
    Named{"leftalt", Key::LeftAlt}, Named{"rightcommand", Key::RightCommand},
    Named{"leftcommand", Key::LeftCommand}, Named{"altgr", Key::AltGr}, Named{"help", Key::Help},
    Named{"print", Key::Print}, Named{"sysreq", Key::SysReq}, Named{"menu", Key::Menu},
};

}  // namespace

// Ignores case and gives nullopt for empty or unknown text. The order matters: number first, then
// single character, then table.
std::optional<KeyCode> keyFromName(std::string_view name) {
  if (name.empty()) return std::nullopt;
  // The size check keeps a lone digit a character: "7" falls through and gives '7', which is 55,
  // and "55" parsed here gives that same key.
  if (std::isdigit(static_cast<unsigned char>(name[0])) && name.size() > 1) {
    int code = 0;
    auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), code);
    // from_chars stops at the first character that is not a digit, so "12ab" leaves end short of
    // the text's end and is refused. A number too large for int sets ec. Zero and codes from
    // Key::Count up are out of range.
    if (ec != std::errc{} || end != name.data() + name.size() || code <= 0 || code >= Key::Count)
      return std::nullopt;
    return code;
  }
  std::string lower(name);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  // One letter or digit stands for itself.
  if (lower.size() == 1 && std::isalnum(static_cast<unsigned char>(lower[0]))) return lower[0];
  for (const Named& n : kNames)
    if (n.name == lower) return n.key;
  return std::nullopt;
}

// Has no failure result: a code outside the character ranges and the table comes back as its
// decimal digits.
std::string keyName(KeyCode key) {
  if ((key >= 'a' && key <= 'z') || (key >= '0' && key <= '9'))
    return std::string(1, static_cast<char>(key));
  for (const Named& n : kNames)
    if (n.key == key) return std::string(n.name);
  return std::to_string(key);
}

}  // namespace platform::input
