// Loaders for the renderer's content: materials, PNG textures and render targets (meshes load
// in platform/geometry).
#include <nlohmann/json.hpp>

#include "platform/core/Asset.h"
#include "platform/core/Content.h"
#include "platform/core/Log.h"
#include "platform/render/Image.h"
#include "platform/render/Material.h"
#include "platform/render/RenderTarget.h"

namespace platform::render {

std::shared_ptr<RenderTarget> loadRenderTarget(const std::string& path, std::string& error) {
  nlohmann::json j;
  if (!readJsonFile(AssetDatabase::get().resolve(path), j, error)) return nullptr;
  auto t = std::make_shared<RenderTarget>(256, 256);
  t->path = path;
  for (const char* key : {"width", "height"}) {
    if (!j.contains(key)) continue;
    if (!j[key].is_number_integer() || j[key].get<int>() <= 0 || j[key].get<int>() > 8192) {
      error = path + ": \"" + key + "\" must be a whole number of pixels from 1 to 8192";
      return nullptr;
    }
    (std::string(key) == "width" ? t->width : t->height) = j[key].get<int>();
  }
  return t;
}

void installRenderAssetLoaders() {
  auto& db = AssetDatabase::get();
  db.registerLoader<Material>(
      [](const std::string& path, std::string& error) { return loadMaterial(path, error); });
  // A missing or broken image is not fatal: it loads as an empty texture, which draws as the
  // plain colour of whatever uses it.
  db.registerLoader<Texture>([](const std::string& path, std::string& error) -> std::shared_ptr<Texture> {
    // A texture field naming a render target's file gets that very target, so an image
    // widget shows what the camera draws into it.
    if (path.size() > 5 && path.compare(path.size() - 5, 5, ".json") == 0)
      return AssetDatabase::get().load<RenderTarget>(path, error);
    std::string why;
    auto t = readPng(AssetDatabase::get().resolve(path), why);
    if (!t) {
      log::warning("texture " + path + " cannot be loaded: " + why);
      t = std::make_shared<Texture>();
    }
    t->path = path;
    return t;
  });
  db.registerLoader<RenderTarget>(
      [](const std::string& path, std::string& error) { return loadRenderTarget(path, error); });
}

namespace {
// The loaders are in place before any content is read.
const bool g_loadersInstalled = (installRenderAssetLoaders(), true);
}  // namespace

}  // namespace platform::render
