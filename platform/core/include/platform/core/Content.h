#pragma once
// Reading and writing object trees as JSON content through the field registry.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Deadline.h"
#include "platform/core/Registry.h"
#include "platform/core/SceneObject.h"

namespace platform {

// Content nests at most this many JSON arrays and objects deep, and a tree of scene objects (with
// the templates it places) at most kMaxObjectDepth levels; deeper content is refused by name.
constexpr int kMaxJsonDepth = 512;
constexpr int kMaxObjectDepth = 200;

struct LoadResult {
  std::vector<std::unique_ptr<SceneObject>> roots;
  std::string error;  // names the file, the object path and the field
  bool ok() const { return error.empty(); }
};

// Builds the objects of a scene or template document; runs no call points.
LoadResult loadObjects(const json& document, const std::string& file);
LoadResult loadObjectsFromFile(const std::string& path);  // path relative to the content folder

// The same loads in steps of about a given time, so a browser page can draw between them: the
// file, pieces of its text, the objects at its top and each component's fields, in that order.
class ObjectLoader {
 public:
  explicit ObjectLoader(const std::string& path);                // relative to the content folder
  ObjectLoader(const json& document, const std::string& file);   // the document outlives the loader
  ~ObjectLoader();
  ObjectLoader(const ObjectLoader&) = delete;
  ObjectLoader& operator=(const ObjectLoader&) = delete;
  // Works until the deadline (at least one unit); true once the result is ready.
  bool step(Deadline deadline);
  float progress() const;  // 0 … 1
  LoadResult take();

 private:
  struct State;
  std::unique_ptr<State> s_;
};
// Parses a JSON file, naming it and the position of a syntax error.
bool readJsonFile(const std::string& path, json& out, std::string& error);

// Copies an object tree through the field registry; references into the tree point into the copy.
// Runs no call points. Unregistered components are left out with a warning.
std::unique_ptr<SceneObject> copyTree(const SceneObject& original);

// Writes objects as a document that loads back to the same objects: keys and objects in a fixed
// order, so the same scene always gives the same bytes.
json writeObjects(const std::vector<const SceneObject*>& roots);
std::string writeDocument(const std::vector<const SceneObject*>& roots);
bool writeFileAtomically(const std::string& path, const std::string& bytes, std::string& error);
// Removes the temporary files that atomic writes of `path` left beside it when the program was
// killed mid-write: only names of writeFileAtomically's own pattern (path + "." + six letters or
// digits) untouched for `minAgeSeconds`, so another program's write in progress is left alone.
// Answers how many it removed.
int removeStaleWriteTemporaries(const std::string& path, int minAgeSeconds = 60);

// Data assets: {"type": "TypeName", "fields": {...}} files for classes derived from DataAsset.
class DataAsset : public Asset {
 public:
  const TypeInfo* type = nullptr;
};
void installCoreAssetLoaders();
std::shared_ptr<Asset> loadDataAsset(const TypeInfo& type, const std::string& path, std::string& error);

}  // namespace platform
