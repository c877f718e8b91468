#pragma once
// The persistent key-value preference store: integers, floats and strings in one JSON file.
#include <string>

namespace platform {

class Prefs {
 public:
  // Opens the store at `file` (created on first save). An unreadable or corrupt file is
  // reported once, kept aside as FILE.corrupt, and the store starts empty.
  static void open(const std::string& file);
  // $XDG_CONFIG_HOME/train-game/prefs.json, or ~/.config/train-game/prefs.json.
  static std::string defaultPath();
  static const std::string& path();

  static int getInt(const std::string& key, int defaultValue = 0);
  static float getFloat(const std::string& key, float defaultValue = 0.0f);
  static std::string getString(const std::string& key, const std::string& defaultValue = "");
  static void setInt(const std::string& key, int value);
  static void setFloat(const std::string& key, float value);
  static void setString(const std::string& key, const std::string& value);
  static bool hasKey(const std::string& key);
  static void deleteKey(const std::string& key);
  static void deleteAll();

  static bool dirty();
  // Writes atomically (temporary file, fsync, rename, fsync of the folder); false on failure.
  static bool save();
  // The engine saves at the end of a frame in which something changed.
  static void saveIfDirty();
  // Called after every save that landed (the browser build copies the file to its storage).
  static void setSavedListener(void (*listener)());
};

}  // namespace platform
