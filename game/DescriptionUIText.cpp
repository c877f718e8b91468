/*
 * Writes a text into a label in growing prefixes from a routine. Setting or activating a text
 * clears the progress, hides the button and starts the routine, which adds one whole character per
 * delay. The length of progressionText is the record of how far it has come.
 */
#include "game/DescriptionUIText.h"

using namespace platform;

namespace game {
std::size_t nextCharacterEnd(const std::string& s, std::size_t at) {
  if (at >= s.size()) return s.size();
  // Steps over the lead byte, then over continuation bytes of the form 10xxxxxx: for the text aéb
  // the ends are 1, 3 and 4.
  ++at;
  while (at < s.size() && (static_cast<unsigned char>(s[at]) & 0xC0) == 0x80) ++at;
  return at;
}
}  // namespace game

void DescriptionUIText::onStart() {
  if (active && !fullText.empty()) SetText(fullText);
}

void DescriptionUIText::SetText(const std::string& _text) {
  fullText = _text;
  progressionText.clear();
  if (button) button->setActive(false);
  startRoutine(WriteText());
}

void DescriptionUIText::Activate() {
  active = true;
  progressionText.clear();
  if (button) button->setActive(false);
  startRoutine(WriteText());
}

Routine DescriptionUIText::WriteText() {
  for (;;) {
    // Tested before writing, so an empty text shows the button without a delay; otherwise it
    // appears one delay after the last character.
    if (progressionText.size() >= fullText.size()) {
      if (button) button->setActive(true);
      co_return;
    }
    progressionText = fullText.substr(0, game::nextCharacterEnd(fullText, progressionText.size()));
    if (text) text->setText(progressionText);
    co_await waitSeconds(delay);
  }
}

void DescriptionUIText::describe(TypeBuilder<DescriptionUIText>& t) {
  t.field("text", &DescriptionUIText::text)
      .field("delay", &DescriptionUIText::delay)
      .field("button", &DescriptionUIText::button)
      .field("fullText", &DescriptionUIText::fullText)
      .field("progressionText", &DescriptionUIText::progressionText)
      .field("active", &DescriptionUIText::active);
  t.op("SetText", &DescriptionUIText::SetText).op("Activate", &DescriptionUIText::Activate);
}

PLATFORM_REGISTER(DescriptionUIText);
