#include "GeneratedFiles.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

namespace tools {

GeneratedFiles::GeneratedFiles(std::string tool, std::filesystem::path dir, bool check)
    : tool_(std::move(tool)), dir_(std::move(dir)), check_(check) {
  std::error_code ec;
  if (!check_) std::filesystem::create_directories(dir_, ec);
}

bool GeneratedFiles::put(const std::string& file, const std::vector<std::uint8_t>& bytes) {
  const auto path = dir_ / file;
  if (check_) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> have((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (have != bytes) {
      std::fprintf(stderr, "%s: %s is out of date; run %s %s\n", tool_.c_str(), path.c_str(), tool_.c_str(),
                   dir_.c_str());
      ++stale_;
    }
    return true;
  }
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) {
    std::fprintf(stderr, "%s: cannot write %s\n", tool_.c_str(), path.c_str());
    return false;
  }
  return true;
}

bool parseOutputArgs(const char* tool, int argc, char** argv, bool& check, std::filesystem::path& dir) {
  check = argc == 3 && std::strcmp(argv[1], "--check") == 0;
  if (!(argc == 2 || check) || argv[argc - 1][0] == '-') {
    std::fprintf(stderr, "usage: %s [--check] OUT_DIR\n", tool);
    return false;
  }
  dir = argv[argc - 1];
  return true;
}

}  // namespace tools
