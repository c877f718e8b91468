// make-sounds: writes the game's synthesised sounds as WAV files, or checks they are up to date.
//   make-sounds OUT_DIR          write every sound
//   make-sounds --check OUT_DIR  exit 1 naming each file that differs from what the tool makes
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "SoundSynth.h"

int main(int argc, char** argv) {
  bool check = argc == 3 && std::strcmp(argv[1], "--check") == 0;
  if (!(argc == 2 || check)) {
    std::fprintf(stderr, "usage: make-sounds [--check] OUT_DIR\n");
    return 2;
  }
  std::filesystem::path dir = argv[argc - 1];
  std::error_code ec;
  if (!check) std::filesystem::create_directories(dir, ec);
  int stale = 0;
  for (const auto& s : sounds::makeAll()) {
    auto bytes = sounds::toWav(s.samples);
    auto path = dir / (s.name + ".wav");
    if (check) {
      std::ifstream in(path, std::ios::binary);
      std::vector<std::uint8_t> have((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      if (have != bytes) {
        std::fprintf(stderr, "make-sounds: %s is out of date; run make-sounds %s\n", path.c_str(), dir.c_str());
        ++stale;
      }
      continue;
    }
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
      std::fprintf(stderr, "make-sounds: cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return stale ? 1 : 0;
}
