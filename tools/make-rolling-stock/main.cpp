// make-rolling-stock: writes the rolling stock's meshes into a folder, or checks that the files
// there are what the tool makes; --list prints each mesh's triangle count.
//   make-rolling-stock OUT_DIR
//   make-rolling-stock --check OUT_DIR
//   make-rolling-stock --list
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "StockMeshes.h"
#include "platform/render/Mesh.h"

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--list") == 0) {
    for (const auto& m : stock::allMeshes()) std::printf("%-28s %6d triangles\n", m.file.c_str(), m.triangles);
    return 0;
  }
  const bool check = argc == 3 && std::strcmp(argv[1], "--check") == 0;
  if (!(argc == 2 || check) || argv[argc - 1][0] == '-') {
    std::fprintf(stderr, "usage: make-rolling-stock [--check] OUT_DIR | --list\n");
    return 2;
  }
  const std::filesystem::path dir = argv[argc - 1];
  std::error_code ec;
  if (!check) std::filesystem::create_directories(dir, ec);
  int stale = 0;
  for (const auto& m : stock::allMeshes()) {
    std::string error;
    if (!m.mesh->validate(error)) {
      std::fprintf(stderr, "make-rolling-stock: %s: %s\n", m.file.c_str(), error.c_str());
      return 1;
    }
    const auto bytes = platform::render::encodeMesh(*m.mesh);
    const auto path = dir / m.file;
    if (check) {
      std::ifstream in(path, std::ios::binary);
      std::vector<std::uint8_t> have((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      if (have != bytes) {
        std::fprintf(stderr, "make-rolling-stock: %s is out of date; run make-rolling-stock %s\n", path.c_str(),
                     dir.c_str());
        ++stale;
      }
      continue;
    }
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
      std::fprintf(stderr, "make-rolling-stock: cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return stale ? 1 : 0;
}
