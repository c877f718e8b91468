#pragma once
// Lays out the demo town from a seed: the kit of street tiles, building blocks, parks and cars is
// built here, copied onto a street grid, set up through the pieces' own hooks, and written as
// content (kit templates, base meshes for the path meshes, and the demo scene).
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace towngen {

struct Output {
  std::map<std::string, std::string> files;                 // content path → text
  std::map<std::string, std::vector<std::uint8_t>> meshes;  // content path → mesh file bytes
};

// Everything the tool writes for one seed, reading materials and sounds from `contentDir`;
// false with `error` when the kit cannot be made.
bool generate(std::uint64_t seed, const std::string& contentDir, Output& out, std::string& error);

}  // namespace towngen
