#include "game/TaskVoiceOver.h"

using namespace platform;

void voiceOverTexts::describe(TypeBuilder<voiceOverTexts>& t) {
  t.field("time", &voiceOverTexts::time).field("text", &voiceOverTexts::text);
}

void TaskVoiceOver::describe(TypeBuilder<TaskVoiceOver>& t) {
  t.field("voiceOver", &TaskVoiceOver::voiceOver)
      .field("currentSTT", &TaskVoiceOver::currentSTT)
      .field("timePassed", &TaskVoiceOver::timePassed)
      .field("subtitles", &TaskVoiceOver::subtitles);
}

PLATFORM_REGISTER(TaskVoiceOver);
