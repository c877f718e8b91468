#pragma once
// Whole files read in one call: the standard streams read in small pieces, which the browser's
// file system makes many times slower than the read itself.
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// The file's bytes; false, with errno telling why, when it cannot be opened or read.
bool readWholeFile(const std::string& path, std::string& bytes);
bool readWholeFile(const std::string& path, std::vector<std::uint8_t>& bytes);

}  // namespace platform
