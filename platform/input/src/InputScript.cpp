/*
 * Parses the text of an input script into a list of timed steps, or reports the first bad line.
 * parseInputScript splits each line into words, handles the device line and the time itself, and
 * hands the words to readCommand, which checks and converts the arguments through a LineReader.
 * The device setting and the last time carry over from line to line, and the first failure ends
 * the parse.
 */
#include "platform/input/InputScript.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <sstream>

namespace platform::input {
namespace {

// tolower is undefined for negative values other than EOF, which a plain char can hold, hence the
// unsigned char.
std::string lowered(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// Splitting on whitespace also drops the carriage return of a Windows line ending, so a blank or
// comment-only line gives no words at all.
std::vector<std::string> words(std::string_view line) {
  if (auto hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
  std::vector<std::string> out;
  std::istringstream in{std::string(line)};
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

// The whole word must be a number, so "1.5s" fails. from_chars takes no leading plus, so that is
// skipped first; it does accept "inf" and "nan", which isfinite then turns away.
bool number(const std::string& s, double& out) {
  const char* b = s.data();
  const char* e = b + s.size();
  if (b != e && *b == '+') ++b;
  auto [end, ec] = std::from_chars(b, e, out);
  return ec == std::errc{} && end == e && std::isfinite(out);
}

// Reads one command's words after the time; false with the message in `error`.
class LineReader {
 public:
  LineReader(const std::vector<std::string>& w, std::string& error) : w_(w), error_(error) {}

  // Counts the words from index `first` on. It has to pass before the readers below run, since
  // they index the words unchecked. Callers have already matched the word before `first`, so the
  // unsigned subtraction cannot wrap.
  bool arity(std::size_t first, std::size_t min, std::size_t max, const char* usage) {
    std::size_t n = w_.size() - first;
    if (n < min || n > max) return fail(std::string("expected \"") + usage + "\"");
    return true;
  }
  bool num(std::size_t i, double& out) {
    if (!number(w_[i], out)) return fail("expected a number, got \"" + w_[i] + "\"");
    return true;
  }
  bool vec(std::size_t i, glm::vec2& out) {
    double x, y;
    if (!num(i, x) || !num(i + 1, y)) return false;
    out = {static_cast<float>(x), static_cast<float>(y)};
    return true;
  }
  bool duration(std::size_t i, double& out) {
    if (!num(i, out)) return false;
    if (out < 0) return fail("a duration cannot be negative, got \"" + w_[i] + "\"");
    return true;
  }
  // Negative ids are refused because ScriptedInputBackend starts its own fingers for taps and
  // drags at -1, and a script finger must not collide with them.
  bool finger(std::size_t i, std::int64_t& out) {
    const std::string& s = w_[i];
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    if (ec != std::errc{} || end != s.data() + s.size() || out < 0)
      return fail("expected a finger number (0 or more), got \"" + s + "\"");
    return true;
  }
  bool key(std::size_t i, KeyCode& out) {
    auto k = keyFromName(w_[i]);
    if (!k) return fail("unknown key \"" + w_[i] + "\"");
    out = *k;
    return true;
  }
  // The position in `names` is the number from MouseButton, so the order matters: "middle" and "2"
  // both give 2.
  bool button(std::size_t i, int& out) {
    static const char* names[] = {"left", "right", "middle", "back", "forward"};
    std::string b = lowered(w_[i]);
    for (int n = 0; n < 5; ++n)
      if (b == names[n] || b == std::to_string(n)) {
        out = n;
        return true;
      }
    return fail("unknown mouse button \"" + w_[i] + "\"");
  }
  bool fail(std::string message) {
    error_ = std::move(message);
    return false;
  }

 private:
  const std::vector<std::string>& w_;
  std::string& error_;
};

using Kind = ScriptStep::Kind;

// Words: [time, command, ...]. Fills `step` apart from time and line.
bool readCommand(const std::vector<std::string>& w, bool touchScreen, ScriptStep& step,
                 std::string& error) {
  LineReader r(w, error);
  if (w.size() < 2) return r.fail("expected a command after the time");
  const std::string cmd = lowered(w[1]);
  // Empty when the word is absent, so "1 key" ends in the usage message instead of reading past
  // the last word.
  const std::string sub = w.size() > 2 ? lowered(w[2]) : "";

  if (cmd == "key") {
    if (sub == "down") step.kind = Kind::KeyDown;
    else if (sub == "up") step.kind = Kind::KeyUp;
    else if (sub == "tap") step.kind = Kind::KeyTap;
    else return r.fail("expected \"key down|up|tap KEY\"");
    return r.arity(3, 1, 1, "key down|up|tap KEY") && r.key(3, step.key);
  }
  if (cmd == "mouse") {
    if (sub == "move") {
      step.kind = Kind::MouseMove;
      if (!r.arity(3, 2, 3, "mouse move X Y [SECONDS]") || !r.vec(3, step.position)) return false;
      // A sixth word is the glide time; with five, seconds stays 0 and the pointer jumps.
      return w.size() < 6 || r.duration(5, step.seconds);
    }
    if (sub == "down" || sub == "up") {
      step.kind = sub == "down" ? Kind::MouseDown : Kind::MouseUp;
      return r.arity(3, 1, 1, "mouse down|up BUTTON") && r.button(3, step.button);
    }
    return r.fail("expected \"mouse move|down|up ...\"");
  }
  if (cmd == "wheel") {
    step.kind = Kind::Wheel;
    if (!r.arity(2, 1, 2, "wheel [DX] DY")) return false;
    // A single number is the vertical amount: "1 wheel 3" gives (0, 3), while "1 wheel 2 3" gives
    // (2, 3).
    if (w.size() == 3) {
      double dy;
      if (!r.num(2, dy)) return false;
      step.position = {0.0f, static_cast<float>(dy)};
      return true;
    }
    return r.vec(2, step.position);
  }
  if (cmd == "touch") {
    // The setting is final by now, because a device line after the first step is refused.
    if (!touchScreen) return r.fail("touch lines need \"device touch\" at the top of the script");
    if (sub == "down") {
      step.kind = Kind::TouchDown;
      return r.arity(3, 3, 3, "touch down ID X Y") && r.finger(3, step.finger) &&
             r.vec(4, step.position);
    }
    if (sub == "move") {
      step.kind = Kind::TouchMove;
      if (!r.arity(3, 3, 4, "touch move ID X Y [SECONDS]") || !r.finger(3, step.finger) ||
          !r.vec(4, step.position))
        return false;
      return w.size() < 7 || r.duration(6, step.seconds);
    }
    if (sub == "up" || sub == "cancel") {
      step.kind = sub == "up" ? Kind::TouchUp : Kind::TouchCancel;
      return r.arity(3, 1, 1, "touch up|cancel ID") && r.finger(3, step.finger);
    }
    return r.fail("expected \"touch down|move|up|cancel ...\"");
  }
  if (cmd == "tap") {
    step.kind = Kind::Tap;
    return r.arity(2, 2, 2, "tap X Y") && r.vec(2, step.position);
  }
  if (cmd == "drag") {
    step.kind = Kind::Drag;
    // In "0 drag 10 20 110 20 0.5" the start is at indexes 2 and 3, the end at 4 and 5, and the
    // duration at 6.
    return r.arity(2, 5, 5, "drag X1 Y1 X2 Y2 SECONDS") && r.vec(2, step.position) &&
           r.vec(4, step.end) && r.duration(6, step.seconds);
  }
  if (cmd == "focus") {
    if (sub == "lost") step.kind = Kind::FocusLost;
    else if (sub == "gained") step.kind = Kind::FocusGained;
    else return r.fail("expected \"focus lost|gained\"");
    return r.arity(3, 0, 0, "focus lost|gained");
  }
  if (cmd == "quit") {
    step.kind = Kind::Quit;
    return r.arity(2, 0, 0, "quit");
  }
  return r.fail("unknown command \"" + w[1] + "\"");
}

}  // namespace

bool parseInputScript(std::string_view text, InputScript& out, std::string& error) {
  // Cleared at once, with the steps gathered in a local script, so a failure halfway leaves `out`
  // empty. `error` is written only on failure; go by the return value.
  out = InputScript{};
  InputScript script;
  double lastTime = 0.0;
  std::string lastTimeText = "0";
  int lineNo = 0;
  std::size_t pos = 0;
  // pos passes size() only after the last line, so a last line without a newline is still read,
  // and empty text counts as one blank line and succeeds.
  while (pos <= text.size()) {
    std::size_t nl = text.find('\n', pos);
    std::string_view line = text.substr(pos, nl == std::string_view::npos ? text.npos : nl - pos);
    pos = nl == std::string_view::npos ? text.size() + 1 : nl + 1;
    ++lineNo;
    std::vector<std::string> w = words(line);
    if (w.empty()) continue;
    auto fail = [&](const std::string& message) {
      error = "line " + std::to_string(lineNo) + ": " + message;
      return false;
    };
    if (lowered(w[0]) == "device") {
      if (!script.steps.empty()) return fail("\"device\" must come before the first timed line");
      if (w.size() != 2) return fail("expected \"device touch|mouse\"");
      std::string d = lowered(w[1]);
      if (d == "touch") script.touchScreen = true;
      else if (d == "mouse") script.touchScreen = false;
      else return fail("unknown device \"" + w[1] + "\"");
      continue;
    }
    ScriptStep step;
    step.line = lineNo;
    if (!number(w[0], step.time)) return fail("expected a time in seconds, got \"" + w[0] + "\"");
    if (step.time < 0) return fail("a time cannot be negative, got \"" + w[0] + "\"");
    // Equal times are allowed and keep their file order. After a line at 2, one at 1.5 fails with
    // "time goes backwards: 1.5 after 2"; lastTimeText keeps the script's own spelling for that
    // message.
    if (step.time < lastTime) return fail("time goes backwards: " + w[0] + " after " + lastTimeText);
    std::string message;
    if (!readCommand(w, script.touchScreen, step, message)) return fail(message);
    lastTime = step.time;
    lastTimeText = w[0];
    script.steps.push_back(step);
  }
  out = std::move(script);
  return true;
}

}  // namespace platform::input
