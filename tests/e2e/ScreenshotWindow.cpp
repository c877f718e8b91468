/*
 * Sets up an engine with a hidden display, steps it by fixed time steps and saves the drawn
 * picture as a PNG; the test loads its own scene in between.
 */
#include "ScreenshotWindow.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace e2e {

using namespace platform;

ScreenshotWindow::ScreenshotWindow(const std::string& prefsName, int width, int height)
    : dir(SCREENSHOT_DIR), prefs((dir / prefsName).string()) {
  std::filesystem::create_directories(dir);
  // Must precede the open, or settings left by an interrupted run could carry over.
  std::filesystem::remove(prefs);
  Prefs::open(prefs);
  engine.addSystem(&input);
  engine.addSystem(&ui);
  engine.addSystem(&world);
  render::DisplayOptions options;
  options.width = width;
  options.height = height;
  options.hidden = true;
  options.gles = std::getenv("TRAIN_GLES") && std::string(std::getenv("TRAIN_GLES")) == "1";
  display = render::Display::open(engine, options, error);
}

ScreenshotWindow::~ScreenshotWindow() {
  engine.loadSceneDocument(json{{"objects", json::array()}}, "empty", error);
  // The systems are declared after the engine, so they are destroyed before it and must be
  // unregistered here.
  engine.removeSystem(&world);
  engine.removeSystem(&ui);
  engine.removeSystem(&input);
  std::filesystem::remove(prefs);
}

void ScreenshotWindow::frames(int n, float step) {
  for (int i = 0; i < n; ++i) engine.frame(step);
}

void ScreenshotWindow::shoot(const std::string& name, std::uintmax_t minBytes) {
  const auto file = dir / (name + ".png");
  // Needs a non-null display; a failed write leaves only this method, and the calling test runs
  // on.
  ASSERT_TRUE(display->writeScreenshot(file.string(), error)) << error;
  EXPECT_GT(std::filesystem::file_size(file), minBytes) << file;
}

}  // namespace e2e
