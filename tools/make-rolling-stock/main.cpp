// make-rolling-stock: writes the rolling stock's meshes (meshes/stock/) and dresses the vehicle
// templates (templates/) of a content folder, or checks that the files there are what the tool
// makes; --list prints each mesh's triangle count.
//   make-rolling-stock CONTENT_DIR
//   make-rolling-stock --check CONTENT_DIR
//   make-rolling-stock --list
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "GeneratedFiles.h"
#include "StockMeshes.h"
#include "StockTemplates.h"
#include "platform/render/Mesh.h"

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--list") == 0) {
    for (const auto& m : stock::allMeshes()) std::printf("%-28s %6d triangles\n", m.file.c_str(), m.triangles);
    return 0;
  }
  bool check = false;
  std::filesystem::path content;
  if (!tools::parseOutputArgs("make-rolling-stock", argc, argv, check, content)) return 2;
  if (!std::filesystem::is_directory(content / "templates")) {
    std::fprintf(stderr, "make-rolling-stock: %s is not a content folder (it has no templates/)\n", content.c_str());
    return 2;
  }
  tools::GeneratedFiles out("make-rolling-stock", content, check);
  std::vector<std::string> meshes;
  for (const auto& m : stock::allMeshes()) {
    meshes.push_back(m.file);
    std::string error;
    if (!m.mesh->validate(error)) {
      std::fprintf(stderr, "make-rolling-stock: %s: %s\n", m.file.c_str(), error.c_str());
      return 1;
    }
    if (!out.put("meshes/stock/" + m.file, platform::render::encodeMesh(*m.mesh))) return 1;
  }
  std::vector<stock::TemplateFile> templates;
  std::string error;
  if (!stock::dressTemplates(content, meshes, templates, error)) {
    std::fprintf(stderr, "make-rolling-stock: %s\n", error.c_str());
    return 1;
  }
  for (const auto& t : templates)
    if (!out.put(t.path, t.text)) return 1;
  return out.exitCode();
}
