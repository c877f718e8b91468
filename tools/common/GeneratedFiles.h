#pragma once
// Output of a content tool: writes each generated file (atomically, and only when its bytes
// change), or in check mode only names the files whose committed bytes differ from what the tool
// makes (the tests run the tools that way).
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tools {

class GeneratedFiles {
 public:
  // `refresh` is the command a stale file's message tells the reader to run.
  GeneratedFiles(std::string tool, std::filesystem::path dir, bool check, std::string refresh = "");
  // `file` is relative to the folder; false, with the reason printed, when it cannot be written.
  bool put(const std::string& file, std::string_view bytes);
  bool put(const std::string& file, const std::vector<std::uint8_t>& bytes) {
    return put(file, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  }
  // The tool's exit code: 1 when a checked file was out of date.
  int exitCode() const { return stale_ ? 1 : 0; }
  int staleCount() const { return stale_; }

 private:
  std::string tool_;
  std::filesystem::path dir_;
  bool check_;
  std::string refresh_;
  int stale_ = 0;
};

// Reads "TOOL [--check] OUT_DIR"; false (usage printed) when the arguments are something else.
bool parseOutputArgs(const char* tool, int argc, char** argv, bool& check, std::filesystem::path& dir);

}  // namespace tools
