// town-gen: lays out the demo town from a seed and writes it into the content folder.
//   town-gen [--seed N] CONTENT_DIR          write (the default seed is 7)
//   town-gen --check [--seed N] CONTENT_DIR  exit 1 naming every file a run would change
// The path meshes of the scene are baked afterwards by bake-paths.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <string>

#include "GeneratedFiles.h"
#include "TownGen.h"
#include "platform/core/Content.h"
#include "platform/core/Log.h"

int main(int argc, char** argv) {
  bool check = false;
  std::uint64_t seed = 7;
  std::string content;
  for (int a = 1; a < argc; ++a) {
    if (std::strcmp(argv[a], "--check") == 0) {
      check = true;
    } else if (std::strcmp(argv[a], "--seed") == 0 && a + 1 < argc) {
      char* end = nullptr;
      seed = std::strtoull(argv[++a], &end, 10);
      if (!end || *end) {
        std::fprintf(stderr, "town-gen: --seed takes a whole number, not '%s'\n", argv[a]);
        return 2;
      }
    } else if (content.empty() && argv[a][0] != '-') {
      content = argv[a];
    } else {
      std::fprintf(stderr, "usage: town-gen [--check] [--seed N] CONTENT_DIR\n");
      return 2;
    }
  }
  if (content.empty()) {
    std::fprintf(stderr, "usage: town-gen [--check] [--seed N] CONTENT_DIR\n");
    return 2;
  }
  if (!std::filesystem::is_directory(content)) {
    std::fprintf(stderr, "town-gen: %s is not a folder\n", content.c_str());
    return 2;
  }
  platform::log::setEcho(false);
  towngen::Output out;
  std::string error;
  if (!towngen::generate(seed, content, out, error)) {
    std::fprintf(stderr, "town-gen: %s\n", error.c_str());
    return 1;
  }
  tools::GeneratedFiles files("town-gen", content, check, "town-gen --seed " + std::to_string(seed) + " " + content + ", then bake-paths");
  auto put = [&](const std::string& path, std::string_view bytes) { return files.put(path, bytes); };
  for (auto& [path, bytes] : out.meshes)
    if (!put(path, std::string(bytes.begin(), bytes.end()))) return 1;
  for (auto& [path, text] : out.files)
    if (!put(path, text)) return 1;
  if (!check) std::fprintf(stderr, "town-gen: seed %llu: %zu files written\n", static_cast<unsigned long long>(seed),
                           out.files.size() + out.meshes.size());
  return files.exitCode();
}
