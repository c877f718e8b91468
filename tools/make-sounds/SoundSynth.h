#pragma once
// Synthesises the game's sounds from code, so every sound can be rebuilt and changed by anyone.
// Loops are built from whole cycles and circular filters, so their ends join without a step.
#include <cstdint>
#include <string>
#include <vector>

namespace sounds {

struct Sound {
  std::string name;  // file name without extension
  bool loop = false;
  std::vector<float> samples;  // mono, -1 … 1
};

constexpr int kSampleRate = 22050;

std::vector<Sound> makeAll();
// 16-bit PCM mono WAV bytes.
std::vector<std::uint8_t> toWav(const std::vector<float>& samples, int sampleRate = kSampleRate);

}  // namespace sounds
