// make-rolling-stock: writes the rolling stock's meshes into a folder, or checks that the files
// there are what the tool makes; --list prints each mesh's triangle count.
//   make-rolling-stock OUT_DIR
//   make-rolling-stock --check OUT_DIR
//   make-rolling-stock --list
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "GeneratedFiles.h"
#include "StockMeshes.h"
#include "platform/render/Mesh.h"

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--list") == 0) {
    for (const auto& m : stock::allMeshes()) std::printf("%-28s %6d triangles\n", m.file.c_str(), m.triangles);
    return 0;
  }
  bool check = false;
  std::filesystem::path dir;
  if (!tools::parseOutputArgs("make-rolling-stock", argc, argv, check, dir)) return 2;
  tools::GeneratedFiles out("make-rolling-stock", dir, check);
  for (const auto& m : stock::allMeshes()) {
    std::string error;
    if (!m.mesh->validate(error)) {
      std::fprintf(stderr, "make-rolling-stock: %s: %s\n", m.file.c_str(), error.c_str());
      return 1;
    }
    if (!out.put(m.file, platform::render::encodeMesh(*m.mesh))) return 1;
  }
  return out.exitCode();
}
