#pragma once
// Small sounds made for the tests: WAV bytes in any sample format, Ogg Vorbis by libvorbisenc.
#include <cstdint>
#include <string>
#include <vector>

namespace testsounds {

// A sine of `hz` at `rate`, `frames` long, as float samples in −1 … 1 (channels interleaved,
// the second channel at half amplitude).
std::vector<float> sine(int frames, int rate, int channels, float hz);

// WAV file bytes; `formatTag` 1 = PCM, 3 = float; bits 8/16/24/32 (or 64 for float).
std::vector<std::uint8_t> wav(const std::vector<float>& samples, int channels, int rate, int formatTag, int bits);

// Ogg Vorbis file bytes at quality 0.4.
std::vector<std::uint8_t> ogg(const std::vector<float>& samples, int channels, int rate);

void writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes);

}  // namespace testsounds
