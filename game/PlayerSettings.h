#pragma once
// The settings panel's sound volume and, on the desktop, its full-screen switch: stored under
// "SoundVolume" (0 … 1) and "FullScreen" (0 or 1) and applied whenever a scene with it starts.
#include "platform/core/Core.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Toggle.h"

class PlayerSettings : public platform::Component {
 public:
  platform::Ref<platform::ui::Slider> volumeSlider;
  platform::Ref<platform::ui::Toggle> fullScreenToggle;

  void onStart() override;
  void SetVolume(float volume);
  void SetFullScreen(bool on);

  static void describe(platform::TypeBuilder<PlayerSettings>& t);
};
