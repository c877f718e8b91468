#pragma once
// Dresses the rolling-stock templates (content/templates/*.json) with their meshes, lights, doors,
// map markers and levels of detail. Each vehicle's physics (bodies, joints, couplers, bogie guides,
// colliders) comes from its template, or for the vehicles built like another from that one, and is
// kept as it is; only the locomotives' power, weight and power curve are set here.
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace stock {

struct TemplateFile {
  std::string path;  // relative to the content folder
  std::string text;
};

// Reads the templates from `content` and answers every dressed template, given the file names of
// the stock meshes (meshes/stock/NAME); false with `error` naming the file and what is wrong with it.
bool dressTemplates(const std::filesystem::path& content, const std::vector<std::string>& meshes,
                    std::vector<TemplateFile>& out, std::string& error);

}  // namespace stock
