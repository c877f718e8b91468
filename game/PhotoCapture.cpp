#include "game/PhotoCapture.h"

#include <langinfo.h>

#include <clocale>

#include "platform/gallery/Gallery.h"
#include "platform/render/Renderer.h"
#include "platform/render/Screen.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

namespace {

// The screen as it was just drawn; a cleared image where nothing renders (headless).
std::shared_ptr<platform::render::Texture> captureScreen() {
  if (auto* r = platform::render::RenderSystem::current()) return r->capture();
  return std::make_shared<platform::render::Texture>(platform::render::Screen::width(),
                                                     platform::render::Screen::height());
}

void setShown(platform::SceneObject* o, bool on) {
  if (o) o->setActive(on);
}

}  // namespace

void PhotoCapture::TakeScreenshot() {
  // A photo under way would have its reveal bring the controls into this one: one at a time.
  if (busy_) return;
  busy_ = true;
  setShown(canvas.get(), false);
  startRoutine(TakeScreenshotProccess());
}

platform::Routine PhotoCapture::TakeScreenshotProccess() {
  co_await platform::waitRealSeconds(0.5f);
  // The frame drawn after the controls went: captured once it is on the screen.
  co_await platform::waitEndOfFrame();
  screenshot = captureScreen();  // the photo it replaces is released with it
  co_await EnableCanvas(true);
}

platform::Routine PhotoCapture::EnableCanvas(bool _playAnimation) {
  if (_playAnimation) {
    co_await platform::waitRealSeconds(0.05f);
    if (sfx) sfx->play();
    if (preview) {
      preview->setTexture(screenshot);
      // The screen's size in pixels, as canvas units of the preview's canvas.
      auto* canvas = preview->sceneObject().getComponentInParent<platform::ui::Canvas>();
      const float scale = canvas && canvas->scaleFactor() > 0 ? canvas->scaleFactor() : 1.0f;
      if (auto* r = preview->sceneObject().getComponent<platform::ui::RectTransform>())
        r->setSizeDelta({static_cast<float>(platform::render::Screen::width()) / scale,
                         static_cast<float>(platform::render::Screen::height()) / scale});
    }
    setShown(effectCanvas.get(), true);
    if (uiEffect) {
      uiEffect->reset();
      uiEffect->play("Screenshots");
    }
  }
  co_await platform::waitRealSeconds(1.0f);
  setShown(canvas.get(), true);
  busy_ = false;
}

std::string PhotoCapture::fileNameFor(const std::tm& local, const std::string& dateTimeFormat) {
  std::string fmt = dateTimeFormat;
  if (fmt.empty()) {
    std::setlocale(LC_TIME, "");
    fmt = nl_langinfo(D_T_FMT);
    if (fmt.empty()) fmt = "%x %X";
  }
  char buf[128];
  size_t n = std::strftime(buf, sizeof buf, fmt.c_str(), &local);
  std::string when(buf, n);
  for (char& c : when)
    if (c == ':' || c == '/') c = '_';
  return "GameScreenshots\\Pellinor_" + when + ".PNG";
}

void PhotoCapture::SaveScreenshot() {
  if (!screenshot) {
    platform::log::warning("PhotoCapture: there is no photo to save");
    return;
  }
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  startRoutine(TakeScreenshotAndSave(fileNameFor(local), screenshot));
}

platform::Routine PhotoCapture::TakeScreenshotAndSave(std::string _fn, std::shared_ptr<platform::render::Texture> ss) {
  co_await platform::waitEndOfFrame();
  if (!ss) co_return;
  auto p = platform::gallery::SaveImageToGallery(*ss, "GalleryTest", _fn, [](bool ok, const std::string& path) {
    platform::log::message(std::string("Media save result: ") + (ok ? "True" : "False") + " " + path);
  });
  platform::log::message(std::string("Permission result: ") + platform::gallery::permissionName(p));
  // The gallery holds its own copy; ours goes, and the preview with it.
  if (screenshot == ss) screenshot.reset();
  if (preview) preview->setTexture(std::shared_ptr<platform::render::Texture>());
}

void PhotoCapture::ClosePreview() { setShown(effectCanvas.get(), false); }

void PhotoCapture::describe(platform::TypeBuilder<PhotoCapture>& t) {
  t.field("canvas", &PhotoCapture::canvas)
      .field("effectCanvas", &PhotoCapture::effectCanvas)
      .field("uiEffect", &PhotoCapture::uiEffect)
      .field("sfx", &PhotoCapture::sfx)
      .field("preview", &PhotoCapture::preview);
  t.op("TakeScreenshot", &PhotoCapture::TakeScreenshot)
      .op("SaveScreenshot", &PhotoCapture::SaveScreenshot)
      .op("ClosePreview", &PhotoCapture::ClosePreview);
}

PLATFORM_REGISTER(PhotoCapture);
