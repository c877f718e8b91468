#pragma once
// A label that types its text one character at a time, then shows its button (the failure
// panel's message).
#include <string>

#include "platform/core/Core.h"
#include "platform/ui/Text.h"

class DescriptionUIText : public platform::Component {
 public:
  platform::Ref<platform::ui::Text> text;
  float delay = 0.1f;  // between two characters
  platform::Ref<platform::SceneObject> button;  // shown once the whole text is written
  std::string fullText;
  std::string progressionText;  // always a prefix of fullText
  bool active = false;          // write fullText when the scene starts

  void onStart() override;
  void SetText(const std::string& _text);
  void Activate();
  platform::Routine WriteText();

  static void describe(platform::TypeBuilder<DescriptionUIText>& t);
};

namespace game {
// The length of `s`'s prefix that holds one more whole character than its first `at` bytes, so a
// typed-out prefix never ends inside a UTF-8 sequence.
std::size_t nextCharacterEnd(const std::string& s, std::size_t at);
}  // namespace game
