// make-house-ads: writes the offline ads' catalogue (content/ads/catalogue.json) from the services
// and free build's locomotives, and with --shots takes each ad's picture from the game itself.
//   make-house-ads [--check] CONTENT
//   make-house-ads --shots TRAIN_GAME CONTENT      (needs a display: run it under xvfb-run)
#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "GeneratedFiles.h"
#include "HouseAds.h"
#include "platform/core/Prefs.h"
#include "platform/render/Image.h"
#include "stb_image_write.h"

// POSIX leaves this declaration to the program. It is handed to the game so that the child
// inherits variables such as DISPLAY.
extern char** environ;

namespace {

constexpr int kShotW = 512, kShotH = 288;

// Box-filters a capture down to the ad picture's size.
platform::render::Texture shrink(const platform::render::Texture& src) {
  platform::render::Texture out(kShotW, kShotH);
  for (int y = 0; y < kShotH; ++y)
    for (int x = 0; x < kShotW; ++x) {
      // Each output pixel averages the source columns from x0 up to but not including x1. From a
      // 1280 wide capture, x = 0 takes columns 0 and 1, and x = 1 takes 2 to 4. The max keeps one
      // column even when the capture is narrower than the picture, so n cannot be zero in the
      // division below.
      int x0 = x * src.width / kShotW, x1 = std::max(x0 + 1, (x + 1) * src.width / kShotW);
      int y0 = y * src.height / kShotH, y1 = std::max(y0 + 1, (y + 1) * src.height / kShotH);
      unsigned sum[4] = {0, 0, 0, 0}, n = 0;
      for (int yy = y0; yy < y1; ++yy)
        for (int xx = x0; xx < x1; ++xx, ++n)
          for (int c = 0; c < 4; ++c) sum[c] += platform::render::pixelAt(src, xx, yy)[c];
      for (int c = 0; c < 4; ++c) out.pixels[(static_cast<size_t>(y) * kShotW + x) * 4 + c] = static_cast<std::uint8_t>(sum[c] / n);
    }
  return out;
}

// Runs the game once with the entry's mode and takes its screenshot; no shell is involved.
bool shoot(const std::string& game, const house_ads::Entry& e, const std::filesystem::path& out, std::string& error) {
  // The process id keeps two runs at the same time out of each other's files.
  auto tmp = std::filesystem::temp_directory_path() / ("house_ads_" + std::to_string(::getpid()));
  std::filesystem::create_directories(tmp);
  const std::string prefs = (tmp / "prefs.json").string(), shot = (tmp / "shot.png").string();
  // Removed before opening, so no values from an earlier file at this path can mix with this
  // entry's.
  std::filesystem::remove(prefs);
  platform::Prefs::open(prefs);
  platform::Prefs::setString("GAME-MODE", e.mode);
  // The same index means a service or a locomotive depending on the mode, so it goes under a
  // different key for each.
  platform::Prefs::setInt(e.mode == "SERVICE" ? "TASK-ID" : "SELECTED-LOCOMOTIVE", e.index);
  // Must be on disk before the spawn, because the game gets its settings through the --prefs path.
  if (!platform::Prefs::save()) return error = "cannot write " + prefs, false;
  std::vector<std::string> args = {game, "--scene", "1", "--seconds", "3", "--seed", "1", "--prefs", prefs, "--hide-ui", "--screenshot", shot};
  std::vector<char*> argv;
  // These pointers refer to the strings in `args`, which must stay unchanged until the spawn. The
  // list has to end with a null pointer.
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid;
  // posix_spawn does not search PATH, so `game` has to be a path to the program. It returns an
  // error number directly, and then there is no child to wait for.
  if (posix_spawn(&pid, game.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
    return error = "cannot start " + game, false;
  int status = 0;
  waitpid(pid, &status, 0);
  // The exit code means something only after a normal exit, so WIFEXITED is tested first; a game
  // killed by a signal counts as failed too.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return error = game + " failed for " + e.image, false;
  auto image = platform::render::readPng(shot, error);
  if (!image) return false;
  std::filesystem::create_directories(out.parent_path());
  // JPEG: a photo-like picture shown small, a fifth of the PNG's bytes (the browser downloads them).
  const platform::render::Texture small = shrink(*image);
  // Four is the number of bytes per pixel in `small`; JPEG stores no alpha, so the fourth is
  // dropped. The writer returns zero on failure.
  bool ok = stbi_write_jpg(out.string().c_str(), small.width, small.height, 4, small.pixels.data(), 85) != 0;
  if (!ok) error = "cannot write " + out.string();
  std::filesystem::remove_all(tmp);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  bool check = false;
  std::string game;
  std::filesystem::path content;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // An unknown option, a second path or --shots without a value reaches the last branch, which
    // empties `content` and ends the loop, so the usage text follows.
    if (a == "--check") check = true;
    else if (a == "--shots" && i + 1 < argc) game = argv[++i];
    else if (content.empty() && !a.empty() && a[0] != '-') content = a;
    else content.clear(), i = argc;
  }
  if (content.empty()) {
    std::fprintf(stderr, "usage: make-house-ads [--check] CONTENT\n       make-house-ads --shots TRAIN_GAME CONTENT\n");
    return 2;
  }
  std::vector<house_ads::Entry> entries;
  std::string error, bytes;
  // The catalogue is composed only after collecting succeeds, and nothing is written before both
  // have.
  if (!house_ads::collect(content, entries, error) || !house_ads::catalogue(content, entries, bytes, error)) {
    std::fprintf(stderr, "make-house-ads: %s\n", error.c_str());
    return 1;
  }
  tools::GeneratedFiles files("make-house-ads", content, check, "build/default/tools/make-house-ads/make-house-ads content");
  if (!files.put("ads/catalogue.json", bytes)) return 1;
  // Without --shots each absent picture is reported before the run fails, while a failed shot ends
  // the run at once. When pictures are taken this stays 0 and the exit code comes from `files`.
  int missing = 0;
  for (const auto& e : entries) {
    const auto path = content / e.image;
    if (!game.empty()) {
      std::printf("make-house-ads: taking %s\n", e.image.c_str());
      if (!shoot(game, e, path, error)) {
        std::fprintf(stderr, "make-house-ads: %s\n", error.c_str());
        return 1;
      }
    } else if (!std::filesystem::exists(path)) {
      std::fprintf(stderr, "make-house-ads: %s is missing; take the pictures with\n"
                   "  xvfb-run -a build/default/tools/make-house-ads/make-house-ads --shots build/default/app/train-game content\n",
                   e.image.c_str());
      ++missing;
    }
  }
  return missing ? 1 : files.exitCode();
}
