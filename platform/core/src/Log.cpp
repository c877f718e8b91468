/*
 * Sends log messages to stderr and to every registered Capture. A Capture registers its own
 * address when constructed and removes it when destroyed, so it records what is logged in between.
 */
#include "platform/core/Log.h"

#include <algorithm>
#include <cstdio>

namespace platform::log {
namespace {
std::vector<Capture*>& captures() {
  // Built on first use, so logging also works while other static objects are being initialised.
  static std::vector<Capture*> list;
  return list;
}
bool g_echo = true;
}  // namespace

void setEcho(bool echo) { g_echo = echo; }

void write(Level level, std::string_view text) {
  // Captures are filled before the echo test, so they still record when stderr output is off.
  for (Capture* c : captures()) c->entries_.push_back({level, std::string(text)});
  if (!g_echo) return;
  const char* prefix = level == Level::Error ? "error: " : level == Level::Warning ? "warning: " : "";
  // A string_view need not end in a null character, so the length is passed explicitly.
  std::fprintf(stderr, "%s%.*s\n", prefix, static_cast<int>(text.size()), text.data());
}

void message(std::string_view text) { write(Level::Message, text); }
void warning(std::string_view text) { write(Level::Warning, text); }
void error(std::string_view text) { write(Level::Error, text); }

Capture::Capture() { captures().push_back(this); }
Capture::~Capture() {
  auto& list = captures();
  // Removal goes by address, so captures may end in any order.
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

bool Capture::contains(std::string_view text) const {
  return std::any_of(entries_.begin(), entries_.end(),
                     [&](const Entry& e) { return e.text.find(text) != std::string::npos; });
}
bool Capture::contains(Level level, std::string_view text) const {
  return std::any_of(entries_.begin(), entries_.end(), [&](const Entry& e) {
    return e.level == level && e.text.find(text) != std::string::npos;
  });
}
int Capture::count(Level level) const {
  return static_cast<int>(std::count_if(entries_.begin(), entries_.end(),
                                        [&](const Entry& e) { return e.level == level; }));
}

}  // namespace platform::log
