/*
 * Turns scripts into voice-over clips with subtitle times, and tells whether a stored clip still
 * fits its script. Scripts are read and checked first, each line is spoken by an espeak-ng
 * process, and the lines are then trimmed and joined with pauses while their start times are
 * noted. The stored entry carries the texts, voice, times and clip length, and these are what the
 * later check compares with the script and the clip.
 */
#include "VoiceOvers.h"

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "platform/audio/AudioClip.h"

namespace voiceovers {

using platform::json;

namespace {
constexpr int kSpeed = 150;             // words per minute: slower than espeak's default, for clarity
constexpr float kLead = 0.25f;          // silence before the first line
constexpr float kPause = 0.45f;         // between lines
constexpr float kTail = 0.4f;           // after the last line
constexpr std::int16_t kSilence = 300;  // below this a sample counts as silence

// espeak-ng writes its WAV to a pipe, so the header's sizes are placeholders: mend them before
// decoding.
void mendSizes(std::vector<std::uint8_t>& wav) {
  if (wav.size() < 12) return;
  auto put = [&](std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) wav[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
  };
  // A RIFF size leaves out the first 8 bytes, the tag and the size itself. The chunks begin after
  // 12.
  put(4, static_cast<std::uint32_t>(wav.size() - 8));
  std::size_t at = 12;
  while (at + 8 <= wav.size()) {
    const std::uint32_t size = wav[at + 4] | wav[at + 5] << 8 | wav[at + 6] << 16 | std::uint32_t(wav[at + 7]) << 24;
    if (std::memcmp(&wav[at], "data", 4) == 0) {
      // The data chunk is taken to run to the end of the bytes, rounded down to whole 16-bit
      // samples: 1001 bytes count as 1000.
      std::size_t rest = (wav.size() - at - 8) & ~std::size_t(1);
      put(at + 4, static_cast<std::uint32_t>(rest));
      wav.resize(at + 8 + rest);
      return;
    }
    at += 8 + size + (size & 1);
  }
}
}  // namespace

// Adds to `out`, and ids already in it count as used. On failure the scripts before the bad one
// stay there.
bool readScripts(const json& doc, std::vector<Script>& out, std::string& error) {
  if (!doc.is_object() || !doc.contains("voiceOvers") || !doc["voiceOvers"].is_array())
    return error = std::string(kLines) + ": expected {\"voiceOvers\": [...]}", false;
  for (const json& v : doc["voiceOvers"]) {
    Script s;
    // A missing key reads as null and fails the type test, so absent and wrongly typed values get
    // the same message.
    if (!v.is_object() || !v.value("id", json()).is_string() || !v.value("voice", json()).is_string() ||
        !v.value("lines", json()).is_array() || v["lines"].empty())
      return error = std::string(kLines) + ": each voice-over needs an \"id\", a \"voice\" and some \"lines\": " +
                     v.dump().substr(0, 80),
             false;
    s.id = v["id"];
    s.voice = v["voice"];
    for (const json& l : v["lines"]) {
      if (!l.is_string() || l.get<std::string>().empty())
        return error = std::string(kLines) + ": " + s.id + ": each line is a text", false;
      s.lines.push_back(l);
    }
    // Ids name files: letters, digits and underscores only.
    for (char c : s.id)
      if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_')
        return error = std::string(kLines) + ": the id '" + s.id + "' may hold only letters, digits and _", false;
    for (const Script& o : out)
      if (o.id == s.id) return error = std::string(kLines) + ": the id " + s.id + " is used twice", false;
    out.push_back(std::move(s));
  }
  return true;
}

// Runs espeak-ng once for one text. The text goes through its standard input and the sound comes
// back through its standard output; samples and sampleRate are set only on success.
bool speak(const std::string& voice, const std::string& text, std::vector<std::int16_t>& samples, int& sampleRate,
           std::string& error) {
  int in[2], outp[2];
  if (pipe(in) != 0 || pipe(outp) != 0) return error = std::string("pipe: ") + std::strerror(errno), false;
  const std::string speed = std::to_string(kSpeed);
  std::vector<const char*> argv = {"espeak-ng", "-v", voice.c_str(), "-s", speed.c_str(), "--stdin", "--stdout", nullptr};
  const pid_t pid = fork();
  if (pid < 0) return error = std::string("fork: ") + std::strerror(errno), false;
  if (pid == 0) {
    dup2(in[0], 0);
    dup2(outp[1], 1);
    // The child must drop its copy of in[1] above all: while any write end is open, its standard
    // input never ends.
    close(in[0]), close(in[1]), close(outp[0]), close(outp[1]);
    execvp(argv[0], const_cast<char* const*>(argv.data()));
    // Reached only if execvp fails. The parent reads 127 as not installed, and _exit leaves the
    // buffers copied from the parent unflushed.
    _exit(127);
  }
  close(in[0]);
  // With the parent's copy closed, the read below sees the end once the child is done.
  close(outp[1]);
  // If the child dies early, write then returns an error instead of killing this process. The
  // setting holds for the whole process from here on.
  std::signal(SIGPIPE, SIG_IGN);
  // Write the text and read the sound together, so neither pipe fills up and stalls the other.
  std::vector<std::uint8_t> wav;
  std::size_t written = 0;
  bool inOpen = true;
  for (;;) {
    // poll skips a negative descriptor, so after the text is sent only the sound is waited for.
    pollfd fds[2] = {{outp[0], POLLIN, 0}, {inOpen ? in[1] : -1, POLLOUT, 0}};
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (inOpen && (fds[1].revents & (POLLOUT | POLLERR | POLLHUP))) {
      const ssize_t n = write(in[1], text.data() + written, text.size() - written);
      if (n > 0) written += static_cast<std::size_t>(n);
      // Closing tells espeak-ng that the text is complete. An empty text closes on the first
      // round.
      if (n < 0 || written == text.size()) close(in[1]), inOpen = false;
    }
    if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
      std::uint8_t buf[65536];
      const ssize_t n = read(outp[0], buf, sizeof buf);
      if (n <= 0) break;
      wav.insert(wav.end(), buf, buf + n);
    }
  }
  // Both pipes are closed before waiting, so a child still busy with them can't block for ever.
  if (inOpen) close(in[1]);
  close(outp[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return error = WIFEXITED(status) && WEXITSTATUS(status) == 127
                       ? "espeak-ng is not installed (bash scripts/setup.sh installs it)"
                       : "espeak-ng failed for voice " + voice,
           false;
  mendSizes(wav);
  platform::audio::AudioClip clip;
  if (!platform::audio::decodeWav(wav, clip, error)) return error = "espeak-ng's sound: " + error, false;
  if (clip.channels != 1 || clip.frames() == 0) return error = "espeak-ng gave no mono sound", false;
  samples = std::move(clip.samples);
  sampleRate = clip.sampleRate;
  return true;
}

// Expects one recording per script line, all at the given sample rate.
Clip assemble(const Script& script, const std::vector<std::vector<std::int16_t>>& spoken, int sampleRate) {
  Clip c;
  c.id = script.id;
  c.voice = script.voice;
  c.sampleRate = sampleRate;
  auto silence = [&](float seconds) { c.samples.insert(c.samples.end(), std::size_t(seconds * sampleRate), 0); };
  silence(kLead);
  for (std::size_t i = 0; i < spoken.size(); ++i) {
    const auto& s = spoken[i];
    // Narrows to the part between the first and last samples that reach kSilence; quiet stretches
    // inside stay. A wholly silent line adds no sound but keeps its subtitle.
    std::size_t from = 0, to = s.size();
    while (from < to && std::abs(s[from]) < kSilence) ++from;
    while (to > from && std::abs(s[to - 1]) < kSilence) --to;
    // Comes before the time is taken, so a subtitle starts with the speech and not with the pause.
    // At 22050 Hz the first line starts at 0.25 s; if it keeps 22050 samples, the second starts at
    // 1.7 s.
    if (i > 0) silence(kPause);
    // Times to the millisecond: short in the file, far below what a reader sees.
    const float time = std::round(1000.0f * float(c.samples.size()) / float(sampleRate)) / 1000.0f;
    c.subtitles.push_back({time, i < script.lines.size() ? script.lines[i] : std::string()});
    c.samples.insert(c.samples.end(), s.begin() + from, s.begin() + to);
  }
  silence(kTail);
  return c;
}

json entryOf(const Clip& c) {
  json subs = json::array();
  for (const Subtitle& s : c.subtitles) subs.push_back({{"time", platform::detail::floatJson(s.time)}, {"text", s.text}});
  return {{"voice", c.voice}, {"clip", std::string(kClipFolder) + c.id + ".ogg"}, {"frames", c.samples.size()},
          {"sampleRate", c.sampleRate}, {"subtitles", subs}};
}

// Returns an empty string when the entry fits, otherwise the end of a sentence about the clip. The
// script is compared first, then the clip's length and rate.
std::string checkStored(const Script& script, const json& entry, int frames, int sampleRate) {
  if (!entry.is_object()) return "has no clip or subtitle times";
  if (entry.value("voice", "") != script.voice) return "was made with another voice";
  const json& subs = entry.value("subtitles", json::array());
  if (!subs.is_array() || subs.size() != script.lines.size()) return "has another number of lines";
  // Below zero, so a first line at time 0 passes; after that each time must be strictly later than
  // the one before.
  float last = -1.0f;
  for (std::size_t i = 0; i < subs.size(); ++i) {
    if (!subs[i].is_object() || subs[i].value("text", "") != script.lines[i]) return "line " + std::to_string(i + 1) + " has changed";
    const json& t = subs[i].value("time", json());
    if (!t.is_number() || t.get<float>() <= last) return "line " + std::to_string(i + 1) + " has no time after the line before";
    last = t.get<float>();
  }
  if (frames <= 0) return "has no readable clip";
  if (entry.value("frames", -1) != frames || entry.value("sampleRate", -1) != sampleRate)
    return "has a clip that is not the one its times were taken from";
  // A clip of 44100 frames at 22050 Hz lasts 2 s, so a line at 2.0 is refused. What assemble makes
  // passes, as it adds a tail after the last line.
  if (last >= float(frames) / float(sampleRate)) return "has a line that starts after its clip ends";
  return {};
}

}  // namespace voiceovers
