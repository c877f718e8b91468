// Decoding WAV and Ogg Vorbis sounds made by the test, and the warnings for bad files.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>

#include "TestSounds.h"
#include "platform/audio/AudioClip.h"
#include "platform/core/Log.h"

using namespace platform;
using namespace platform::audio;

namespace {

// One row per sample format, with `tag` 1 for PCM and 3 for float. One 8-bit step covers about 256
// steps of 16 bits, which is why that row allows an error of 400 while the finer formats allow 1
// to 1.5.
struct WavCase {
  int tag, bits, channels;
  double tolerance;  // in 16-bit steps
};

class WavFormats : public ::testing::TestWithParam<WavCase> {};

TEST_P(WavFormats, DecodesToSixteenBit) {
  const WavCase c = GetParam();
  // 441 frames at 22050 Hz last 0.02 s, the length checked below.
  const int frames = 441, rate = 22050;
  auto src = testsounds::sine(frames, rate, c.channels, 440.0f);
  auto bytes = testsounds::wav(src, c.channels, rate, c.tag, c.bits);
  AudioClip clip;
  std::string error;
  // decodeSound gets only the bytes and no file name, so it has to tell the format from the
  // content.
  ASSERT_TRUE(decodeSound(bytes, clip, error)) << error;
  EXPECT_EQ(clip.channels, c.channels);
  EXPECT_EQ(clip.sampleRate, rate);
  // An ASSERT, because the loop below indexes the decoded samples by the size of the source.
  ASSERT_EQ(clip.frames(), frames);
  EXPECT_FLOAT_EQ(clip.length(), 0.02f);
  double worst = 0;
  // Both sides are interleaved, so one loop covers all channels. The floats are scaled to 16-bit
  // range first: 0.8 becomes about 26214.
  for (std::size_t i = 0; i < src.size(); ++i) worst = std::max(worst, std::abs(clip.samples[i] - src[i] * 32767.0));
  EXPECT_LE(worst, c.tolerance);
}

INSTANTIATE_TEST_SUITE_P(Formats, WavFormats,
                         ::testing::Values(WavCase{1, 8, 1, 400}, WavCase{1, 16, 1, 1.5}, WavCase{1, 16, 2, 1.5},
                                           WavCase{1, 24, 2, 1.5}, WavCase{1, 32, 1, 1.5}, WavCase{3, 32, 2, 1.0},
                                           WavCase{3, 64, 1, 1.0}));

TEST(WavDecode, SkipsUnknownChunksAndOddPadding) {
  auto bytes = testsounds::wav(testsounds::sine(10, 8000, 1, 100), 1, 8000, 1, 16);
  // Insert a 3-byte "LIST" chunk (padded to 4) before "fmt ".
  std::vector<std::uint8_t> extra = {'L', 'I', 'S', 'T', 3, 0, 0, 0, 'a', 'b', 'c', 0};
  // Offset 12 is just past "RIFF", the size field and "WAVE". A reader that steps over 3 bytes
  // instead of the padded 4 would look for "fmt " one byte too early and miss it.
  bytes.insert(bytes.begin() + 12, extra.begin(), extra.end());
  AudioClip clip;
  std::string error;
  ASSERT_TRUE(decodeWav(bytes, clip, error)) << error;
  EXPECT_EQ(clip.frames(), 10);
}

// Normalised correlation: 1 means the same shape whatever the scale, so floats and 16-bit samples
// compare directly. `b` must be at least as long as `a`, and neither may be all zeros, as the
// divisor would then be 0.
float correlation(const std::vector<float>& a, const std::vector<std::int16_t>& b) {
  double ab = 0, aa = 0, bb = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    ab += a[i] * b[i];
    aa += a[i] * a[i];
    bb += double(b[i]) * b[i];
  }
  return static_cast<float>(ab / std::sqrt(aa * bb));
}

TEST(OggDecode, MonoAndStereoKeepLengthAndShape) {
  for (int channels : {1, 2}) {
    // 11025 is not a multiple of the encoder's 1024-frame chunks, so the exact frame count also
    // checks how the end of the stream is cut.
    const int frames = 11025, rate = 22050;
    auto src = testsounds::sine(frames, rate, channels, 440.0f);
    auto bytes = testsounds::ogg(src, channels, rate);
    AudioClip clip;
    std::string error;
    ASSERT_TRUE(decodeSound(bytes, clip, error)) << error;
    EXPECT_EQ(clip.channels, channels);
    EXPECT_EQ(clip.sampleRate, rate);
    EXPECT_EQ(clip.frames(), frames);
    EXPECT_NEAR(clip.length(), 0.5f, 1e-6f);
    ASSERT_EQ(clip.samples.size(), src.size());
    // Vorbis is lossy, so the shape is compared and not the single samples. A shift in time or
    // swapped channels would lower the result.
    EXPECT_GT(correlation(src, clip.samples), 0.95f) << channels << " channels";
  }
}

TEST(SoundDecode, RejectsBadData) {
  auto good = testsounds::wav(testsounds::sine(100, 8000, 1, 100), 1, 8000, 1, 16);
  auto truncated = good;
  // The 100 samples take 200 bytes. Cutting 50 leaves a header that promises more data than there
  // is.
  truncated.resize(good.size() - 50);
  auto adpcm = good;
  // Byte 20 is the low byte of the tag: 12 bytes of file header, then 8 of the "fmt " chunk's name
  // and size.
  adpcm[20] = 2;  // format tag 2
  auto sixChannels = testsounds::wav(testsounds::sine(10, 8000, 6, 100), 6, 8000, 1, 16);
  // A well-formed file header whose size of 4 covers only "WAVE", so no chunk follows.
  auto noFmt = std::vector<std::uint8_t>{'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V', 'E'};
  auto ogg = testsounds::ogg(testsounds::sine(2000, 8000, 1, 100), 1, 8000);
  auto brokenOgg = ogg;
  // The first 60 bytes stay as they were, so the data is still taken for Ogg and fails further in.
  for (std::size_t i = 60; i < brokenOgg.size(); ++i) brokenOgg[i] = static_cast<std::uint8_t>(i * 7);
  std::vector<std::uint8_t> mp3ish = {'I', 'D', '3', 3, 0, 0, 0, 0, 0, 0};

  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    // A part of the error text that must appear, not the whole message.
    const char* expect;
  };
  std::vector<Case> cases = {
      {"empty", {}, "empty"},
      {"other format", mp3ish, "unsupported format"},
      {"truncated data", truncated, "past the end"},
      {"compressed WAV", adpcm, "unsupported format"},
      {"six channels", sixChannels, "unsupported format"},
      {"no fmt chunk", noFmt, "no format chunk"},
      {"corrupt Ogg", brokenOgg, "Ogg"},
  };
  for (auto& c : cases) {
    AudioClip clip;
    std::string error;
    EXPECT_FALSE(decodeSound(c.bytes, clip, error)) << c.name;
    EXPECT_NE(error.find(c.expect), std::string::npos) << c.name << ": " << error;
  }
}

TEST(ReadAudioClip, BadFilesGiveSilentClipsAndOneWarningNamingThem) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("audio_test_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  testsounds::writeFile((dir / "bad.wav").string(), {'R', 'I', 'F', 'F', 1, 2, 3});
  testsounds::writeFile((dir / "good.ogg").string(), testsounds::ogg(testsounds::sine(4000, 8000, 1, 200), 1, 8000));

  log::Capture cap;
  log::setEcho(false);
  // The first argument is the path to open, the second the name the warning must show.
  auto missing = readAudioClip((dir / "missing.wav").string(), "sounds/missing.wav");
  auto bad = readAudioClip((dir / "bad.wav").string(), "sounds/bad.wav");
  auto good = readAudioClip((dir / "good.ogg").string(), "sounds/good.ogg");
  log::setEcho(true);

  // A failed read still returns a clip object, never null, so callers can ask for its length or
  // whether it is playable.
  ASSERT_TRUE(missing && bad && good);
  EXPECT_FALSE(missing->playable());
  EXPECT_FALSE(bad->playable());
  EXPECT_EQ(missing->length(), 0.0f);
  EXPECT_TRUE(good->playable());
  // 4000 frames at 8000 Hz make 0.5 s.
  EXPECT_NEAR(good->length(), 0.5f, 1e-6f);
  EXPECT_EQ(cap.count(log::Level::Warning), 2);
  EXPECT_TRUE(cap.contains(log::Level::Warning, "sounds/missing.wav"));
  EXPECT_TRUE(cap.contains(log::Level::Warning, "sounds/bad.wav"));
  fs::remove_all(dir);
}

}  // namespace
