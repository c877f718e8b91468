#pragma once
// Reading and editing stock templates: ordered JSON, so the files keep the order they are written
// in and read top-down like the scene tree; a missing part throws a Fault that names it (the
// caller adds the file).
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

namespace stock {

using Json = nlohmann::ordered_json;

struct Fault : std::runtime_error {
  using std::runtime_error::runtime_error;
};

inline Json* findComponent(Json& obj, const std::string& type) {
  if (!obj.contains("components")) return nullptr;
  for (auto& c : obj["components"])
    if (c.value("type", "") == type) return &c;
  return nullptr;
}
inline Json& component(Json& obj, const std::string& type) {
  if (Json* c = findComponent(obj, type)) return *c;
  throw Fault("object \"" + obj.value("name", "") + "\" has no " + type);
}
inline Json* findChild(Json& obj, const std::string& name) {
  if (!obj.contains("children")) return nullptr;
  for (auto& c : obj["children"])
    if (c.value("name", "") == name) return &c;
  return nullptr;
}
inline Json& child(Json& obj, const std::string& name) {
  if (Json* c = findChild(obj, name)) return *c;
  throw Fault("object \"" + obj.value("name", "") + "\" has no child \"" + name + "\"");
}

}  // namespace stock
