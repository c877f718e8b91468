// Lets content fields name animation clips and animator controllers by their JSON files.
#include "platform/core/Asset.h"
#include "platform/core/Content.h"
#include "platform/fx/AnimatorController.h"

namespace platform::fx {
namespace {

// A null result means failure, with the reason left in `error`. A parse error gets the path put in
// front here; a read error is passed on as readJsonFile wrote it.
std::shared_ptr<AnimationClip> loadClip(const std::string& path, std::string& error) {
  json j;
  if (!readJsonFile(AssetDatabase::get().resolve(path), j, error)) return nullptr;
  auto clip = std::make_shared<AnimationClip>();
  clip->path = path;
  if (!parseAnimationClip(j, *clip, error)) {
    error = path + ": " + error;
    return nullptr;
  }
  return clip;
}

std::shared_ptr<AnimatorController> loadController(const std::string& path, std::string& error) {
  json j;
  if (!readJsonFile(AssetDatabase::get().resolve(path), j, error)) return nullptr;
  auto c = std::make_shared<AnimatorController>();
  c->path = path;
  // The parser gets this callback to fetch clips by path through the asset database, which has the
  // clip loader registered below.
  auto clips = [](const std::string& p, std::string& e) { return AssetDatabase::get().load<AnimationClip>(p, e); };
  if (!parseAnimatorController(j, *c, error, clips)) {
    error = path + ": " + error;
    return nullptr;
  }
  return c;
}

// Initialising this constant is what registers both loaders; its value is not read.
const bool registered = [] {
  AssetDatabase::get().registerLoader<AnimationClip>(loadClip);
  AssetDatabase::get().registerLoader<AnimatorController>(loadController);
  return true;
}();

}  // namespace
}  // namespace platform::fx
