#pragma once
// Speech clips as Ogg Vorbis: a tenth the size of the WAV they are made from, which matters most
// for the browser's download. The engine reads both forms.
#include <cstdint>
#include <string>
#include <vector>

namespace voiceovers {

// Encodes mono 16-bit samples; the stream's serial number is fixed, so the same samples give the
// same bytes. Empty with `error` set when the encoder refuses the settings.
std::vector<std::uint8_t> encodeOgg(const std::vector<std::int16_t>& samples, int sampleRate, std::string& error);

}  // namespace voiceovers
