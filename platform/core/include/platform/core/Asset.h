#pragma once
// Content assets (meshes, sounds, curves, data, templates) loaded once by path and shared.
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>

#include "platform/core/Object.h"

namespace platform {

class SceneObject;

class Asset {
 public:
  virtual ~Asset() = default;
  // Path relative to the content folder; empty for assets made at run time.
  std::string path;
};

// A stored object tree that copies are made from. It never runs.
class TemplateAsset final : public Asset {
 public:
  TemplateAsset();
  ~TemplateAsset() override;
  std::unique_ptr<SceneObject> root;
};

// A content field that names something to copy: a stored template file or a live scene object.
class Template {
 public:
  Template() = default;
  Template(std::shared_ptr<TemplateAsset> a) : asset_(std::move(a)) {}
  Template(SceneObject* live);
  // The object tree to copy, or null when the field is empty or its object is gone.
  SceneObject* get() const;
  explicit operator bool() const { return get() != nullptr; }
  const std::shared_ptr<TemplateAsset>& asset() const { return asset_; }
  SceneObject* liveObject() const;

 private:
  std::shared_ptr<TemplateAsset> asset_;
  Ref<SceneObject> live_;
};

class AssetDatabase {
 public:
  using Loader = std::function<std::shared_ptr<Asset>(const std::string& path, std::string& error)>;

  static AssetDatabase& get();

  // Content folder; relative asset paths resolve against it.
  void setContentDir(std::string dir) { contentDir_ = std::move(dir); }
  const std::string& contentDir() const { return contentDir_; }
  std::string resolve(const std::string& path) const;

  template <class T>
  void registerLoader(std::function<std::shared_ptr<T>(const std::string& path, std::string& error)> fn) {
    loaders_[std::type_index(typeid(T))] = [fn](const std::string& p, std::string& e) {
      return std::static_pointer_cast<Asset>(fn(p, e));
    };
  }
  bool hasLoader(const std::type_info& t) const { return loaders_.count(std::type_index(t)) > 0; }

  // Loads (or returns the cached) asset of type T; null with `error` set when it fails.
  template <class T>
  std::shared_ptr<T> load(const std::string& path, std::string& error) {
    return std::dynamic_pointer_cast<T>(loadAs(std::type_index(typeid(T)), path, error));
  }
  std::shared_ptr<Asset> loadAs(std::type_index type, const std::string& path, std::string& error);
  // Registers an asset made in code under a path, so fields can name it.
  void add(std::type_index type, const std::string& path, std::shared_ptr<Asset> asset);
  void clearCache();

 private:
  std::string contentDir_ = "content";
  std::unordered_map<std::type_index, Loader> loaders_;
  std::unordered_map<std::string, std::shared_ptr<Asset>> cache_;  // type name + path
};

}  // namespace platform
