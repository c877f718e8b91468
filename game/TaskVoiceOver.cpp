#include "game/TaskVoiceOver.h"

#include "game/TaskManager.h"

using namespace platform;

void voiceOverTexts::describe(TypeBuilder<voiceOverTexts>& t) {
  t.field("time", &voiceOverTexts::time).field("text", &voiceOverTexts::text);
}

void TaskVoiceOver::PlayVoiceOver() {
  currentSTT = 0;
  timePassed = 0.0f;
  startedAt_ = Time::time();
  if (subtitles.empty()) log::warning(sceneObject().path() + ": TaskVoiceOver has no subtitles; only its sound plays");
  else startRoutine(SetSubtitle());
  if (audio::AudioSource* source = voiceOver.get()) {
    source->stop();
    source->play();
  }
}

// One chain over the shared counters: a second PlayVoiceOver starts a second chain over them.
Routine TaskVoiceOver::SetSubtitle() {
  while (currentSTT >= 0 && currentSTT < static_cast<int>(subtitles.size())) {
    // Waits are counted from the start, not from the line before, so frame steps never add up;
    // times out of order give no wait at all, and a first line at 0 s shows at once.
    const float wait = subtitles[currentSTT].time - (Time::time() - startedAt_);
    if (wait > 0.0f) co_await waitSeconds(wait);
    if (currentSTT < 0 || currentSTT >= static_cast<int>(subtitles.size())) co_return;
    const voiceOverTexts line = subtitles[currentSTT];
    if (TaskManager* m = TaskManager::Instance.get()) m->SetSubTitle(line.text);
    timePassed = line.time;
    ++currentSTT;
  }
}

void TaskVoiceOver::describe(TypeBuilder<TaskVoiceOver>& t) {
  t.field("voiceOver", &TaskVoiceOver::voiceOver)
      .field("currentSTT", &TaskVoiceOver::currentSTT)
      .field("timePassed", &TaskVoiceOver::timePassed)
      .field("subtitles", &TaskVoiceOver::subtitles);
  t.op("PlayVoiceOver", &TaskVoiceOver::PlayVoiceOver);
}

PLATFORM_REGISTER(TaskVoiceOver);
