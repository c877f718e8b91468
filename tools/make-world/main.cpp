// make-world: lays out the open-country world and writes it into the content folder, bakes its
// track, and composes the game scene on it.
//   make-world CONTENT_DIR          write everything: the world (baked), the game scene, the
//                                   game's locomotive templates and the meshes
//   make-world --check CONTENT_DIR  exit 1 naming every file that a run would change
//   make-world --build CONTENT_DIR  write only the meshes that are not stored (what every build
//                                   does), so a stale stored file still fails the check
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
  bool check = false, buildOnly = false;
  std::string content;
  for (int a = 1; a < argc; ++a) {
    if (std::strcmp(argv[a], "--check") == 0) check = true;
    else if (std::strcmp(argv[a], "--build") == 0) buildOnly = true;
    else if (content.empty() && argv[a][0] != '-') content = argv[a];
    else content.clear(), a = argc;
  }
  if (content.empty()) {
    std::fprintf(stderr, "usage: make-world [--check | --build] CONTENT_DIR\n");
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
  // The build leaves stored files alone: only the check may say they are stale.
  auto put = [&](const std::string& path, std::string_view bytes) {
    return (buildOnly && !worldgen::madeByBuild(path)) || files.put(path, bytes);
  };
  for (auto& [path, bytes] : out.binary)
    if (!put(path, std::string(bytes.begin(), bytes.end()))) return 1;
  for (auto& [path, text] : out.files) {
    if (path == worldgen::kScene) continue;  // stored baked: baked below
    if (!put(path, text)) return 1;
  }

  // The world is baked as generated, in memory, so the check compares it with what is stored.
  trackbaker::BakeOutput bake;
  const auto progress = [&](int k, int n, const std::string& path) {
    if (!check) std::fprintf(stderr, "make-world: baking [%d/%d] %s\n", k, n, path.c_str());
  };
  platform::json unbaked = platform::json::parse(out.files[worldgen::kScene], nullptr, false);
  if (unbaked.is_discarded()) {
    std::fprintf(stderr, "make-world: %s: the generated world does not parse\n", worldgen::kScene);
    return 1;
  }
  if (!trackbaker::bakeDocument(content, worldgen::kScene, std::move(unbaked), bake, error, progress)) {
    std::fprintf(stderr, "make-world: %s\n", error.c_str());
    return 1;
  }
  for (const std::string& w : bake.warnings) std::fprintf(stderr, "make-world: warning: %s\n", w.c_str());
  std::vector<std::string> differ;
  if (buildOnly) {
    for (auto& [path, bytes] : bake.meshFiles)
      if (!put(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()))) return 1;
  } else if (!trackbaker::writeBake(content, bake, check, differ, error)) {
    std::fprintf(stderr, "make-world: %s: %s\n", worldgen::kScene, error.c_str());
    return 1;
  }
  for (auto& d : differ) std::fprintf(stderr, "make-world: %s is out of date; run make-world %s\n", d.c_str(), content.c_str());

  // The game scene is composed on the world as baked.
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
  for (auto& [path, bytes] : game.binary)
    if (!put(path, std::string(bytes.begin(), bytes.end()))) return 1;
  if (check) return files.exitCode() || !differ.empty() ? 1 : 0;
  if (buildOnly) std::fprintf(stderr, "make-world: the world's %zu track meshes are up to date\n", bake.meshFiles.size());
  else std::fprintf(stderr, "make-world: %s written with %zu track meshes\n", worldgen::kScene, bake.meshFiles.size());
  return 0;
}
