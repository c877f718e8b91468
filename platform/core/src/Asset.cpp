/*
 * Turns an asset type and a content path into a shared asset, loading it on first use and
 * answering from a cache afterwards. A loader registered for the type comes first; without one, a
 * registered type that can create an asset is read as a data asset. Template stands for either a
 * loaded asset or a live object and hands out the scene object behind it.
 */
#include "platform/core/Asset.h"

#include <cstdlib>
#include <filesystem>

#include "platform/core/Content.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/SceneObject.h"

namespace platform {

// Defined here, where SceneObject is a complete type, because destroying the owned root needs its
// destructor.
TemplateAsset::TemplateAsset() = default;
TemplateAsset::~TemplateAsset() = default;

Template::Template(SceneObject* live) : live_(live) {}
SceneObject* Template::liveObject() const { return live_.get(); }

SceneObject* Template::get() const {
  if (asset_) return asset_->root.get();
  return live_.get();
}

AssetDatabase& AssetDatabase::get() {
  static AssetDatabase db;
  return db;
}

std::string AssetDatabase::resolve(const std::string& path) const {
  if (!path.empty() && path[0] == '/') return path;
  return contentDir_ + "/" + path;
}

std::shared_ptr<Asset> AssetDatabase::loadAs(std::type_index type, const std::string& path, std::string& error) {
  // The type is part of the key, so one path loaded as two types gives two entries.
  std::string key = std::string(type.name()) + "|" + path;
  if (auto it = cache_.find(key); it != cache_.end()) return it->second;
  // Reject paths that climb out of the content folder: content names assets, not the disk.
  std::filesystem::path p(path);
  for (auto& part : p)
    if (part == "..") {
      error = "the asset path '" + path + "' leaves the content folder";
      return nullptr;
    }
  auto lit = loaders_.find(type);
  if (lit == loaders_.end()) {
    if (const TypeInfo* ti = TypeRegistry::get().find(type); ti && ti->createAsset) {
      auto asset = loadDataAsset(*ti, path, error);
      if (!asset) return nullptr;
      asset->path = path;
      cache_[key] = asset;
      return asset;
    }
    error = "no loader for assets of this kind ('" + path + "')";
    return nullptr;
  }
  auto asset = lit->second(path, error);
  if (!asset) {
    if (error.empty()) error = "could not load '" + path + "'";
    return nullptr;
  }
  asset->path = path;
  // Stored after success alone, so a failed load is tried again on the next request.
  cache_[key] = asset;
  return asset;
}

void AssetDatabase::add(std::type_index type, const std::string& path, std::shared_ptr<Asset> asset) {
  asset->path = path;
  cache_[std::string(type.name()) + "|" + path] = std::move(asset);
}

void AssetDatabase::clearCache() { cache_.clear(); }

}  // namespace platform
