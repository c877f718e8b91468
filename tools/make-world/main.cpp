// make-world: lays out the open-country world and writes it into the content folder, bakes its
// track, and composes the game scene on it.
//   make-world CONTENT_DIR          write everything: the world (baked in place), the game scene
//                                   and the game's locomotive templates
//   make-world --check CONTENT_DIR  exit 1 naming every file that a run would change
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <string>

#include "GameScene.h"
#include "GeneratedFiles.h"
#include "TrackBaker.h"
#include "WorldGen.h"
#include "platform/core/Content.h"
#include "platform/core/Log.h"

int main(int argc, char** argv) {
  bool check = false;
  std::string content;
  for (int a = 1; a < argc; ++a) {
    if (std::strcmp(argv[a], "--check") == 0) check = true;
    else if (content.empty() && argv[a][0] != '-') content = argv[a];
    else content.clear(), a = argc;
  }
  if (content.empty()) {
    std::fprintf(stderr, "usage: make-world [--check] CONTENT_DIR\n");
    return 2;
  }
  if (!std::filesystem::is_directory(content)) {
    std::fprintf(stderr, "make-world: %s is not a folder\n", content.c_str());
    return 2;
  }
  platform::log::setEcho(false);
  worldgen::Output out;
  std::string error;
  if (!worldgen::generate(content, out, error)) {
    std::fprintf(stderr, "make-world: %s\n", error.c_str());
    return 1;
  }
  tools::GeneratedFiles files("make-world", content, check, "make-world " + content);
  auto put = [&](const std::string& path, std::string_view bytes) { return files.put(path, bytes); };
  for (auto& [path, bytes] : out.binary)
    if (!put(path, std::string(bytes.begin(), bytes.end()))) return 1;
  for (auto& [path, text] : out.files) {
    if (path == worldgen::kScene) continue;  // stored baked: written below, then baked in place
    if (!put(path, text)) return 1;
  }
  if (!check && !put(worldgen::kScene, out.files[worldgen::kScene])) return 1;

  trackbaker::BakeOutput bake;
  const auto progress = [&](int k, int n, const std::string& path) {
    if (!check) std::fprintf(stderr, "make-world: baking [%d/%d] %s\n", k, n, path.c_str());
  };
  if (!trackbaker::bakeScene(content, worldgen::kScene, bake, error, progress)) {
    std::fprintf(stderr, "make-world: %s\n", error.c_str());
    return 1;
  }
  // Checking, the stored scene is baked again and compared with itself and its meshes.
  std::vector<std::string> differ;
  if (!trackbaker::writeBake(content, bake, check, differ, error)) {
    std::fprintf(stderr, "make-world: %s: %s\n", worldgen::kScene, error.c_str());
    return 1;
  }
  for (auto& d : differ) std::fprintf(stderr, "make-world: %s is out of date; run make-world %s\n", d.c_str(), content.c_str());

  // The game scene is composed on the world as baked (checking, as stored).
  platform::json baked = platform::json::parse(bake.sceneText, nullptr, false);
  worldgen::Output game;
  bool composed = false;
  try {
    composed = !baked.is_discarded() && worldgen::composeGameScene(content, out.plan, baked, game, error);
  } catch (const platform::json::exception& e) {  // a field of the wrong kind in the baked world
    error = std::string("the baked world has a field of the wrong kind: ") + e.what();
  }
  if (!composed) {
    std::fprintf(stderr, "make-world: %s: %s\n", worldgen::kGameScene, baked.is_discarded() ? "the baked world does not parse" : error.c_str());
    return 1;
  }
  for (auto& [path, text] : game.files)
    if (!put(path, text)) return 1;
  if (check) return files.exitCode() || !differ.empty() ? 1 : 0;
  std::fprintf(stderr, "make-world: %s written with %zu track meshes\n", worldgen::kScene, bake.meshFiles.size());
  return 0;
}
