#pragma once
// Photographs of the game view: hides the controls, grabs the drawn screen, flashes a preview with
// a shutter sound, brings the controls back, and saves the last photo to the gallery on request.
#include <ctime>
#include <memory>
#include <string>

#include "platform/audio/AudioSource.h"
#include "platform/core/Core.h"
#include "platform/fx/Animator.h"
#include "platform/render/Texture.h"
#include "platform/ui/Image.h"

class PhotoCapture : public platform::Component {
 public:
  platform::Ref<platform::SceneObject> canvas;        // the controls, hidden while shooting
  platform::Ref<platform::SceneObject> effectCanvas;  // preview and flash
  platform::Ref<platform::fx::Animator> uiEffect;     // has a state "Screenshots"
  platform::Ref<platform::audio::AudioSource> sfx;
  platform::Ref<platform::ui::RawImage> preview;
  std::shared_ptr<platform::render::Texture> screenshot;

  void TakeScreenshot();
  void SaveScreenshot();
  // Hides the preview (its close button).
  void ClosePreview();
  platform::Routine TakeScreenshotProccess();
  platform::Routine EnableCanvas(bool _playAnimation);
  platform::Routine TakeScreenshotAndSave(std::string _fn, std::shared_ptr<platform::render::Texture> ss);

  // True from TakeScreenshot until the controls are back.
  bool busy() const { return busy_; }

  // "GameScreenshots\Pellinor_" + the local date and time in `dateTimeFormat` (strftime; the
  // locale's own when empty) with ":" and "/" as "_", + ".PNG".
  static std::string fileNameFor(const std::tm& local, const std::string& dateTimeFormat = "");

  static void describe(platform::TypeBuilder<PhotoCapture>& t);

 private:
  bool busy_ = false;
};
