// The game in a real window, where the renderer draws and culls: a photo taken through the PHOTO
// button holds the view but not the controls, and the lowest graphics level chosen in the lobby
// draws fewer objects than the highest.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "WindowRun.h"
#include "cameras/FreeLookCam.h"
#include "game/LobbyScene.h"
#include "game/PhotoCapture.h"
#include "game/SettingsManager.h"
#include "platform/render/Camera.h"
#include "platform/render/Image.h"
#include "platform/render/RenderSettings.h"
#include "platform/ui/Image.h"
#include "platform/vcam/VirtualCameraBase.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

// Pixels of the screen picked by rectangles of the UI (screen pixels, origin lower left).
struct Mask {
  int width, height;
  std::vector<char> on;
  Mask(int w, int h) : width(w), height(h), on(static_cast<size_t>(w) * h, 0) {}
  // Marks `r` grown by `grow` pixels on every side (a negative grow shrinks it).
  void add(const ui::Rect& r, int grow) {
    const int x0 = std::max(0, static_cast<int>(r.min.x) - grow), x1 = std::min(width, static_cast<int>(r.max().x) + grow);
    const int y0 = std::max(0, static_cast<int>(r.min.y) - grow), y1 = std::min(height, static_cast<int>(r.max().y) + grow);
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) on[static_cast<size_t>(height - 1 - y) * width + x] = 1;  // image rows: top first
  }
  bool at(int x, int y) const { return on[static_cast<size_t>(y) * width + x] != 0; }
};

ui::Rect screenRect(const ui::Graphic& g) {
  Vec2 c[4];
  g.rectTransform()->worldCorners(c);
  const Vec2 lo = glm::min(glm::min(c[0], c[1]), glm::min(c[2], c[3]));
  const Vec2 hi = glm::max(glm::max(c[0], c[1]), glm::max(c[2], c[3]));
  return {lo, hi - lo};
}

// Where two images of the same size part: the share of the masked pixels (or of the unmasked
// ones, with `inside` false) whose colour differs by more than a blend of the sky into grass.
double shareDiffering(const render::Texture& a, const render::Texture& b, const Mask& mask, bool inside, long* counted = nullptr) {
  long n = 0, differing = 0;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) {
      if (mask.at(x, y) != inside) continue;
      const std::uint8_t *p = render::pixelAt(a, x, y), *q = render::pixelAt(b, x, y);
      int d = 0;
      for (int k = 0; k < 3; ++k) d = std::max(d, std::abs(int(p[k]) - int(q[k])));
      ++n;
      differing += d > 40;
    }
  if (counted) *counted = n;
  return n ? double(differing) / double(n) : 0.0;
}

TEST(WindowChecks, ThePhotoHoldsTheViewButNotThePanel) {
  e2e::WindowRun run(1280, 720, std::string(E2E_SCRIPTS) + "/photo_window.txt", 3);
  ASSERT_TRUE(run.ok()) << run.error;
  Prefs::setString("GAME-MODE", "FREEBUILD");
  ASSERT_TRUE(run.load(1)) << run.error;
  auto* photo = run.engine.findObjectOfType<PhotoCapture>();
  ASSERT_TRUE(photo && photo->canvas);

  // Just before PHOTO: the free-look rig is live and the panel with its controls on the screen.
  run.seconds(2.0f);
  ASSERT_TRUE(run.engine.findObjectOfType<FreeLookCam>()) << "CAM did not bring the free-look rig";
  const auto before = run.frame();
  ASSERT_EQ(before->width, 1280);
  Mask panel(before->width, before->height), drawn(before->width, before->height);
  // The panel's solid parts, a little inside their edges: plain rectangles, mostly opaque.
  for (auto* g : photo->canvas->getComponentsInChildren<ui::Image>())
    if (!g->sprite() && g->type() == ui::ImageType::Simple && g->color().a >= 0.5f) panel.add(screenRect(*g), -3);
  // Everything any canvas draws, a little beyond its edges; the rest of the screen is the view.
  for (auto* g : run.engine.findObjectsOfType<ui::Graphic>())
    if (g->color().a > 0) drawn.add(screenRect(*g), 4);

  run.seconds(2.2f);  // the photo at about 2.6 s, the controls back at 3.7 s, SAVE at 4 s
  run.gallery.flush();
  run.seconds(0.1f);
  const auto after = run.frame();
  const fs::path album = run.dir / "pictures" / "GalleryTest";
  std::vector<fs::path> saved;
  if (fs::exists(album))
    for (auto& e : fs::directory_iterator(album)) saved.push_back(e.path());
  ASSERT_EQ(saved.size(), 1u);
  auto shot = render::readPng(saved[0].string(), run.error);
  ASSERT_TRUE(shot) << run.error;
  ASSERT_EQ(shot->width, before->width);
  ASSERT_EQ(shot->height, before->height);

  // Kept beside the other screenshots, to look at when this fails.
  fs::create_directories(SCREENSHOT_DIR);
  for (const auto& [image, name] : {std::pair{before, "photo_frame_before"}, std::pair{shot, "photo_saved"}, std::pair{after, "photo_frame_after"}})
    EXPECT_TRUE(render::writePng(*image, (fs::path(SCREENSHOT_DIR) / (std::string(name) + ".png")).string(), run.error)) << run.error;

  long panelPixels = 0, viewPixels = 0;
  // With the panel: the frames before and after differ from the photo over the panel's parts,
  // and agree with it over the view around them (smoke and traffic move a little between).
  for (const auto& [frame, when] : {std::pair{before, "before the photo"}, std::pair{after, "after the reveal"}}) {
    const double overPanel = shareDiffering(*frame, *shot, panel, true, &panelPixels);
    const double overView = shareDiffering(*frame, *shot, drawn, false, &viewPixels);
    EXPECT_GT(overPanel, 0.7) << when;
    EXPECT_LT(overView, 0.02) << when;
    std::printf("%s: %.1f %% of the panel's pixels and %.2f %% of the view's differ from the photo\n", when,
                100 * overPanel, 100 * overView);
  }
  EXPECT_GT(panelPixels, 1280 * 720 / 10) << "the panel covers a tenth of the screen";
  EXPECT_GT(viewPixels, 1280 * 720 / 3) << "the view shows around the panel";
}

// Free build started from the lobby after choosing a graphics level there.
struct LevelRun {
  int renderDistance = 0;
  double draws = 0;  // colour-pass draws per frame, over a few frames of the driving view
};

void freeBuildAt(int level, LevelRun& out) {
  e2e::WindowRun run(1280, 720, "", 5);
  ASSERT_TRUE(run.ok()) << run.error;
  ASSERT_TRUE(run.load(0)) << run.error;
  run.seconds(0.5f);
  auto* settings = run.engine.findObjectOfType<SettingsManager>(true);
  auto* lobby = run.engine.findObjectOfType<LobbyScene>();
  ASSERT_TRUE(settings && lobby);
  ASSERT_LT(level, static_cast<int>(settings->levels.size()));
  out.renderDistance = settings->levels[level].renderDistance;
  settings->SelectGQLevel(level);
  lobby->PlayTrainBuild();
  run.seconds(1.5f);
  ASSERT_EQ(run.engine.activeSceneIndex(), 1);
  const float distance = static_cast<float>(out.renderDistance);
  for (auto* c : run.engine.findObjectsOfType<vcam::VirtualCameraBase>(true))
    EXPECT_EQ(c->lens.farClipPlane, distance) << c->sceneObject().name();
  EXPECT_EQ(render::RenderSettings::current().fogEndDistance, distance);
  // The camera that draws the screen takes the live virtual camera's far clip.
  int screenCameras = 0;
  for (auto* c : render::Camera::allCameras())
    if (c->isActiveAndEnabled() && !c->targetTexture) {
      ++screenCameras;
      EXPECT_EQ(c->farClipPlane, distance) << c->sceneObject().name();
    }
  EXPECT_GE(screenCameras, 1);
  const int frames = 6;
  for (int i = 0; i < frames; ++i) {
    run.seconds(1.0f / 60);
    out.draws += run.display->renderer().stats().draws;
  }
  out.draws /= frames;
}

TEST(WindowChecks, TheLowestLevelDrawsLessThanTheHighest) {
  LevelRun lowest, highest;
  freeBuildAt(0, lowest);
  freeBuildAt(3, highest);
  EXPECT_LT(lowest.renderDistance, highest.renderDistance);
  EXPECT_GT(lowest.draws, 0);
  EXPECT_LT(lowest.draws, highest.draws) << "render distances " << lowest.renderDistance << " and " << highest.renderDistance;
  std::printf("draws per frame: %.0f at %d m, %.0f at %d m\n", lowest.draws, lowest.renderDistance, highest.draws,
              highest.renderDistance);
}

}  // namespace
