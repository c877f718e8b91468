/*
 * Checks the synthesised sounds by measuring their samples, so no one has to listen: loudness,
 * clipping, and how each one ends. A second test reads the WAV header byte by byte.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "SoundSynth.h"

namespace {

TEST(SynthesisedSounds, LoopsJoinWithoutAStepAndOneShotsEndInSilence) {
  for (const auto& s : sounds::makeAll()) {
    ASSERT_GT(s.samples.size(), 1000u) << s.name;
    float peak = 0, biggestStep = 0;
    for (size_t i = 1; i < s.samples.size(); ++i) {
      peak = std::max(peak, std::fabs(s.samples[i]));
      biggestStep = std::max(biggestStep, std::fabs(s.samples[i] - s.samples[i - 1]));
    }
    EXPECT_GT(peak, 0.3f) << s.name << " is too quiet";
    EXPECT_LE(peak, 1.0f) << s.name << " clips";
    if (s.loop) {
      // A repeating loop goes from its last sample straight to its first. That jump passes if it
      // is no larger than the biggest step already inside the sound.
      float seam = std::fabs(s.samples.front() - s.samples.back());
      EXPECT_LE(seam, biggestStep) << s.name << ": the loop's ends do not join";
    } else {
      EXPECT_LT(std::fabs(s.samples.back()), 0.05f * peak) << s.name << " ends with a click";
    }
  }
}

TEST(SynthesisedSounds, WavHeaderDescribesTheSamples) {
  std::vector<float> samples(100, 0.5f);
  auto wav = sounds::toWav(samples, 22050);
  // A 44-byte header, then 100 samples of two bytes each.
  ASSERT_EQ(wav.size(), 44u + 200u);
  EXPECT_EQ(std::string(wav.begin(), wav.begin() + 4), "RIFF");
  EXPECT_EQ(std::string(wav.begin() + 8, wav.begin() + 12), "WAVE");
  EXPECT_EQ(wav[22], 1);  // mono
  EXPECT_EQ(wav[34], 16);  // bits per sample
}

}  // namespace
