// bake-track: generates the track meshes of scenes and stores them with the scenes.
//   bake-track CONTENT_DIR SCENE...          bake and write (SCENE relative to CONTENT_DIR)
//   bake-track --check CONTENT_DIR SCENE...  exit 1 naming every file that a bake would change
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "TrackBaker.h"
#include "platform/core/Log.h"

int main(int argc, char** argv) {
  int a = 1;
  const bool check = argc > 1 && std::strcmp(argv[1], "--check") == 0;
  if (check) ++a;
  if (argc - a < 2) {
    std::fprintf(stderr, "usage: bake-track [--check] CONTENT_DIR SCENE...\n");
    return 2;
  }
  const std::string content = argv[a++];
  platform::log::setEcho(false);
  int failures = 0;
  for (; a < argc; ++a) {
    const std::string scene = argv[a];
    trackbaker::BakeOutput bake;
    std::string error;
    const auto progress = [&](int k, int n, const std::string& path) {
      if (!check) std::fprintf(stderr, "bake-track: %s: [%d/%d] %s\n", scene.c_str(), k, n, path.c_str());
    };
    if (!trackbaker::bakeScene(content, scene, bake, error, progress)) {
      std::fprintf(stderr, "bake-track: %s\n", error.c_str());
      ++failures;
      continue;
    }
    std::vector<std::string> stale;
    for (const std::string& w : bake.warnings) std::fprintf(stderr, "bake-track: warning: %s\n", w.c_str());
    if (!trackbaker::writeBake(content, bake, check, stale, error)) {
      std::fprintf(stderr, "bake-track: %s: %s\n", scene.c_str(), error.c_str());
      ++failures;
      continue;
    }
    for (auto& s : stale)
      std::fprintf(stderr, "bake-track: %s is out of date; run bake-track %s %s\n", s.c_str(), content.c_str(),
                   scene.c_str());
    if (!stale.empty()) ++failures;
    if (!check)
      std::fprintf(stderr, "bake-track: %s: %zu meshes written\n", scene.c_str(), bake.meshFiles.size());
  }
  return failures ? 1 : 0;
}
