#pragma once
// Output of a content tool: writes each generated file, or in check mode only names the files whose
// committed bytes differ from what the tool makes (the tests run tools that way).
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace tools {

class GeneratedFiles {
 public:
  GeneratedFiles(std::string tool, std::filesystem::path dir, bool check);
  // False, with the reason printed, when a file cannot be written.
  bool put(const std::string& file, const std::vector<std::uint8_t>& bytes);
  // The tool's exit code: 1 when a checked file was out of date.
  int exitCode() const { return stale_ ? 1 : 0; }

 private:
  std::string tool_;
  std::filesystem::path dir_;
  bool check_;
  int stale_ = 0;
};

// Reads "TOOL [--check] OUT_DIR"; false (usage printed) when the arguments are something else.
bool parseOutputArgs(const char* tool, int argc, char** argv, bool& check, std::filesystem::path& dir);

}  // namespace tools
