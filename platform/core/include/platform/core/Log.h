#pragma once
// The engine's debug log: messages, warnings and errors to stderr, with a capture tests can read.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::log {

enum class Level { Message, Warning, Error };

struct Entry {
  Level level;
  std::string text;
};

void message(std::string_view text);
void warning(std::string_view text);
void error(std::string_view text);
void write(Level level, std::string_view text);

// When false, entries are captured (if a capture is open) but not printed.
void setEcho(bool echo);

// Records every entry while alive; nested captures each see everything.
class Capture {
 public:
  Capture();
  ~Capture();
  Capture(const Capture&) = delete;
  Capture& operator=(const Capture&) = delete;

  const std::vector<Entry>& entries() const { return entries_; }
  bool contains(std::string_view text) const;
  bool contains(Level level, std::string_view text) const;
  int count(Level level) const;
  void clear() { entries_.clear(); }

 private:
  friend void write(Level, std::string_view);
  std::vector<Entry> entries_;
};

}  // namespace platform::log
