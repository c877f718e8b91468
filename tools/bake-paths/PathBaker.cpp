/*
 * Loads a scene in authoring mode, places its path objects again, and returns the encoded meshes
 * and the new scene text in memory; storing them is left to the caller. The meshes are named
 * during the bake, so the scene text must be written after it.
 */
#include "PathBaker.h"

#include <filesystem>
#include <set>

#include "platform/core/Content.h"
#include "platform/core/Log.h"
#include "platform/render/Mesh.h"
#include "world/PathObject.h"

using namespace platform;

namespace pathbaker {

namespace {
// "Town/Fence 1" becomes "Town_Fence_1". The cast is needed because isalnum is undefined for
// negative char values.
std::string sanitize(const std::string& s) {
  std::string out;
  for (char c : s) out += (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_') ? c : '_';
  return out;
}
}  // namespace

std::string meshFolderFor(const std::string& scenePath) {
  return "meshes/paths/" + sanitize(std::filesystem::path(scenePath).stem().string());
}

bool bakePathObjects(Engine& engine, const std::string& meshFolder, MeshFiles& meshes, std::string& error) {
  std::set<std::string> names;
  auto store = [&](const std::shared_ptr<render::Mesh>& mesh, const std::string& stem) {
    std::string name = meshFolder + "/" + stem + ".mesh";
    // Different object paths can sanitize to the same stem, as "A/B" and "A_B" do; the second then
    // gets "_2", the next "_3".
    for (int i = 2; names.count(name); ++i) name = meshFolder + "/" + stem + "_" + std::to_string(i) + ".mesh";
    names.insert(name);
    mesh->path = name;
    meshes[name] = render::encodeMesh(*mesh);
  };
  for (PathObject* po : engine.findObjectsOfType<PathObject>(true)) {
    const std::string where = po->sceneObject().path();
    // Placement reports faults through the log, not a return value. A fresh capture for each
    // object ties an error to the right path.
    log::Capture capture;
    po->UpdateNewMesh();
    for (const log::Entry& e : capture.entries())
      if (e.level == log::Level::Error) {
        error = where + ": " + e.text;
        return false;
      }
    if (!po->generatedMesh()) {
      error = where + ": no mesh was made";
      return false;
    }
    store(po->generatedMesh(), sanitize(where));
    if (po->colliderMesh()) store(po->colliderMesh(), sanitize(where) + "_collider");
  }
  return true;
}

bool bakeSceneFile(const std::string& contentDir, const std::string& scenePath, std::string& sceneText,
                   MeshFiles& meshes, std::string& error) {
  EngineConfig config;
  config.contentDir = contentDir;
  config.playing = false;
  Engine engine(config);
  // The cache outlives this engine, so without clearing it a later scene in the same run could
  // receive assets loaded before an earlier bake was stored.
  AssetDatabase::get().clearCache();
  if (!engine.loadSceneFile(scenePath, error)) {
    error = scenePath + ": " + error;
    return false;
  }
  if (!bakePathObjects(engine, meshFolderFor(scenePath), meshes, error)) {
    error = scenePath + ": " + error;
    return false;
  }
  std::vector<const SceneObject*> roots;
  // These pointers are borrowed from the local engine, so the text has to be produced before it
  // goes out of scope.
  for (auto& root : engine.scene().roots()) roots.push_back(root.get());
  sceneText = writeDocument(roots);
  return true;
}

}  // namespace pathbaker
