// make-voiceovers: speaks the services' voice-over lines with espeak-ng and writes one clip per
// voice-over with its subtitle times, or checks the stored clips and times against the lines.
//   make-voiceovers CONTENT_DIR          speak every voice-over; write the clips (Ogg Vorbis) and the times
//   make-voiceovers --check CONTENT_DIR  exit 1 naming each voice-over whose clip or times do not
//                                        match its lines (needs no espeak-ng)
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "GeneratedFiles.h"
#include "OggEncode.h"
#include "VoiceOvers.h"
#include "platform/audio/AudioClip.h"
#include "platform/core/Content.h"

namespace {

// A file that cannot be opened gives an empty vector, because the iterators find a failed stream
// already at its end. The check below relies on this to treat a missing clip like an unreadable
// one.
std::vector<std::uint8_t> readFile(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(f), {});
}

}  // namespace

// Bad arguments return 2, stale or failed output 1. Once the subtitles file is read, the check
// goes through every voice-over before it returns, while the writing run stops at the first
// failure.
int main(int argc, char** argv) {
  bool check = false;
  std::filesystem::path dir;
  if (!tools::parseOutputArgs("make-voiceovers", argc, argv, check, dir)) return 2;
  platform::json doc;
  std::string error;
  std::vector<voiceovers::Script> scripts;
  if (!platform::readJsonFile((dir / voiceovers::kLines).string(), doc, error) || !voiceovers::readScripts(doc, scripts, error)) {
    std::fprintf(stderr, "make-voiceovers: %s\n", error.c_str());
    return 1;
  }
  const std::string refresh = "make-voiceovers " + dir.string() + ", then make-world " + dir.string();

  if (check) {
    platform::json stored;
    if (!platform::readJsonFile((dir / voiceovers::kSubtitles).string(), stored, error)) {
      std::fprintf(stderr, "make-voiceovers: %s; run %s\n", error.c_str(), refresh.c_str());
      return 1;
    }
    int stale = 0;
    for (const auto& s : scripts) {
      platform::audio::AudioClip clip;
      const auto bytes = readFile(dir / (std::string(voiceovers::kClipFolder) + s.id + ".ogg"));
      std::string decodeError;
      // A missing, undecodable or non-mono clip is not reported here but handed to checkStored as
      // 0 frames.
      const bool read = !bytes.empty() && platform::audio::decodeSound(bytes, clip, decodeError) && clip.channels == 1;
      const std::string problem = voiceovers::checkStored(s, stored.value(s.id, platform::json()), read ? clip.frames() : 0,
                                                          clip.sampleRate);
      if (!problem.empty()) {
        std::fprintf(stderr, "make-voiceovers: voice-over %s %s; run %s\n", s.id.c_str(), problem.c_str(), refresh.c_str());
        ++stale;
      }
    }
    // The loop above starts from the scripts, so it cannot see an entry whose script is gone; this
    // one goes the other way. Removing a voice-over from the lines file, for instance, leaves its
    // old id here to be counted as stale.
    for (auto& [id, entry] : stored.items()) {
      bool listed = false;
      for (const auto& s : scripts) listed = listed || s.id == id;
      if (!listed) std::fprintf(stderr, "make-voiceovers: %s lists %s, which has no lines; run %s\n", voiceovers::kSubtitles, id.c_str(), refresh.c_str()), ++stale;
    }
    return stale ? 1 : 0;
  }

  tools::GeneratedFiles out("make-voiceovers", dir, false, refresh);
  platform::json times = platform::json::object();
  for (const auto& s : scripts) {
    std::vector<std::vector<std::int16_t>> spoken;
    int rate = 0;
    for (const auto& line : s.lines) {
      std::vector<std::int16_t> samples;
      int r = 0;
      if (!voiceovers::speak(s.voice, line, samples, r, error)) {
        std::fprintf(stderr, "make-voiceovers: %s: %s\n", s.id.c_str(), error.c_str());
        return 1;
      }
      // The clip has a single sample rate, and 0 stands for no line spoken yet. Joining a line at
      // 16000 Hz to one at 22050 Hz would play one of them at the wrong speed and shift the
      // subtitles after it.
      if (rate && r != rate) {
        std::fprintf(stderr, "make-voiceovers: %s: espeak-ng changed its sample rate between lines\n", s.id.c_str());
        return 1;
      }
      rate = r;
      spoken.push_back(std::move(samples));
    }
    const voiceovers::Clip clip = voiceovers::assemble(s, spoken, rate);
    const std::vector<std::uint8_t> ogg = voiceovers::encodeOgg(clip.samples, rate, error);
    // An empty result is the sign of failure, with the reason in error.
    if (ogg.empty()) {
      std::fprintf(stderr, "make-voiceovers: %s: %s\n", s.id.c_str(), error.c_str());
      return 1;
    }
    if (!out.put(std::string(voiceovers::kClipFolder) + s.id + ".ogg", ogg)) return 1;
    times[s.id] = voiceovers::entryOf(clip);
    std::fprintf(stderr, "make-voiceovers: %s: %d lines, %.1f s\n", s.id.c_str(), int(s.lines.size()),
                 double(clip.samples.size()) / rate);
  }
  // Put after all the clips: a failure above has already returned, so a list of times for only
  // some voice-overs is not put.
  if (!out.put(voiceovers::kSubtitles, times.dump(1) + "\n")) return 1;
  return out.exitCode();
}
