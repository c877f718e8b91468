// The voice-over tool's joining of spoken lines and its check of stored clips and times.
#include <gtest/gtest.h>

#include <cmath>

#include "OggEncode.h"
#include "VoiceOvers.h"
#include "platform/audio/AudioClip.h"

namespace {

using voiceovers::Script;

// A spoken line: `quiet` samples of near-silence on each side of `loud` samples of sound.
std::vector<std::int16_t> spoken(int quiet, int loud) {
  std::vector<std::int16_t> s(quiet, 40);
  for (int i = 0; i < loud; ++i) s.push_back(i % 2 ? 8000 : -8000);
  s.insert(s.end(), quiet, -40);
  return s;
}

TEST(VoiceOvers, EachSubtitleStartsWhereItsLinesSoundStarts) {
  const Script script{"t", "en-gb", {"one", "two", "three"}};
  const int rate = 1000;
  const auto clip = voiceovers::assemble(script, {spoken(300, 1000), spoken(50, 2000), spoken(0, 500)}, rate);
  ASSERT_EQ(clip.subtitles.size(), 3u);
  // 0.25 s of lead, each line's own silence trimmed, 0.45 s between lines, 0.4 s after the last.
  EXPECT_FLOAT_EQ(clip.subtitles[0].time, 0.25f);
  EXPECT_FLOAT_EQ(clip.subtitles[1].time, 0.25f + 1.0f + 0.45f);
  EXPECT_FLOAT_EQ(clip.subtitles[2].time, 0.25f + 1.0f + 0.45f + 2.0f + 0.45f);
  EXPECT_EQ(clip.subtitles[2].text, "three");
  EXPECT_EQ(clip.samples.size(), std::size_t(250 + 1000 + 450 + 2000 + 450 + 500 + 400));
  EXPECT_EQ(clip.samples[250], -8000);
}

TEST(VoiceOvers, TheCheckNamesWhatNoLongerMatches) {
  const Script script{"t", "en-gb", {"one", "two"}};
  const auto clip = voiceovers::assemble(script, {spoken(10, 1000), spoken(10, 1000)}, 1000);
  const auto entry = voiceovers::entryOf(clip);
  const int frames = int(clip.samples.size());
  EXPECT_EQ(voiceovers::checkStored(script, entry, frames, 1000), "");
  struct Case {
    Script script;
    int frames;
    const char* says;
  };
  const Case cases[] = {
      {{"t", "en-gb", {"one", "two!"}}, frames, "line 2 has changed"},
      {{"t", "en-us", {"one", "two"}}, frames, "another voice"},
      {{"t", "en-gb", {"one"}}, frames, "another number of lines"},
      {script, frames - 1, "not the one its times were taken from"},
      {script, 0, "no readable clip"},
  };
  for (const Case& c : cases) EXPECT_NE(voiceovers::checkStored(c.script, entry, c.frames, 1000).find(c.says), std::string::npos) << c.says;
  EXPECT_NE(voiceovers::checkStored(script, nullptr, frames, 1000), "");
}

TEST(VoiceOvers, LinesFilesWithBadEntriesAreRefused) {
  const char* bad[] = {R"({"voiceOvers": [{"id": "a", "voice": "en-gb", "lines": []}]})",
                       R"({"voiceOvers": [{"id": "../a", "voice": "en-gb", "lines": ["x"]}]})",
                       R"({"voiceOvers": [{"id": "a", "voice": "en-gb", "lines": ["x"]}, {"id": "a", "voice": "en-gb", "lines": ["y"]}]})",
                       R"({"lines": []})"};
  for (const char* text : bad) {
    std::vector<Script> out;
    std::string error;
    EXPECT_FALSE(voiceovers::readScripts(platform::json::parse(text), out, error)) << text;
    EXPECT_FALSE(error.empty());
  }
}

// The clips are stored as Ogg: the check compares the decoded length with the stored frame count,
// so the encoding must keep every sample's place, and the speech must survive it.
TEST(VoiceOvers, AnOggClipDecodesToTheSameLengthAndSound) {
  for (int frames : {1, 700, 22050 + 333}) {
    std::vector<std::int16_t> pcm(frames);
    for (int i = 0; i < frames; ++i) pcm[i] = static_cast<std::int16_t>(8000.0 * std::sin(i * 0.05));
    std::string error;
    const auto ogg = voiceovers::encodeOgg(pcm, 22050, error);
    ASSERT_FALSE(ogg.empty()) << error;
    EXPECT_EQ(voiceovers::encodeOgg(pcm, 22050, error), ogg) << "the same samples gave other bytes";
    platform::audio::AudioClip clip;
    ASSERT_TRUE(platform::audio::decodeSound(ogg, clip, error)) << error;
    EXPECT_EQ(clip.channels, 1);
    EXPECT_EQ(clip.sampleRate, 22050);
    ASSERT_EQ(clip.frames(), frames);
    double err = 0, power = 0;
    for (int i = frames / 4; i < frames; ++i) err += std::pow(clip.samples[i] - pcm[i], 2), power += std::pow(pcm[i], 2);
    if (frames > 1000) EXPECT_LT(err, 0.01 * power) << frames << " frames";
  }
}

}  // namespace
