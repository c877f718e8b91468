// bake-paths: places the path meshes (fences, walls, strips) of scenes and stores them with them.
//   bake-paths CONTENT_DIR SCENE...          bake and write (SCENE relative to CONTENT_DIR)
//   bake-paths --check CONTENT_DIR SCENE...  exit 1 naming every file a bake would change
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "PathBaker.h"
#include "platform/core/Content.h"
#include "platform/core/Log.h"

namespace {
// False means the file could not be opened, which the caller treats like differing content, so a
// missing file is written or reported as out of date.
bool readBytes(const std::filesystem::path& p, std::string& bytes) {
  std::ifstream in(p, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}
}  // namespace

int main(int argc, char** argv) {
  int a = 1;
  const bool check = argc > 1 && std::strcmp(argv[1], "--check") == 0;
  if (check) ++a;
  // Here a is the index of the content folder, and at least one scene must follow it: "--check
  // content" gives argc 3 and a 2, leaving 1, so usage is printed.
  if (argc - a < 2) {
    std::fprintf(stderr, "usage: bake-paths [--check] CONTENT_DIR SCENE...\n");
    return 2;
  }
  const std::filesystem::path content = argv[a++];
  platform::log::setEcho(false);
  int failures = 0;
  for (; a < argc; ++a) {
    const std::string scene = argv[a];
    std::string text, error;
    pathbaker::MeshFiles meshes;
    if (!pathbaker::bakeSceneFile(content.string(), scene, text, meshes, error)) {
      std::fprintf(stderr, "bake-paths: %s\n", error.c_str());
      ++failures;
      continue;
    }
    // The scene joins the map so that one loop compares and writes everything. The map is ordered
    // by path, so for a scene under "scenes/" the files under "meshes/" are written first.
    meshes.emplace(scene, std::vector<std::uint8_t>(text.begin(), text.end()));
    for (auto& [path, bytes] : meshes) {
      std::string have;
      const std::string want(bytes.begin(), bytes.end());
      // Files that already match are left untouched, in both modes.
      if (readBytes(content / path, have) && have == want) continue;
      if (check) {
        std::fprintf(stderr, "bake-paths: %s is out of date; run bake-paths %s %s\n", path.c_str(),
                     content.string().c_str(), scene.c_str());
        ++failures;
        continue;
      }
      std::error_code ec;
      std::filesystem::create_directories((content / path).parent_path(), ec);
      // A failed write ends the whole run, whereas a scene that fails to bake is only counted and
      // the next one is tried.
      if (!platform::writeFileAtomically((content / path).string(), want, error)) {
        std::fprintf(stderr, "bake-paths: %s\n", error.c_str());
        return 1;
      }
    }
    // The count includes the scene file and files that were already up to date.
    if (!check) std::fprintf(stderr, "bake-paths: %s: %zu files\n", scene.c_str(), meshes.size());
  }
  return failures ? 1 : 0;
}
