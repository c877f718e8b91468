/*
 * Turns the command line into an Options value, or into a message saying what is wrong with it.
 * One pass goes over the arguments from left to right: a plain flag sets a field, and an option
 * with a value takes the argument after it, which number() converts where a number is wanted.
 * Parsing stops at the first mistake and leaves the fields set so far as they are, so the options
 * mean nothing after a false. When an option is repeated, the last one counts.
 */
#include "Options.h"

#include <charconv>
#include <cmath>
#include <string_view>

namespace {
// Succeeds only when the whole text is a number that fits T. from_chars takes no leading space or
// plus sign and ignores the locale; of "12x" it reads 12 and stops at the x, so the end check
// refuses it.
template <class T> bool number(std::string_view s, T& out) {
  auto r = std::from_chars(s.data(), s.data() + s.size(), out);
  return r.ec == std::errc() && r.ptr == s.data() + s.size();
}
}  // namespace

const char* usage() {
  return "usage: train-game [--headless] [--gles] [--scene N] [--seconds S | --frames N] [--seed N]\n"
         "                  [--prefs FILE] [--screenshot FILE.png] [--script FILE] [--stats] [--fixed-step]\n"
         "                  [--trace-state] [--hide-ui] [--pictures DIR] [--help]\n"
         "  --headless        no window, no sound device; fixed 1/60 s frames as fast as possible\n"
         "  --gles            render on an OpenGL ES 3.0 context instead of OpenGL 3.3 core\n"
         "  --scene N         start scene N of content/scenes/index.json\n"
         "  --seconds S       stop after S seconds of game time\n"
         "  --frames N        stop after N frames\n"
         "  --seed N          seed the game's random numbers\n"
         "  --prefs FILE      keep the preferences in FILE instead of the user's configuration folder\n"
         "  --screenshot F    write the last frame to F (PNG) before exiting\n"
         "  --script FILE     replay timed input (taps, keys, drags) from FILE\n"
         "  --stats           print frame-time figures split into simulation, logic and rendering,\n"
         "                    and in a window the objects each frame drew\n"
         "  --fixed-step      advance 1/60 s of game time per frame with a window too, so a scripted\n"
         "                    run plays the same on any machine (--seconds then counts game time)\n"
         "  --trace-state     print a hash of every body after each frame, to find where two runs part\n"
         "  --hide-ui         draw the 3D view without the screen overlays (pictures for content)\n"

         "  --pictures DIR    save photos under DIR instead of the user's pictures folder\n";
}

bool parseOptions(int argc, char** argv, Options& o, std::string& error) {
  for (int i = 1; i < argc; ++i) {
    std::string_view a = argv[i];
    // Moves i onto the next argument, so the loop does not read it again as an option. Whatever
    // stands there is taken: in "--scene -3" the -3 gets as far as the range check below.
    auto value = [&](std::string_view& v) {
      if (i + 1 >= argc) {
        error = "option " + std::string(a) + " needs a value";
        return false;
      }
      v = argv[++i];
      return true;
    };
    std::string_view v;
    if (a == "--headless") o.headless = true;
    else if (a == "--gles") o.gles = true;
    else if (a == "--stats") o.stats = true;
    else if (a == "--fixed-step") o.fixedStep = true;
    else if (a == "--trace-state") o.traceState = true;
    else if (a == "--hide-ui") o.hideUi = true;
    else if (a == "--help" || a == "-h") o.help = true;
    else if (a == "--scene") {
      if (!value(v)) return false;
      // The comma sets the message first and then returns false. Negative scenes are refused
      // because -1 in Options stands for no choice.
      if (!number(v, o.scene) || o.scene < 0) return error = "--scene needs a scene number, got '" + std::string(v) + "'", false;
    } else if (a == "--frames") {
      long n = 0;
      if (!value(v)) return false;
      if (!number(v, n) || n < 0) return error = "--frames needs a whole number, got '" + std::string(v) + "'", false;
      o.frames = n;
    } else if (a == "--seconds") {
      double s = 0;
      if (!value(v)) return false;
      // from_chars also reads "inf" and "nan" as doubles, and neither can be a run length.
      if (!number(v, s) || !std::isfinite(s) || s < 0)
        return error = "--seconds needs a number of seconds, got '" + std::string(v) + "'", false;
      o.seconds = s;
    } else if (a == "--seed") {
      unsigned long long s = 0;
      if (!value(v)) return false;
      if (!number(v, s)) return error = "--seed needs a whole number, got '" + std::string(v) + "'", false;
      o.seed = s;
    } else if (a == "--prefs") {
      if (!value(v)) return false;
      o.prefs = v;
    } else if (a == "--script") {
      if (!value(v)) return false;
      o.script = v;
    } else if (a == "--pictures") {
      if (!value(v)) return false;
      o.pictures = v;
    } else if (a == "--screenshot") {
      if (!value(v)) return false;
      o.screenshot = v;
    } else {
      error = "unknown option '" + std::string(a) + "'";
      return false;
    }
  }
  // Tests whether both were given, not their values, so "--frames 0 --seconds 5" is refused too.
  if (o.frames && o.seconds) {
    error = "--frames and --seconds cannot be used together";
    return false;
  }
  return true;
}
