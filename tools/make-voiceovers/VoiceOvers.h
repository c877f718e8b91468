#pragma once
// The services' voice-overs: each voice-over's lines are spoken by espeak-ng one by one and
// joined into one clip with a pause between them; each line's subtitle time is where its speech
// begins in that clip.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Registry.h"

namespace voiceovers {

constexpr const char* kLines = "voiceovers/lines.json";          // written by hand
constexpr const char* kSubtitles = "voiceovers/subtitles.json";  // written by the tool
constexpr const char* kClipFolder = "sounds/voiceovers/";

struct Script {
  std::string id;
  std::string voice;  // an espeak-ng voice name
  std::vector<std::string> lines;
};

struct Subtitle {
  float time = 0.0f;  // seconds from the clip's start to the line's first sound
  std::string text;
};

struct Clip {
  std::string id, voice;
  int sampleRate = 0;
  std::vector<std::int16_t> samples;  // mono
  std::vector<Subtitle> subtitles;
};

// The scripts of `lines.json`; false with `error` naming what is wrong.
bool readScripts(const platform::json& doc, std::vector<Script>& out, std::string& error);

// Runs espeak-ng with an argument list (no shell), the text on its standard input, and reads the
// WAV it writes to its standard output. False with `error` when it cannot run or gives no sound.
bool speak(const std::string& voice, const std::string& text, std::vector<std::int16_t>& samples, int& sampleRate,
           std::string& error);

// Joins the spoken lines: each line's silence at either end is trimmed, a pause goes between
// lines, and each subtitle's time is where its line's sound starts.
Clip assemble(const Script& script, const std::vector<std::vector<std::int16_t>>& spoken, int sampleRate);

// The subtitles file's entry for one clip, and the whole file.
platform::json entryOf(const Clip& clip);
// What is wrong with a stored clip and its entry, against its script: empty when all agree.
// `frames` and `sampleRate` are the stored WAV's.
std::string checkStored(const Script& script, const platform::json& entry, int frames, int sampleRate);

}  // namespace voiceovers
