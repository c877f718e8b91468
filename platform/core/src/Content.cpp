/*
 * Reads scene objects, templates and data assets from JSON, copies object trees, and writes them
 * back as JSON files. Loading and copying both work in two passes: first the objects and
 * components are made and listed, then the component fields are filled in, so that a reference can
 * point forward to something made later. ObjectLoader runs the loading passes as a chain of small
 * stages that can be spread over several calls, and the load functions run the same chain in one
 * go. Templates come back through the asset cache and are placed by copying.
 */
#include "platform/core/Content.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <limits>
#include <fstream>
#include <set>
#include <sstream>
#include <unordered_map>

#include "platform/core/JsonText.h"
#include "platform/core/Files.h"
#include "platform/core/Log.h"

namespace platform {

// Reaches the private members of SceneObject and Component for the loader and the copier. It
// writes the fields directly, so no public setter runs while a tree is still half built.
struct ContentAccess {
  static std::vector<std::unique_ptr<Component>>& components(SceneObject& o) { return o.components_; }
  static std::vector<std::unique_ptr<SceneObject>>& children(SceneObject& o) { return o.children_; }
  static void setParent(SceneObject& child, SceneObject* p) { child.parent_ = p; }
  static void setEnabledRaw(Component& c, bool on) { c.enabled_ = on; }
  // `type` is the registered type the component was made from, when the caller knows it.
  static void attachRaw(SceneObject& o, std::unique_ptr<Component> c, const TypeInfo* type = nullptr) {
    c->object_ = &o;
    if (type) c->type_ = type;
    // Falls back to the component's dynamic type. The result may still be null for an unregistered
    // class, which is why copying and writing test type() before using it.
    if (!c->type_) c->type_ = TypeRegistry::get().find(std::type_index(typeid(*c)));
    o.components_.push_back(std::move(c));
  }
};

namespace {

// Maps the ids of one document to the objects and components made from it. An unknown id resolves
// to null, so references must not be read until the whole document has been built.
class FileLoadContext : public LoadContext {
 public:
  std::unordered_map<int, Object*> ids;
  Object* resolve(int id) override {
    auto it = ids.find(id);
    return it == ids.end() ? nullptr : it->second;
  }
};

// Remembers a component whose fields are still to be read. The component is owned by its scene
// object, and `fields` points into the JSON document, so both must stay alive until the Fields
// stage is over.
struct PendingComponent {
  Component* component;
  const json* fields;
  std::string where;
};

// The keys buildObject() accepts. Anything else fails the load, so a misspelt key is reported, and
// a new key has to be listed here as well as handled below.
const std::set<std::string> kObjectKeys = {"name", "id", "tag", "layer", "active", "position", "rotation",
                                           "scale", "components", "children", "template"};
const std::set<std::string> kComponentKeys = {"type", "id", "enabled", "fields"};

// Templates being loaded right now, to refuse a template that contains itself.
std::set<std::string>& templatesInProgress() {
  static std::set<std::string> s;
  return s;
}

// Sets just the parts of the pose that the JSON names. An object made from a template thereby
// keeps the stored values for the parts left out. On failure the field's name is put in front of
// the message in ctx.error.
bool readPose(SceneObject& o, const json& j, LoadContext& ctx) {
  Transform& t = o.transform();
  if (j.contains("position")) {
    Vec3 p(0.0f);
    Codec<Vec3>::read(p, j["position"], ctx);
    if (ctx.failed()) return ctx.error = "field 'position': " + ctx.error, false;
    if (!math::isFinite(p)) return ctx.fail("field 'position': not a finite number"), false;
    t.setLocalPosition(p);
  }
  if (j.contains("rotation")) {
    Quat q(1, 0, 0, 0);
    Codec<Quat>::read(q, j["rotation"], ctx);
    if (ctx.failed()) return ctx.error = "field 'rotation': " + ctx.error, false;
    t.setLocalRotation(q);
  }
  if (j.contains("scale")) {
    Vec3 s(1.0f);
    Codec<Vec3>::read(s, j["scale"], ctx);
    if (ctx.failed()) return ctx.error = "field 'scale': " + ctx.error, false;
    t.setLocalScale(s);
  }
  return true;
}

// Ids are positive and fit an int: a larger number must not wrap onto another object's id.
bool readId(const json& j, int& id, std::string& error) {
  long long wide = 0;
  if (!detail::readInteger(j, 1, std::numeric_limits<int>::max(), wide, error)) return false;
  id = static_cast<int>(wide);
  return true;
}

// Levels below `root` (a leaf counts 1), without recursion.
int treeHeight(const SceneObject& root) {
  int height = 0;
  // An explicit stack of objects with their levels. A root whose child has one child of its own is
  // visited at levels 1, 2 and 3, giving a height of 3.
  std::vector<std::pair<const SceneObject*, int>> todo{{&root, 1}};
  while (!todo.empty()) {
    auto [o, level] = todo.back();
    todo.pop_back();
    height = std::max(height, level);
    for (auto& c : o->children()) todo.emplace_back(c.get(), level + 1);
  }
  return height;
}

// Builds one object with its components and, by recursion, its children. On failure it returns
// null with the message in ctx, and the partial tree is freed. The entries already in ctx.ids and
// `pending` then point to freed objects, so the caller must end the load there.
std::unique_ptr<SceneObject> buildObject(const json& j, SceneObject* parent, const std::string& parentPath, int depth,
                                         FileLoadContext& ctx, std::vector<PendingComponent>& pending) {
  if (!j.is_object()) {
    ctx.fail("at " + (parentPath.empty() ? std::string("the top level") : parentPath) + ": " +
             detail::typeError("an object", j));
    return nullptr;
  }
  std::string name = j.value("name", std::string("Object"));
  if (j.contains("name") && !j["name"].is_string()) name = "Object";
  std::string path = parentPath.empty() ? name : parentPath + "/" + name;
  auto failAt = [&](const std::string& msg) {
    ctx.fail("object '" + path + "': " + msg);
    return nullptr;
  };
  for (auto& [k, v] : j.items())
    if (!kObjectKeys.count(k)) return failAt("unknown key '" + k + "'");

  // Roots start at depth 1. Checking before the children are visited also bounds the recursion.
  if (depth > kMaxObjectDepth)
    return failAt("objects nest deeper than " + std::to_string(kMaxObjectDepth) + " levels");

  std::string error;
  std::unique_ptr<SceneObject> o;
  if (j.contains("template")) {
    // A copy of a stored template placed here; only its name, pose and active flag change.
    if (!j["template"].is_string()) return failAt("field 'template': " + detail::typeError("a template path", j["template"]));
    // Goes through the asset cache, so a template used many times is parsed once. The shared
    // original stays untouched because a copy of it is placed.
    auto t = AssetDatabase::get().load<TemplateAsset>(j["template"].get<std::string>(), error);
    if (!t || !t->root) return failAt("field 'template': " + error);
    // The template's root sits at `depth` itself, hence the minus one: a template 3 levels high
    // placed at depth 5 reaches level 7.
    if (depth + treeHeight(*t->root) - 1 > kMaxObjectDepth)
      return failAt("field 'template': objects nest deeper than " + std::to_string(kMaxObjectDepth) + " levels");
    // copyTree() fills in the fields of the copy at once, so nothing from the template goes into
    // `pending`. Its inner objects are not entered in ctx.ids either, so this document can refer
    // to the copy's root by id but not to what lies below it.
    o = copyTree(*t->root);
    if (j.contains("components") || j.contains("children"))
      return failAt("an object made from a template cannot list components or children");
    if (j.contains("name")) o->setName(name);
  } else {
    o = std::make_unique<SceneObject>(name);
  }
  // From here a template copy and a new object are treated alike, so a tag, layer or pose part
  // given beside a template replaces what the copy brought along.
  ContentAccess::setParent(*o, parent);
  if (j.contains("id")) {
    int id = 0;
    if (!readId(j["id"], id, error)) return failAt("field 'id': " + error);
    // Objects and components share this one map, so an id must be unique across both kinds in the
    // document.
    if (!ctx.ids.emplace(id, o.get()).second) return failAt("the id " + std::to_string(id) + " is used twice");
    o->contentId = id;
  }
  if (j.contains("tag")) {
    if (!j["tag"].is_string()) return failAt("field 'tag': " + detail::typeError("a string", j["tag"]));
    o->setTag(j["tag"].get<std::string>());
  }
  if (j.contains("layer")) {
    long long layer = 0;
    // The integer test comes first, so a number written as 3.0 is refused although its value is
    // whole.
    if (!j["layer"].is_number_integer() || !detail::readInteger(j["layer"], 0, 31, layer, error))
      return failAt("field 'layer': expected an integer 0 … 31, got " + j["layer"].dump());
    o->setLayer(static_cast<int>(layer));
  }
  if (j.contains("active")) {
    if (!j["active"].is_boolean()) return failAt("field 'active': " + detail::typeError("a boolean", j["active"]));
    o->setActive(j["active"].get<bool>());
  }
  if (!readPose(*o, j, ctx)) {
    // The message is moved out of ctx before failAt() files it again with the object's path in
    // front.
    std::string e = ctx.error;
    ctx.error.clear();
    return failAt(e);
  }

  if (j.contains("components")) {
    const json& comps = j["components"];
    if (!comps.is_array()) return failAt("field 'components': " + detail::typeError("an array", comps));
    for (const json& cj : comps) {
      if (!cj.is_object() || !cj.contains("type") || !cj["type"].is_string())
        return failAt("a component needs a \"type\" name, got " + cj.dump().substr(0, 60));
      std::string type = cj["type"].get<std::string>();
      for (auto& [k, v] : cj.items())
        if (!kComponentKeys.count(k)) return failAt("component '" + type + "': unknown key '" + k + "'");
      const TypeInfo* info = TypeRegistry::get().find(type);
      if (!info || !info->isComponent) return failAt("unknown component type '" + type + "'");
      auto c = info->createComponent();
      Component* raw = c.get();
      if (cj.contains("enabled")) {
        if (!cj["enabled"].is_boolean()) return failAt("component '" + type + "': field 'enabled': expected a boolean");
        // Written straight to the field, as the component does not belong to an object yet.
        ContentAccess::setEnabledRaw(*raw, cj["enabled"].get<bool>());
      }
      if (cj.contains("id")) {
        int id = 0;
        if (!readId(cj["id"], id, error)) return failAt("component '" + type + "': field 'id': " + error);
        if (!ctx.ids.emplace(id, raw).second) return failAt("the id " + std::to_string(id) + " is used twice");
        raw->contentId = id;
      }
      ContentAccess::attachRaw(*o, std::move(c), info);
      // The fields may name ids that appear later in the document, so they are put aside until the
      // Build stage has finished. A component without fields is not listed and keeps the values it
      // was created with.
      if (cj.contains("fields")) pending.push_back({raw, &cj["fields"], "object '" + path + "', component '" + type + "'"});
    }
  }
  if (j.contains("children")) {
    const json& ch = j["children"];
    if (!ch.is_array()) return failAt("field 'children': " + detail::typeError("an array", ch));
    for (const json& cj : ch) {
      auto child = buildObject(cj, o.get(), path, depth + 1, ctx, pending);
      // The child has already reported its error with its full path, so nothing is added here.
      if (!child) return nullptr;
      // The child joins the list once it is complete; its parent pointer was set at the start of
      // its own build.
      ContentAccess::children(*o).push_back(std::move(child));
    }
  }
  return o;
}

}  // namespace

namespace {
bool readTextFile(const std::string& path, std::string& text, std::string& error) {
  if (readWholeFile(path, text)) return true;
  error = "cannot open " + path + ": " + std::strerror(errno);
  return false;
}
}  // namespace

bool readJsonFile(const std::string& path, json& out, std::string& error) {
  std::string text;
  if (!readTextFile(path, text, error)) return false;
  std::string why;
  if (!detail::parseJsonText(text, out, why)) {
    error = "content error in " + path + ": " + why;
    return false;
  }
  return true;
}

// ---- loading in steps ----

struct ObjectLoader::State {
  // The stages run in this order. A loader given a parsed document starts at Build, and a failure
  // in a stage jumps to Done.
  enum class Stage { Read, Parse, Build, Fields, Done };
  Stage stage = Stage::Read;
  std::string path, file;  // the file as found, and as named in messages
  std::string text;
  std::unique_ptr<detail::JsonPieces> pieces;
  json own;
  // Points to `own` after a file was parsed, or to the caller's document. It must not move or
  // change while `pending` holds pointers into it.
  const json* doc = nullptr;
  FileLoadContext ctx;
  std::vector<PendingComponent> pending;
  std::size_t nextRoot = 0, nextPending = 0;
  bool inSteps = false;
  LoadResult result;
  static constexpr std::size_t kPieceBytes = 16 * 1024;

  // Drops the roots built so far, so a failed load hands out no partial scene. Moving to Done
  // matters too: ctx.ids and `pending` still hold pointers to the objects just freed.
  void fail(const std::string& msg) {
    result.roots.clear();
    result.error = "content error in " + file + ": " + msg;
    stage = Stage::Done;
  }
  // One unit of work: the file, a piece of its text, an object at the top, or a component's fields.
  void work() {
    switch (stage) {
      case Stage::Read:
        if (!readTextFile(path, text, result.error)) {
          result.error = "content error in " + file + ": " + result.error;
          stage = Stage::Done;
          return;
        }
        // A load at once parses the text whole; pieces cost a second look at every byte.
        pieces = std::make_unique<detail::JsonPieces>(text, inSteps ? kPieceBytes : detail::JsonPieces::kWhole);
        stage = Stage::Parse;
        return;
      case Stage::Parse:
        // step() returns true when parsing has ended, whether well or badly, so ok() is asked only
        // after that.
        if (!pieces->step()) return;
        if (!pieces->ok()) {
          result.error = "content error in " + path + ": " + pieces->error();
          stage = Stage::Done;
          return;
        }
        own = pieces->take();
        pieces.reset();
        // Assigning a new string gives the memory back, where clear() could keep the buffer for
        // the rest of the load.
        text = std::string();
        doc = &own;
        stage = Stage::Build;
        return;
      case Stage::Build: {
        // Checked once before the first root is built. An empty array passes and leads straight on
        // to the Fields stage.
        if (nextRoot == 0 && (!doc->is_object() || !doc->contains("objects") || !(*doc)["objects"].is_array()))
          return fail("the document must be an object with an \"objects\" array");
        const json& objects = (*doc)["objects"];
        if (nextRoot < objects.size()) {
          // One root with its whole subtree is a single unit of work, so a deadline can interrupt
          // between roots but not inside one.
          auto o = buildObject(objects[nextRoot++], nullptr, "", 1, ctx, pending);
          if (!o) return fail(ctx.error);
          result.roots.push_back(std::move(o));
          return;
        }
        stage = Stage::Fields;
        return;
      }
      case Stage::Fields: {
        if (nextPending == pending.size()) {
          stage = Stage::Done;
          return;
        }
        const PendingComponent& p = pending[nextPending++];
        const TypeInfo* type = p.component->type();
        // self() turns the Component pointer into the pointer that the type's own functions
        // expect.
        type->readFields(type->self(p.component), *p.fields, ctx);
        if (ctx.failed()) return fail(p.where + ": " + ctx.error);
        // The type's own check sees the component after its fields are in place, so it can judge
        // them together.
        if (type->check) {
          std::string e = type->check(type->self(p.component));
          if (!e.empty()) return fail(p.where + ": " + e);
        }
        return;
      }
      case Stage::Done:
        return;
    }
  }
};

// Records the names without touching the disk; the file is opened by the first step(). Messages
// use the path as given, while reading uses the resolved one.
ObjectLoader::ObjectLoader(const std::string& path) : s_(std::make_unique<State>()) {
  s_->path = AssetDatabase::get().resolve(path);
  s_->file = path;
  s_->ctx.file = path;
}

// Keeps a pointer to the document and no copy, so the caller must keep it alive and unchanged
// until loading is done.
ObjectLoader::ObjectLoader(const json& document, const std::string& file) : s_(std::make_unique<State>()) {
  s_->file = file;
  s_->ctx.file = file;
  s_->doc = &document;
  s_->stage = State::Stage::Build;
}

ObjectLoader::~ObjectLoader() = default;

bool ObjectLoader::step(Deadline deadline) {
  // Decided while the file is still unread, since the size of the parser's pieces is fixed when
  // Read creates it. Later calls with another kind of deadline do not change it.
  if (s_->stage == State::Stage::Read) s_->inSteps = !deadline.isNever();
  // At least one unit runs even if the deadline has already passed, so repeated calls still get to
  // the end. Once the stage is Done, a further call changes nothing and returns true.
  do {
    s_->work();
  } while (s_->stage != State::Stage::Done && !deadline.passed());
  return s_->stage == State::Stage::Done;
}

float ObjectLoader::progress() const {
  using Stage = State::Stage;
  const State& s = *s_;
  // Parsing is about half of a load, building the objects and reading their fields the rest.
  switch (s.stage) {
    case Stage::Read: return 0.0f;
    case Stage::Parse: return 0.5f * s.pieces->progress();
    case Stage::Build: {
      // A loader made from a document can be asked before its first step, when the shape is still
      // unchecked, so the key is tested before it is indexed.
      const std::size_t n = s.doc->is_object() && s.doc->contains("objects") ? (*s.doc)["objects"].size() : 0;
      // With 3 of 4 roots built this gives 0.5 + 0.1 * 0.75 = 0.575. An empty list counts as
      // finished, which also avoids dividing by zero.
      return 0.5f + 0.1f * (n ? static_cast<float>(s.nextRoot) / static_cast<float>(n) : 1.0f);
    }
    case Stage::Fields:
      return 0.6f + 0.4f * (s.pending.empty() ? 1.0f : static_cast<float>(s.nextPending) / static_cast<float>(s.pending.size()));
    case Stage::Done: return 1.0f;
  }
  return 1.0f;
}

// Meant for one call after step() has returned true. Taken earlier, the result would hold
// components whose fields are not read yet.
LoadResult ObjectLoader::take() { return std::move(s_->result); }

LoadResult loadObjects(const json& doc, const std::string& file) {
  ObjectLoader loader(doc, file);
  // A deadline that is never reached keeps step() looping until Done, so a single call is enough.
  loader.step(Deadline::never());
  return loader.take();
}

LoadResult loadObjectsFromFile(const std::string& path) {
  ObjectLoader loader(path);
  loader.step(Deadline::never());
  return loader.take();
}

// ---- copies ----

namespace {
// Originals and their copies, sorted by original once the structure is cloned.
class MapCopyContext : public CopyContext {
 public:
  std::vector<std::pair<Object*, Object*>> map;
  void add(const Object* original, Object* copy) { map.emplace_back(const_cast<Object*>(original), copy); }
  // Must run after the last add() and before the first remap(), because the lookup is a binary
  // search.
  void seal() { std::sort(map.begin(), map.end()); }
  Object* remap(Object* o) override {
    // A null second member sorts before a real copy, so the search lands on the entry for `o` if
    // there is one.
    auto it = std::lower_bound(map.begin(), map.end(), std::pair<Object*, Object*>(o, nullptr));
    // An object outside the copied tree maps to itself: the copy keeps pointing at the same
    // outside object as the original.
    return it != map.end() && it->first == o ? it->second : o;
  }
};

// Clones the tree's shape and the plain object settings, and lists each copied component with its
// original for copyTree() to fill in later. The contentId is not carried over, so a copy does not
// claim its original's id.
std::unique_ptr<SceneObject> cloneStructure(const SceneObject& src, SceneObject* parent, MapCopyContext& ctx,
                                            std::vector<std::pair<Component*, const Component*>>& pairs) {
  auto o = std::make_unique<SceneObject>(src.name());
  ContentAccess::setParent(*o, parent);
  o->setTag(src.tag());
  o->setLayer(src.layer());
  o->setActive(src.activeSelf());
  o->transform().setLocalPosition(src.transform().localPosition());
  o->transform().setLocalRotation(src.transform().localRotation());
  o->transform().setLocalScale(src.transform().localScale());
  ctx.add(&src, o.get());
  // The transform is listed as well, so a field that refers to a Transform inside the tree follows
  // to the copy.
  ctx.add(&src.transform(), &o->transform());
  for (auto& c : src.components()) {
    const TypeInfo* t = c->type();
    if (!t || !t->createComponent) {
      log::warning("a copy of '" + src.path() + "' leaves out a component that content cannot describe");
      continue;
    }
    auto copy = t->createComponent();
    ContentAccess::setEnabledRaw(*copy, c->enabled());
    Component* raw = copy.get();
    ctx.add(c.get(), raw);
    pairs.emplace_back(raw, c.get());
    ContentAccess::attachRaw(*o, std::move(copy), t);
  }
  for (auto& ch : src.children())
    ContentAccess::children(*o).push_back(cloneStructure(*ch, o.get(), ctx, pairs));
  return o;
}
}  // namespace

std::unique_ptr<SceneObject> copyTree(const SceneObject& original) {
  MapCopyContext ctx;
  std::vector<std::pair<Component*, const Component*>> pairs;
  auto root = cloneStructure(original, nullptr, ctx, pairs);
  // The whole tree is cloned by now, so a field may refer to a component anywhere in it and
  // remap() will find its copy.
  ctx.seal();
  for (auto& [dst, src] : pairs) src->type()->copyFields(src->type()->self(dst), src->type()->self(src), ctx);
  return root;
}

// ---- writing ----

namespace {
class IdWriteContext : public WriteContext {
 public:
  std::unordered_map<const Object*, int> ids;
  // Returns 0 for an object that is not part of the written document; real ids start at 1, so the
  // two cannot be confused.
  int idOf(const Object* o) override {
    auto it = ids.find(o);
    return it == ids.end() ? 0 : it->second;
  }
};

// Lists an object, then its components, then its children. This order decides the numbers that
// writeObjects() hands out to new objects.
void collect(const SceneObject& o, std::vector<const Object*>& out) {
  out.push_back(&o);
  for (auto& c : o.components()) out.push_back(c.get());
  for (auto& ch : o.children()) collect(*ch, out);
}

bool isDefaultPose(const Transform& t) {
  return t.localPosition() == Vec3(0.0f) && t.localRotation() == Quat(1, 0, 0, 0) && t.localScale() == Vec3(1.0f);
}

json writeObject(const SceneObject& o, IdWriteContext& ctx) {
  json j = json::object();
  j["name"] = o.name();
  j["id"] = ctx.idOf(&o);
  if (o.tag() != "Untagged") j["tag"] = o.tag();
  if (o.layer() != 0) j["layer"] = o.layer();
  if (!o.activeSelf()) j["active"] = false;
  const Transform& t = o.transform();
  // Compared exactly and written as a whole: if one of the three parts differs from the default,
  // all three go out.
  if (!isDefaultPose(t)) {
    j["position"] = Codec<Vec3>::write(t.localPosition(), ctx);
    j["rotation"] = Codec<Quat>::write(t.localRotation(), ctx);
    j["scale"] = Codec<Vec3>::write(t.localScale(), ctx);
  }
  if (!o.components().empty()) {
    json comps = json::array();
    for (auto& c : o.components()) {
      // Content names a component by its registered type, so one without a type is left out.
      if (!c->type()) continue;
      json cj = {{"type", c->type()->name}, {"id", ctx.idOf(c.get())}};
      if (!c->enabled()) cj["enabled"] = false;
      json fields = c->type()->writeFields(c->type()->self(c.get()), ctx);
      if (!fields.empty()) cj["fields"] = std::move(fields);
      comps.push_back(std::move(cj));
    }
    j["components"] = std::move(comps);
  }
  if (!o.children().empty()) {
    json ch = json::array();
    // Children are written in full, including those that came from a template, since no link to
    // the template is stored.
    for (auto& c : o.children()) ch.push_back(writeObject(*c, ctx));
    j["children"] = std::move(ch);
  }
  return j;
}
}  // namespace

json writeObjects(const std::vector<const SceneObject*>& roots) {
  IdWriteContext ctx;
  std::vector<const Object*> all;
  for (auto* r : roots) collect(*r, all);
  // Keep the ids content gave; number new objects after the highest, in tree order.
  std::set<int> used;
  int next = 1;
  // Given contentIds 5, 0 and 5 in tree order, the first object keeps 5 and `next` becomes 6. The
  // second pass then gives 6 to the object without an id and 7 to the one whose id was already
  // taken.
  for (auto* o : all)
    if (o->contentId > 0 && used.insert(o->contentId).second) {
      ctx.ids[o] = o->contentId;
      next = std::max(next, o->contentId + 1);
    }
  for (auto* o : all)
    if (!ctx.ids.count(o)) ctx.ids[o] = next++;
  json doc = json::object();
  json objs = json::array();
  for (auto* r : roots) objs.push_back(writeObject(*r, ctx));
  doc["objects"] = std::move(objs);
  return doc;
}

std::string writeDocument(const std::vector<const SceneObject*>& roots) { return writeObjects(roots).dump(1) + "\n"; }

// Writes a temporary file beside the target and renames it over the target at the end, so a reader
// sees either the old content or the complete new one. On failure it returns false with the reason
// in `error`.
bool writeFileAtomically(const std::string& path, const std::string& bytes, std::string& error) {
  namespace fs = std::filesystem;
  fs::path target(path);
  fs::path dir = target.parent_path().empty() ? fs::path(".") : target.parent_path();
  // The temporary must be in the target's own directory, as a rename cannot cross file systems.
  // mkstemp() replaces the six X characters.
  std::string tmpl = (dir / (target.filename().string() + ".XXXXXX")).string();
  // mkstemp() writes the chosen name into its argument, so it needs a changeable buffer that ends
  // in a null character.
  std::vector<char> name(tmpl.begin(), tmpl.end());
  name.push_back('\0');
  int fd = mkstemp(name.data());
  if (fd < 0) {
    error = "cannot create a temporary file in " + dir.string() + ": " + std::strerror(errno);
    return false;
  }
  auto fail = [&](const char* what) {
    // The message is built first, because close() and unlink() may overwrite errno.
    error = std::string(what) + " " + name.data() + ": " + std::strerror(errno);
    ::close(fd);
    ::unlink(name.data());
    return false;
  };
  size_t done = 0;
  while (done < bytes.size()) {
    // write() may take fewer bytes than offered, so the loop continues from `done`; a call
    // interrupted by a signal is repeated.
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail("cannot write");
    }
    done += static_cast<size_t>(n);
  }
  ::fchmod(fd, 0644);
  // The bytes must reach the disk before the rename, or a crash could leave the new name on an
  // incomplete file.
  if (::fsync(fd) != 0) return fail("cannot flush");
  // The fail helper is not used from here on, since it would close the descriptor a second time.
  if (::close(fd) != 0) {
    error = std::string("cannot close ") + name.data();
    ::unlink(name.data());
    return false;
  }
  if (::rename(name.data(), path.c_str()) != 0) {
    error = "cannot replace " + path + ": " + std::strerror(errno);
    ::unlink(name.data());
    return false;
  }
  // Flushing the directory makes the rename itself last through a crash. The new file is already
  // in place, so a directory that cannot be opened is not treated as an error.
  int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return true;
}

int removeStaleWriteTemporaries(const std::string& path, int minAgeSeconds) {
  namespace fs = std::filesystem;
  const fs::path target(path);
  const fs::path dir = target.parent_path().empty() ? fs::path(".") : target.parent_path();
  const std::string prefix = target.filename().string() + ".";
  // The minimum age spares the temporary of a write that is still going on.
  const auto cutoff = fs::file_time_type::clock::now() - std::chrono::seconds(minAgeSeconds);
  int removed = 0;
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // Matches the names writeFileAtomically() creates: for "a.json" the prefix is "a.json." and
    // six more characters must follow, so "a.json.bak" is passed over.
    if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0) continue;
    if (!std::all_of(name.begin() + static_cast<long>(prefix.size()), name.end(),
                     [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }))
      continue;
    std::error_code e;
    // The order matters: `e` is tested after each query that sets it. A failed last_write_time()
    // returns the smallest time, which would look old, so the last test keeps that file.
    if (!it->is_regular_file(e) || e || fs::last_write_time(it->path(), e) > cutoff || e) continue;
    if (fs::remove(it->path(), e)) ++removed;
  }
  return removed;
}

// ---- asset loaders ----

std::shared_ptr<Asset> loadDataAsset(const TypeInfo& type, const std::string& path, std::string& error) {
  json doc;
  if (!readJsonFile(AssetDatabase::get().resolve(path), doc, error)) return nullptr;
  auto fail = [&](const std::string& m) {
    error = "content error in " + path + ": " + m;
    return nullptr;
  };
  if (!doc.is_object() || !doc.contains("type") || !doc["type"].is_string())
    return fail("a data asset is {\"type\": name, \"fields\": {...}}");
  // The file's type must be the requested one, since its fields are read by that type's own
  // reader.
  if (doc["type"].get<std::string>() != type.name)
    return fail("expected a data asset of type '" + type.name + "', found '" + doc["type"].get<std::string>() + "'");
  auto asset = type.createAsset();
  if (auto* d = dynamic_cast<DataAsset*>(asset.get())) d->type = &type;
  FileLoadContext ctx;  // data assets hold no object references
  ctx.file = path;
  if (doc.contains("fields")) type.readFields(type.self(asset.get()), doc["fields"], ctx);
  if (ctx.failed()) return fail(ctx.error);
  return asset;
}

// Must run before the first template is loaded, because it registers the loader that loadAs()
// looks up.
void installCoreAssetLoaders() {
  auto& db = AssetDatabase::get();
  db.registerLoader<TemplateAsset>([](const std::string& path, std::string& error) -> std::shared_ptr<TemplateAsset> {
    auto& busy = templatesInProgress();
    // The asset cache is filled after a loader returns, so it cannot stop a template that leads
    // back to itself. If A places B and B places A, the second insert of A fails here and ends the
    // recursion.
    if (!busy.insert(path).second) {
      error = "content error in " + path + ": the template contains itself";
      return nullptr;
    }
    LoadResult r = loadObjectsFromFile(path);
    // Erased on success and failure alike, so a later attempt is not mistaken for a template
    // inside itself.
    busy.erase(path);
    if (!r.ok()) {
      error = r.error;
      return nullptr;
    }
    // Placing a template copies one tree from one root, so a file with none or several is refused.
    if (r.roots.size() != 1) {
      error = "content error in " + path + ": a template holds exactly one root object";
      return nullptr;
    }
    auto t = std::make_shared<TemplateAsset>();
    t->root = std::move(r.roots[0]);
    return t;
  });
}

}  // namespace platform
