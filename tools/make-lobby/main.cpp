// make-lobby: composes the lobby (scenes/lobby.json) from the locomotive templates, or checks that
// the committed scene is what it makes.
//   make-lobby [--check] CONTENT_DIR
#include <cstdio>

#include "GeneratedFiles.h"
#include "LobbyGen.h"

int main(int argc, char** argv) {
  bool check = false;
  std::filesystem::path content;
  if (!tools::parseOutputArgs("make-lobby", argc, argv, check, content)) return 2;
  std::string text, error;
  if (!lobbygen::composeLobby(content.string(), text, error)) {
    std::fprintf(stderr, "make-lobby: %s\n", error.c_str());
    return 1;
  }
  tools::GeneratedFiles out("make-lobby", content, check, "make-lobby " + content.string());
  if (!out.put(lobbygen::kLobbyScene, text)) return 1;
  return out.exitCode();
}
