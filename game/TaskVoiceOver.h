#pragma once
// A mission voice-over: plays its recorded voice and shows its subtitles at fixed times on the
// mission manager's subtitle line.
#include <string>
#include <vector>

#include "platform/audio/AudioSource.h"
#include "platform/core/Core.h"

// One subtitle: shown `time` seconds after the voice-over starts.
struct voiceOverTexts {
  float time = 0.0f;
  std::string text;

  static void describe(platform::TypeBuilder<voiceOverTexts>& t);
};

class TaskVoiceOver : public platform::Component {
 public:
  platform::Ref<platform::audio::AudioSource> voiceOver;
  int currentSTT = 0;       // next subtitle to show
  float timePassed = 0.0f;  // time of the subtitle shown last
  std::vector<voiceOverTexts> subtitles;

  void PlayVoiceOver();
  platform::Routine SetSubtitle();

  static void describe(platform::TypeBuilder<TaskVoiceOver>& t);

 private:
  float startedAt_ = 0.0f;  // game time of the last PlayVoiceOver
};
