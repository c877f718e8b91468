/*
 * Registers an enabled listener with the current audio system and withdraws it on disable and
 * again on destroy, doing nothing when no system runs.
 */
#include "platform/audio/AudioListener.h"

#include "platform/audio/AudioSystem.h"

namespace platform::audio {

void AudioListener::onEnable() {
  if (AudioSystem* s = AudioSystem::current()) s->addListener(this);
}

void AudioListener::onDisable() {
  if (AudioSystem* s = AudioSystem::current()) s->removeListener(this);
}

void AudioListener::onDestroy() {
  if (AudioSystem* s = AudioSystem::current()) s->removeListener(this);
}

PLATFORM_REGISTER(AudioListener);

}  // namespace platform::audio
