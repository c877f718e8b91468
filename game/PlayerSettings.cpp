/*
 * Brings the stored volume and window mode back when a scene starts, then stores and applies each
 * later change. onStart sends the stored values both to the engine and to the panel's controls,
 * using the setters that do not notify, so showing a value does not count as the player changing
 * it. SetVolume and SetFullScreen are registered by name, and each writes the store before it
 * touches the engine.
 */
#include "game/PlayerSettings.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioSystem.h"
#include "platform/render/Screen.h"

namespace {
// std::clamp would pass a NaN through, so a non-finite value becomes full volume first. A stored
// 1.7 gives 1 and -0.2 gives 0.
float storedVolume() {
  const float v = platform::Prefs::getFloat("SoundVolume", 1.0f);
  return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 1.0f;
}
}  // namespace

void PlayerSettings::onStart() {
  const float v = storedVolume();
  if (auto* a = platform::audio::AudioSystem::current()) a->setMasterVolume(v);
  if (volumeSlider) volumeSlider->setValueWithoutNotify(v);
  const bool full = platform::Prefs::getInt("FullScreen", 0) != 0;
  if (fullScreenToggle) {
    // Only a desktop window can change; elsewhere the switch would do nothing, so it goes.
    if (!platform::render::Screen::canGoFullScreen()) {
      fullScreenToggle->sceneObject().setActive(false);
    } else {
      fullScreenToggle->setIsOnWithoutNotify(full);
    }
  }
  // Only a stored 1 acts here: a stored 0 leaves the window in whatever mode it already has.
  if (full && platform::render::Screen::canGoFullScreen() && !platform::render::Screen::fullScreen())
    platform::render::Screen::setFullScreen(true);
}

void PlayerSettings::SetVolume(float volume) {
  const float v = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 1.0f;
  platform::Prefs::setFloat("SoundVolume", v);
  if (auto* a = platform::audio::AudioSystem::current()) a->setMasterVolume(v);
}

void PlayerSettings::SetFullScreen(bool on) {
  platform::Prefs::setInt("FullScreen", on ? 1 : 0);
  platform::render::Screen::setFullScreen(on);
}

void PlayerSettings::describe(platform::TypeBuilder<PlayerSettings>& t) {
  t.field("volumeSlider", &PlayerSettings::volumeSlider).field("fullScreenToggle", &PlayerSettings::fullScreenToggle);
  t.op("SetVolume", &PlayerSettings::SetVolume).op("SetFullScreen", &PlayerSettings::SetFullScreen);
}

PLATFORM_REGISTER(PlayerSettings);
