// make-switch-demo: the switch demo scene and its turnout meshes.
//   make-switch-demo --track-splines CONTENT_DIR   writes the unbaked track; bake it with bake-track
//   make-switch-demo [--check] CONTENT_DIR         writes (or checks) the scene around the baked track
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "GeneratedFiles.h"
#include "SwitchDemo.h"
#include "platform/core/Content.h"

// Exits with 2 for wrong usage and 1 when reading, composing or writing fails; otherwise the exit
// code comes from GeneratedFiles.
int main(int argc, char** argv) {
  const bool splines = argc == 3 && std::strcmp(argv[1], "--track-splines") == 0;
  const bool check = argc == 3 && std::strcmp(argv[1], "--check") == 0;
  // A last argument that starts with a dash is refused, so a lone `--check` isn't taken for a
  // folder. With no arguments the first half already decides, and argv isn't indexed.
  if (!(argc == 2 || splines || check) || argv[argc - 1][0] == '-') {
    std::fprintf(stderr, "usage: make-switch-demo [--check | --track-splines] CONTENT_DIR\n");
    return 2;
  }
  const std::filesystem::path content = argv[argc - 1];
  const std::string refresh = std::string("make-switch-demo ") + content.string();
  if (splines) {
    tools::GeneratedFiles out("make-switch-demo", content, false);
    if (!out.put(switchdemo::kTrackScene, switchdemo::trackSplines().dump(1) + "\n")) return 1;
    std::fprintf(stderr, "make-switch-demo: wrote %s; bake it, then compose the scene:\n"
                         "  bake-track %s %s\n  make-switch-demo %s\n",
                 switchdemo::kTrackScene, content.c_str(), switchdemo::kTrackScene, content.c_str());
    return 0;
  }
  platform::json track;
  std::string error;
  // This is the same path that --track-splines writes, so the bake has to happen in place between
  // the two runs.
  if (!platform::readJsonFile((content / switchdemo::kTrackScene).string(), track, error)) {
    std::fprintf(stderr, "make-switch-demo: %s\n", error.c_str());
    return 1;
  }
  switchdemo::SceneFiles files;
  if (!switchdemo::composeScene(track, files, error)) {
    std::fprintf(stderr, "make-switch-demo: %s\n", error.c_str());
    return 1;
  }
  // Created only after the whole scene has been composed, so a track that isn't baked leaves the
  // existing files as they were.
  tools::GeneratedFiles out("make-switch-demo", content, check, refresh);
  for (auto& [path, bytes] : files.meshes)
    if (!out.put(path, bytes)) return 1;
  if (!out.put(switchdemo::kScene, files.sceneText)) return 1;
  return out.exitCode();
}
