/*
 * Builds materials from JSON files, starting from a fresh Material and overwriting the fields the
 * file names. loadMaterial gives up with an error on an unknown key or a wrong type, while a
 * missing texture only logs a warning. The default material is one shared object for surfaces that
 * have none.
 */
#include "platform/render/Material.h"

#include <nlohmann/json.hpp>

#include "platform/core/Content.h"
#include "platform/core/Log.h"

namespace platform::render {

std::shared_ptr<Material> Material::defaultMaterial() {
  // Each caller gets the same object, so a change made through it shows wherever the default is
  // used.
  static auto m = [] {
    auto d = std::make_shared<Material>();
    d->name = "Default";
    d->color = Vec4(0.8f, 0.8f, 0.8f, 1.0f);
    return d;
  }();
  return m;
}

namespace {
bool readVec(const nlohmann::json& j, float* out, int n) {
  // Four-component fields may leave out the last value: [1, 0, 0] for a colour sets three floats
  // and keeps the alpha already there. Values go straight to out, so a failure can leave it half
  // written; loadMaterial then drops the whole material.
  if (!j.is_array() || static_cast<int>(j.size()) < n - (n == 4 ? 1 : 0) || static_cast<int>(j.size()) > n)
    return false;
  for (size_t i = 0; i < j.size(); ++i) {
    std::string error;
    if (!platform::detail::readFloat(j[i], out[i], error)) return false;
  }
  return true;
}

// A texture that cannot be read leaves the slot empty: the surface draws its plain colour.
std::shared_ptr<Texture> textureField(const std::string& material, const std::string& path) {
  std::string error;
  auto t = AssetDatabase::get().load<Texture>(path, error);
  if (!t || t->pixels.empty()) {
    log::warning("material " + material + ": texture " + path + " is missing; drawing its colour");
    return nullptr;
  }
  return t;
}
}  // namespace

std::shared_ptr<Material> loadMaterial(const std::string& path, std::string& error) {
  nlohmann::json j;
  if (!readJsonFile(AssetDatabase::get().resolve(path), j, error)) return nullptr;
  if (!j.is_object()) {
    error = path + ": a material is a JSON object";
    return nullptr;
  }
  auto m = std::make_shared<Material>();
  m->path = path;
  // Without a slash npos + 1 wraps to 0 and the whole path is kept; "a/wood.old.json" becomes
  // "wood.old".
  m->name = path.substr(path.find_last_of('/') + 1);
  if (auto dot = m->name.rfind('.'); dot != std::string::npos) m->name.resize(dot);
  for (auto& [key, v] : j.items()) {
    bool ok = true;
    if (key == "color") ok = readVec(v, &m->color.x, 4);
    else if (key == "emission") ok = readVec(v, &m->emission.x, 3);
    else if (key == "tiling") ok = readVec(v, &m->tiling.x, 2);
    else if (key == "metallic" || key == "smoothness") {
      // This local hides the caller's error, which gets the general wrong-type message below
      // instead.
      std::string error;
      ok = platform::detail::readFloat(v, key == "metallic" ? m->metallic : m->smoothness, error);
    } else if (key == "transparent" || key == "doubleSided" || key == "unlit") {
      ok = v.is_boolean();
      if (ok) (key == "transparent" ? m->transparent : key == "doubleSided" ? m->doubleSided : m->unlit) = v.get<bool>();
    } else if (key == "texture" || key == "normalMap") {
      // Null is accepted and leaves the slot as it was.
      ok = v.is_string() || v.is_null();
      if (ok && v.is_string()) (key == "texture" ? m->texture : m->normalMap) = textureField(m->name, v.get<std::string>());
    } else {
      error = path + ": unknown material field \"" + key + "\"";
      return nullptr;
    }
    if (!ok) {
      error = path + ": field \"" + key + "\" has the wrong type";
      return nullptr;
    }
  }
  return m;
}

}  // namespace platform::render
