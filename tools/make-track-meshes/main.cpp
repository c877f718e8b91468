// make-track-meshes: writes the track's base meshes (visible levels, collider, minimap,
// indicator) into a folder, or checks that the files there are what the tool makes.
//   make-track-meshes OUT_DIR
//   make-track-meshes --check OUT_DIR
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "TrackMeshes.h"
#include "platform/render/Mesh.h"

int main(int argc, char** argv) {
  const bool check = argc == 3 && std::strcmp(argv[1], "--check") == 0;
  if (!(argc == 2 || check)) {
    std::fprintf(stderr, "usage: make-track-meshes [--check] OUT_DIR\n");
    return 2;
  }
  const std::filesystem::path dir = argv[argc - 1];
  std::error_code ec;
  if (!check) std::filesystem::create_directories(dir, ec);
  int stale = 0;
  for (const auto& m : trackmeshes::allMeshes()) {
    const auto bytes = platform::render::encodeMesh(*m.mesh);
    const auto path = dir / m.file;
    if (check) {
      std::ifstream in(path, std::ios::binary);
      std::vector<std::uint8_t> have((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      if (have != bytes) {
        std::fprintf(stderr, "make-track-meshes: %s is out of date; run make-track-meshes %s\n", path.c_str(),
                     dir.c_str());
        ++stale;
      }
      continue;
    }
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
      std::fprintf(stderr, "make-track-meshes: cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return stale ? 1 : 0;
}
