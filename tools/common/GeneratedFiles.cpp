/*
 * Compares what a content tool generates with the bytes already on disk, then writes the
 * difference or, in check mode, counts it as stale. parseOutputArgs yields the folder and mode
 * that the constructor takes, and put raises the count that exitCode turns into the tool's result.
 */
#include "GeneratedFiles.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/core/Content.h"

namespace tools {

GeneratedFiles::GeneratedFiles(std::string tool, std::filesystem::path dir, bool check, std::string refresh)
    : tool_(std::move(tool)), dir_(std::move(dir)), check_(check), refresh_(std::move(refresh)) {
  if (refresh_.empty()) refresh_ = tool_ + " " + dir_.string();
}

bool GeneratedFiles::put(const std::string& file, std::string_view bytes) {
  const auto path = dir_ / file;
  std::ifstream in(path, std::ios::binary);
  std::string have((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A missing file also reads as an empty string, so without the is_open test an empty output
  // would never be created.
  if (in.is_open() && have == bytes) return true;
  if (check_) {
    std::fprintf(stderr, "%s: %s is out of date; run %s\n", tool_.c_str(), path.c_str(), refresh_.c_str());
    ++stale_;
    // Still true: a stale file is no write failure, so the caller can go on and have the remaining
    // ones named too.
    return true;
  }
  std::error_code ec;
  std::filesystem::create_directories(path.parent_path(), ec);
  std::string error;
  if (!platform::writeFileAtomically(path.string(), std::string(bytes), error)) {
    std::fprintf(stderr, "%s: %s\n", tool_.c_str(), error.c_str());
    return false;
  }
  return true;
}

bool parseOutputArgs(const char* tool, int argc, char** argv, bool& check, std::filesystem::path& dir) {
  // "TOOL --check" alone has argc 2, so check stays false and the dash test below refuses it as a
  // folder.
  check = argc == 3 && std::strcmp(argv[1], "--check") == 0;
  if (!(argc == 2 || check) || argv[argc - 1][0] == '-') {
    std::fprintf(stderr, "usage: %s [--check] OUT_DIR\n", tool);
    return false;
  }
  dir = argv[argc - 1];
  return true;
}

}  // namespace tools
