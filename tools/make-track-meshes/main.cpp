// make-track-meshes: writes the track's base meshes (visible levels, collider, minimap,
// indicator) into a folder, or checks that the files there are what the tool makes.
//   make-track-meshes OUT_DIR
//   make-track-meshes --check OUT_DIR
#include <filesystem>

#include "GeneratedFiles.h"
#include "TrackMeshes.h"
#include "platform/render/Mesh.h"

int main(int argc, char** argv) {
  bool check = false;
  std::filesystem::path dir;
  if (!tools::parseOutputArgs("make-track-meshes", argc, argv, check, dir)) return 2;
  tools::GeneratedFiles out("make-track-meshes", dir, check);
  for (const auto& m : trackmeshes::allMeshes())
    if (!out.put(m.file, platform::render::encodeMesh(*m.mesh))) return 1;
  return out.exitCode();
}
