/*
 * Keeps preferences in memory as typed values and stores them as one JSON file. Call open first:
 * it sets the path that save needs and replaces everything in memory. Setters only change the map
 * and mark it dirty; nothing reaches the disk until save or saveIfDirty runs.
 */
#include "platform/core/Prefs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <variant>

#include "platform/core/Content.h"
#include "platform/core/Log.h"

namespace platform {
namespace {

using Value = std::variant<int, float, std::string>;

struct Store {
  std::string path;
  std::map<std::string, Value> values;
  bool dirty = false;
  bool warnedSave = false;
};
// Held outside Store, so the reset in open does not drop the listener.
void (*g_savedListener)() = nullptr;
Store& store() {
  static Store s;
  return s;
}

}  // namespace

std::string Prefs::defaultPath() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  std::string base;
  // A variable that is set but empty is treated like an unset one.
  if (xdg && *xdg) base = xdg;
  else if (const char* home = std::getenv("HOME"); home && *home) base = std::string(home) + "/.config";
  else base = ".";
  return base + "/train-game/prefs.json";
}

const std::string& Prefs::path() { return store().path; }

void Prefs::open(const std::string& file) {
  Store& s = store();
  // Unsaved changes are discarded here, and the dirty and warning flags start afresh.
  s = Store{};
  s.path = file;
  // Writes cut short by a kill leave their temporary files; without this they pile up.
  if (int n = removeStaleWriteTemporaries(file)) log::message("removed " + std::to_string(n) + " unfinished preference write(s) beside " + file);
  std::ifstream in(file, std::ios::binary);
  if (!in) return;  // no file yet: defaults
  std::stringstream ss;
  ss << in.rdbuf();
  // Passing false turns parse exceptions off; malformed text then gives a discarded value, which
  // fails the object test.
  nlohmann::json j = nlohmann::json::parse(ss.str(), nullptr, false);
  bool ok = j.is_object();
  if (ok) {
    for (auto& [k, v] : j.items()) {
      // The number's spelling decides its type: 1 loads as an int and 1.0 as a float.
      if (v.is_number_integer()) s.values[k] = v.get<int>();
      else if (v.is_number_float()) s.values[k] = v.get<float>();
      else if (v.is_string()) s.values[k] = v.get<std::string>();
      else ok = false;
    }
  }
  if (!ok) {
    // One entry of an unsupported type rejects the whole file, including the values already read.
    // The file is moved aside so the next save does not replace it.
    s.values.clear();
    in.close();
    std::string aside = file + ".corrupt";
    std::error_code ec;
    std::filesystem::rename(file, aside, ec);
    log::warning("the preference file " + file + " is corrupt; it was kept as " + aside +
                 " and the game starts with default settings");
  }
}

int Prefs::getInt(const std::string& key, int def) {
  auto it = store().values.find(key);
  if (it == store().values.end()) return def;
  // Types are not converted: asking for an int where a float or string is stored returns the
  // default. The other getters work alike.
  if (auto* i = std::get_if<int>(&it->second)) return *i;
  return def;
}
float Prefs::getFloat(const std::string& key, float def) {
  auto it = store().values.find(key);
  if (it == store().values.end()) return def;
  if (auto* f = std::get_if<float>(&it->second)) return *f;
  return def;
}
std::string Prefs::getString(const std::string& key, const std::string& def) {
  auto it = store().values.find(key);
  if (it == store().values.end()) return def;
  if (auto* s = std::get_if<std::string>(&it->second)) return *s;
  return def;
}

namespace {
void set(const std::string& key, Value v) {
  auto& vals = store().values;
  auto it = vals.find(key);
  // Storing an equal value does not mark the store dirty. Variants of different types never
  // compare equal, so float 1.0 over int 1 is a change.
  if (it != vals.end() && it->second == v) return;
  vals[key] = std::move(v);
  store().dirty = true;
}
}  // namespace

void Prefs::setInt(const std::string& key, int v) { set(key, v); }
void Prefs::setFloat(const std::string& key, float v) { set(key, v); }
void Prefs::setString(const std::string& key, const std::string& v) { set(key, v); }
bool Prefs::hasKey(const std::string& key) { return store().values.count(key) > 0; }
void Prefs::deleteKey(const std::string& key) {
  if (store().values.erase(key)) store().dirty = true;
}
void Prefs::deleteAll() {
  // The test must come before clear, or the store would always look empty and the deletion would
  // not be saved.
  if (!store().values.empty()) store().dirty = true;
  store().values.clear();
}
bool Prefs::dirty() { return store().dirty; }

bool Prefs::save() {
  Store& s = store();
  if (s.path.empty()) return false;
  nlohmann::json j = nlohmann::json::object();
  for (auto& kv : s.values) std::visit([&](auto& x) { j[kv.first] = x; }, kv.second);
  std::string error;
  std::error_code ec;
  // The error code is not examined here; if the directory is missing, the write below reports the
  // failure.
  std::filesystem::create_directories(std::filesystem::path(s.path).parent_path(), ec);
  if (!writeFileAtomically(s.path, j.dump(2) + "\n", error)) {
    // Repeated failures warn once per open, so regular saving does not flood the log.
    if (!s.warnedSave) log::warning("could not save the preferences: " + error);
    s.warnedSave = true;
    return false;
  }
  // Cleared only after a successful write, so saveIfDirty tries again after a failure.
  s.dirty = false;
  if (g_savedListener) g_savedListener();
  return true;
}

void Prefs::setSavedListener(void (*listener)()) { g_savedListener = listener; }

void Prefs::saveIfDirty() {
  if (store().dirty) save();
}

}  // namespace platform
