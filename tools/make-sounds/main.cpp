// make-sounds: writes the game's synthesised sounds as WAV files, or checks they are up to date.
//   make-sounds OUT_DIR          write every sound
//   make-sounds --check OUT_DIR  exit 1 naming each file that differs from what the tool makes
#include <filesystem>

#include "GeneratedFiles.h"
#include "SoundSynth.h"

int main(int argc, char** argv) {
  bool check = false;
  std::filesystem::path dir;
  if (!tools::parseOutputArgs("make-sounds", argc, argv, check, dir)) return 2;
  tools::GeneratedFiles out("make-sounds", dir, check);
  for (const auto& s : sounds::makeAll())
    if (!out.put(s.name + ".wav", sounds::toWav(s.samples))) return 1;
  return out.exitCode();
}
