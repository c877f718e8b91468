/*
 * Runs a scene of objects and components frame by frame. A component passes through onCreate,
 * onEnable and onStart before its per-frame calls; goLive and goDead move it in and out of that
 * state, and the call lists hold raw pointers to it. Those lists are therefore compacted before a
 * component's memory is freed. Destruction asked for in play, scene changes, routines and delayed
 * calls are queued and handled at fixed points of frame(). Scene loads go through one staged state
 * machine, which either runs to its end at once or pauses at a deadline.
 */
#include "platform/core/Engine.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <span>

#include "Clock.h"
#include "platform/core/Content.h"
#include "platform/core/Log.h"
#include "platform/core/Prefs.h"
#include "platform/core/Time.h"

namespace platform {
namespace {
// The engine made last. Engines nest: each remembers the one before it and puts it back when it
// goes, so they must be destroyed in reverse order of creation.
Engine* g_current = nullptr;
using Seconds = std::chrono::duration<double>;
// Seconds on the steady clock, which has an arbitrary zero and is not moved by changes to the
// system time. Only differences between two readings mean anything; frame() uses them for its
// statistics.
double now() { return std::chrono::duration_cast<Seconds>(std::chrono::steady_clock::now().time_since_epoch()).count(); }
}  // namespace

// One started routine. Entries are held by pointer, so a RoutineEntry* stays good when a routine
// starts another and routines_ grows.
struct Engine::RoutineEntry {
  int id = 0;
  // Compared with other pointers but not followed, because the component may be gone; ownerAlive
  // answers whether it still is there.
  Component* owner = nullptr;
  AliveFlag ownerAlive;
  // The outermost coroutine. Routines it waits for hang below it through promise().child, and the
  // innermost one holds the wait that counts.
  Routine::Handle top;
  // Frame count at the last resume. A NextFrame wait is over once the clock's count is greater.
  long lastFrame = 0;
  bool dead = false;
  // Set while the coroutine is executing. Its frame must not be destroyed then, even if the entry
  // has been marked dead from inside it.
  bool running = false;
};

struct Engine::InvokeEntry {
  Ref<Component> target;
  std::string op;
  double due = 0;
  // Game seconds between calls; a negative value means the call is made once.
  float repeat = -1;
  bool dead = false;
};

// Needs a living engine, as the pointer is followed unchecked. Code that may run without one asks
// currentOrNull().
Engine& Engine::current() { return *g_current; }
Engine* Engine::currentOrNull() { return g_current; }

// The content directory comes from the config, else from the environment variable if it is set and
// not empty, else it is "content". The clock is replaced by a fresh one, so time and frame count
// start over with a new engine, and the fixed step must be set after that.
Engine::Engine(EngineConfig config) : config_(std::move(config)) {
  previous_ = g_current;
  g_current = this;
  if (config_.contentDir.empty()) {
    const char* env = std::getenv("TRAIN_CONTENT_DIR");
    config_.contentDir = env && *env ? env : "content";
  }
  AssetDatabase::get().setContentDir(config_.contentDir);
  installCoreAssetLoaders();
  detail::clock() = detail::Clock{};
  detail::clock().fixedDeltaTime = config_.fixedDeltaTime;
  scene_ = std::make_unique<Scene>();
}

// Clearing the system list first keeps unloadScene() from calling sceneUnloading() on systems that
// are gone. g_current is put back last, so component hooks run by the unload still find this
// engine through current().
Engine::~Engine() {
  // Systems usually live beside the engine and may be gone already; the scene goes without them.
  systems_.clear();
  load_.reset();
  unloadScene();
  for (auto& r : routines_)
    if (r->top) r->top.destroy();
  routines_.clear();
  AssetDatabase::get().clearCache();
  g_current = previous_;
}

// Systems are not owned. They are called in the order they were added, within each phase of a
// frame; adding one twice has no effect.
void Engine::addSystem(System* s) {
  if (std::find(systems_.begin(), systems_.end(), s) == systems_.end()) systems_.push_back(s);
}
void Engine::removeSystem(System* s) { std::erase(systems_, s); }

// ---- scenes ----

std::string Engine::scenePath(int index) const {
  json idx;
  std::string err;
  if (!readJsonFile(AssetDatabase::get().resolve("scenes/index.json"), idx, err) || !idx.is_array()) return "";
  if (index < 0 || index >= static_cast<int>(idx.size()) || !idx[index].is_string()) return "";
  return "scenes/" + idx[index].get<std::string>();
}

int Engine::sceneCount() const {
  json idx;
  std::string err;
  if (!readJsonFile(AssetDatabase::get().resolve("scenes/index.json"), idx, err) || !idx.is_array()) return 0;
  return static_cast<int>(idx.size());
}

// Just notes the request; frame() acts on it at its very end, so the running scene is not pulled
// away from under its own components. Of several requests in one frame the last wins.
void Engine::loadScene(int index) { pendingScene_ = index; }

// A depth-first walk over object trees that can stop after any component and go on later: a
// scene loaded in steps uses it, and so does everything else, so both run the same call points in
// the same order.
struct Engine::TreeWalk {
  // Where the walk stands in one object: its next component and child.
  struct At {
    // Positions are kept as indexes, not iterators, because a hook may add components or children
    // while the walk stands here.
    SceneObject* object;
    std::size_t component = 0, child = 0;
    // Set once enableStep has tested whether the object is active, so a walk that resumes in the
    // middle of an object does not test it as new.
    bool entered = false;
  };
  explicit TreeWalk(std::span<SceneObject* const> r) : roots(r), path(takePath()) {}
  ~TreeWalk() { givePath(std::move(path)); }
  TreeWalk(const TreeWalk&) = delete;
  TreeWalk& operator=(const TreeWalk&) = delete;

  // A view, not a copy: the array of roots must outlive the walk and must not be resized during
  // it.
  std::span<SceneObject* const> roots;
  std::size_t nextRoot = 0;
  bool onlyLiveRoots = false;  // roots of a load: one gone since is skipped
  std::vector<At> path;

 private:
  // Paths are lent and given back, so making an object allocates nothing for its walk; walks
  // nest (an onCreate may make objects), hence a pool rather than one buffer.
  static std::vector<std::vector<At>>& spare() {
    thread_local std::vector<std::vector<At>> pool;
    return pool;
  }
  static std::vector<At> takePath() {
    auto& pool = spare();
    if (pool.empty()) {
      std::vector<At> p;
      p.reserve(16);
      return p;
    }
    std::vector<At> p = std::move(pool.back());
    pool.pop_back();
    return p;
  }
  static void givePath(std::vector<At>&& p) {
    // clear() keeps the capacity, which is what makes a returned path worth lending again.
    p.clear();
    spare().push_back(std::move(p));
  }
};


// A scene load in progress: the new scene's objects are read first (a scene that fails to load
// leaves the old one running), then the old scene goes, and the new one is created and enabled
// object by object in the order a load at once would use.
struct Engine::SceneLoad {
  // Read, Create and Enable can each pause partway and resume; Install runs in one piece, so the
  // old scene is never half replaced.
  enum class Stage { Read, Install, Create, Enable };
  SceneLoad(std::unique_ptr<ObjectLoader> r, std::string p, int i) : reader(std::move(r)), path(std::move(p)), index(i) {}
  std::unique_ptr<ObjectLoader> reader;
  std::string path;
  int index;
  Stage stage = Stage::Read;
  LoadResult result;
  // Plain pointers, as Install hands ownership to the scene. The walk below views this vector, so
  // it is filled before the walk is made and left alone afterwards.
  std::vector<SceneObject*> roots;
  std::optional<TreeWalk> walk;  // over the new scene's roots, once they are in place
};

// Drops a stepped load still in progress, then runs every stage without a deadline. False
// therefore means failure here, with the reason in error.
bool Engine::loadSceneNow(int index, std::string& error) {
  load_.reset();
  auto load = startSceneLoad(index, error);
  return load && runSceneLoad(*load, Deadline::never(), error);
}

bool Engine::loadSceneFile(const std::string& path, std::string& error, int index) {
  load_.reset();
  SceneLoad load(std::make_unique<ObjectLoader>(path), path, index);
  return runSceneLoad(load, Deadline::never(), error);
}

bool Engine::loadSceneDocument(const json& document, const std::string& name, std::string& error) {
  load_.reset();
  // The name also stands in for the path, and index -1 marks a scene that has no place in the
  // index file.
  SceneLoad load(std::make_unique<ObjectLoader>(document, name), name, -1);
  return runSceneLoad(load, Deadline::never(), error);
}

std::unique_ptr<Engine::SceneLoad> Engine::startSceneLoad(int index, std::string& error) {
  std::string path = scenePath(index);
  if (path.empty()) {
    error = "there is no scene " + std::to_string(index) + " in content/scenes/index.json";
    return nullptr;
  }
  return std::make_unique<SceneLoad>(std::make_unique<ObjectLoader>(path), path, index);
}

// An index that cannot be resolved leaves a load already in progress untouched; a good one
// replaces it. No stage runs yet: that is left to continueSceneLoad() or to the next frame().
bool Engine::beginSceneLoad(int index, std::string& error) {
  auto load = startSceneLoad(index, error);
  if (!load) return false;
  load_ = std::move(load);
  return true;
}

// True means there is nothing left to do, not that the load succeeded: a failed load also returns
// true, with error filled in. False means the time ran out and the call should be repeated. With
// no load in progress it returns true and an empty error.
bool Engine::continueSceneLoad(double budgetSeconds, std::string& error) {
  error.clear();
  if (!load_) return true;
  const bool ended = runSceneLoad(*load_, Deadline::in(budgetSeconds), error) || !error.empty();
  if (ended) load_.reset();
  return ended;
}

float Engine::sceneLoadProgress() const {
  if (!load_) return 1.0f;
  const SceneLoad& l = *load_;
  // Share of the roots the current walk has begun, not finished. With 1 of 4 roots begun, Create
  // reports 0.85 + 0.1 * 0.25 = 0.875. Without a walk or roots the share counts as full.
  const float roots = !l.walk || l.roots.empty() ? 1.0f : static_cast<float>(l.walk->nextRoot) / static_cast<float>(l.roots.size());
  switch (l.stage) {
    case SceneLoad::Stage::Read: return 0.85f * l.reader->progress();
    case SceneLoad::Stage::Install: return 0.85f;
    case SceneLoad::Stage::Create: return 0.85f + 0.1f * roots;
    case SceneLoad::Stage::Enable: return 0.95f + 0.05f * roots;
  }
  return 1.0f;
}

// False has two meanings: out of time if error is empty, failed if it is not. The stage is stored
// in the load before the deadline is tested, so the next call picks up exactly where this one
// stopped.
bool Engine::runSceneLoad(SceneLoad& l, Deadline deadline, std::string& error) {
  using Stage = SceneLoad::Stage;
  for (;;) {
    switch (l.stage) {
      case Stage::Read:
        if (!l.reader->step(deadline)) return false;
        l.result = l.reader->take();
        l.reader.reset();
        // A failed read ends here, before Install has touched the running scene.
        if (!l.result.ok()) {
          error = l.result.error;
          return false;
        }
        l.stage = Stage::Install;
        break;
      case Stage::Install:
        // This leaves load_ alone, so it is fine that the load being run may be load_ itself.
        unloadScene();
        scene_ = std::make_unique<Scene>();
        scene_->index = l.index;
        scene_->file = l.path;
        scene_->name = l.path;
        for (auto& o : l.result.roots) {
          o->setSceneRecursive(scene_.get());
          l.roots.push_back(o.get());
          scene_->roots_.push_back(std::move(o));
        }
        l.result.roots.clear();
        // Outside play the objects are only put in place; no component hook is called.
        if (!config_.playing) return true;
        l.walk.emplace(l.roots);
        l.stage = Stage::Create;
        break;
      case Stage::Create:
        if (!createStep(*l.walk, deadline)) return false;
        l.stage = Stage::Enable;
        // Enabling is a second full walk, so onCreate has run throughout the new scene before the
        // first onEnable of this pass.
        l.walk.emplace(l.roots);
        l.walk->onlyLiveRoots = true;
        break;
      case Stage::Enable:
        return enableStep(*l.walk, deadline);
    }
    if (deadline.passed()) return false;
  }
}


void Engine::shutdown() {
  // A pending load goes first; unloadScene() by itself would leave it in place.
  load_.reset();
  unloadScene();
  Prefs::saveIfDirty();
}

// Takes the scene down and leaves an empty one, not none, since find(), attachTo() and others
// follow scene_ without a test. Systems are told first, while the objects are still whole.
void Engine::unloadScene() {
  if (!scene_) return;
  for (System* s : systems_) s->sceneUnloading();
  if (config_.playing) {
    // Two passes: onDisable runs across the scene before the first object is destroyed, so a
    // component can still reach others from it.
    for (auto& r : scene_->roots_) disableTree(*r);
    for (auto& r : scene_->roots_) destroyTree(*r);
  }
  // The lists point at components about to be freed, so the dead ones must leave before roots_ is
  // cleared.
  compactLists();
  for (auto& r : routines_) r->dead = true;
  for (auto& i : invokes_) i.dead = true;
  resumeRoutines(false);  // drops the dead entries
  invokes_.clear();
  destroyObjects_.clear();
  destroyComponents_.clear();
  auto old = std::move(scene_);
  old->roots_.clear();
  scene_ = std::make_unique<Scene>();
}

// ---- objects ----

SceneObject* Engine::createObject(std::string name, SceneObject* parent) {
  return attachTo(std::make_unique<SceneObject>(std::move(name)), parent);
}

// Gives ownership to the parent, or to the scene's roots without one, and sets the scene for the
// whole subtree. No hooks run here; callers that need them call awaken() afterwards.
SceneObject* Engine::attachTo(std::unique_ptr<SceneObject> o, SceneObject* parent) {
  SceneObject* raw = o.get();
  if (parent) {
    o->parent_ = parent;
    o->setSceneRecursive(parent->scene_);
    parent->children_.push_back(std::move(o));
  } else {
    o->setSceneRecursive(scene_.get());
    scene_->roots_.push_back(std::move(o));
  }
  return raw;
}

void Engine::adopt(std::unique_ptr<SceneObject> o) {
  SceneObject* raw = o.get();
  o->setSceneRecursive(scene_.get());
  scene_->roots_.push_back(std::move(o));
  if (config_.playing) awaken(*raw);
}

SceneObject* Engine::instantiate(const SceneObject& original, SceneObject* parent) {
  return placeCopy(copyTree(original), parent, nullptr);
}

SceneObject* Engine::instantiate(const SceneObject& original, const Pose& pose, SceneObject* parent) {
  return placeCopy(copyTree(original), parent, &pose);
}

SceneObject* Engine::placeCopy(std::unique_ptr<SceneObject> copy, SceneObject* parent, const Pose* pose) {
  SceneObject* raw = attachTo(std::move(copy), parent);
  raw->transform().dirty_ = false;
  raw->transform().invalidate();
  if (pose) raw->transform().setPositionAndRotation(pose->position, pose->rotation);
  // A copy placed under a parent that is in no scene stays dormant: it inherits a null scene and
  // gets no hooks.
  if (config_.playing && raw->scene_) awaken(*raw);
  return raw;
}

SceneObject* Engine::instantiate(const Template& t, SceneObject* parent) {
  SceneObject* src = t.get();
  if (!src) {
    log::warning("cannot copy an empty template");
    return nullptr;
  }
  return instantiate(*src, parent);
}
SceneObject* Engine::instantiate(const Template& t, const Pose& pose, SceneObject* parent) {
  SceneObject* src = t.get();
  if (!src) {
    log::warning("cannot copy an empty template");
    return nullptr;
  }
  return instantiate(*src, pose, parent);
}

// The whole tree is created before any of it is enabled, so an onEnable can rely on its siblings
// and children having had onCreate. A root that onCreate destroyed is not enabled.
void Engine::awaken(SceneObject& root) {
  createTree(root);
  if (root.alive()) enableTree(root);
}

// In play, an object in a scene is only queued and keeps running until flushDestroys() at the end
// of the frame. Outside play, or outside a scene, it goes at once.
void Engine::destroy(SceneObject* o) {
  if (!o || !o->alive()) return;
  if (!config_.playing || !o->scene_) {
    destroyImmediate(o);
    return;
  }
  if (o->destroyRequested_) return;
  // Keeps a second request from queueing the object twice, and stops its components from being
  // enabled while it waits.
  o->destroyRequested_ = true;
  destroyObjects_.emplace_back(o);
}

void Engine::destroy(Component* c) {
  if (!c || !c->alive()) return;
  if (dynamic_cast<Transform*>(c)) {
    log::warning("a transform cannot be destroyed on its own; destroy its object");
    return;
  }
  if (!config_.playing) {
    // The object is fetched first because erasing the component's owner pointer frees the
    // component.
    SceneObject& o = c->sceneObject();
    c->markDead();
    std::erase_if(o.components_, [c](auto& p) { return p.get() == c; });
    return;
  }
  destroyComponents_.emplace_back(c);
}

// For callers that cannot wait for the end of the frame: o is freed when this returns if a parent
// or scene owned it. The order matters: hooks, then the call lists, then the memory.
void Engine::destroyImmediate(SceneObject* o) {
  if (!o || !o->alive()) return;
  if (config_.playing && o->scene_) {
    disableTree(*o);
    destroyTree(*o);
    compactLists();
  } else {
    destroyTree(*o);
  }
  auto owned = detach(*o);
}

// Takes the object out of the list that owns it and passes ownership to the caller; dropping the
// result frees the whole subtree. Null if neither a parent nor a scene lists it.
std::unique_ptr<SceneObject> Engine::detach(SceneObject& o) {
  std::vector<std::unique_ptr<SceneObject>>* list = nullptr;
  if (o.parent_) list = &o.parent_->children_;
  else if (o.scene_) list = &o.scene_->roots_;
  if (!list) return nullptr;
  for (auto it = list->begin(); it != list->end(); ++it)
    if (it->get() == &o) {
      auto owned = std::move(*it);
      list->erase(it);
      return owned;
    }
  return nullptr;
}

// "a/b/c" looks for an active root "a" and then for "b/c" below it, trying further roots of the
// same name if the first lacks that path. A plain name is compared with the roots first, so a root
// wins over a nested object that comes earlier in the tree.
SceneObject* Engine::find(std::string_view nameOrPath) const {
  size_t slash = nameOrPath.find('/');
  std::string_view first = nameOrPath.substr(0, slash);
  for (auto& r : scene_->roots()) {
    if (r->name() != first || !r->activeInHierarchy()) continue;
    if (slash == std::string_view::npos) return r.get();
    if (auto* o = r->findChild(nameOrPath.substr(slash + 1))) return o;
  }
  if (slash != std::string_view::npos) return nullptr;
  // A plain name matches any active object in the tree.
  std::vector<SceneObject*> stack;
  // Pushed in reverse so the stack yields objects in hierarchy order, a parent before its children
  // and the first sibling first.
  for (auto it = scene_->roots().rbegin(); it != scene_->roots().rend(); ++it) stack.push_back(it->get());
  while (!stack.empty()) {
    SceneObject* o = stack.back();
    stack.pop_back();
    if (!o->activeSelf()) continue;
    if (o->name() == nameOrPath) return o;
    for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it) stack.push_back(it->get());
  }
  return nullptr;
}

std::vector<SceneObject*> Engine::findAllWithTag(std::string_view tag) const {
  std::vector<SceneObject*> out;
  std::vector<SceneObject*> stack;
  for (auto it = scene_->roots().rbegin(); it != scene_->roots().rend(); ++it) stack.push_back(it->get());
  while (!stack.empty()) {
    SceneObject* o = stack.back();
    stack.pop_back();
    // Skips the children as well, since they are not pushed: nothing below an inactive object is
    // found.
    if (!o->activeSelf()) continue;
    if (o->tag() == tag) out.push_back(o);
    for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it) stack.push_back(it->get());
  }
  return out;
}
// Collects every match to return the first in hierarchy order, so it costs a full walk of the
// active tree.
SceneObject* Engine::findWithTag(std::string_view tag) const {
  auto v = findAllWithTag(tag);
  return v.empty() ? nullptr : v.front();
}

// ---- call points ----


void Engine::createTree(SceneObject& o) {
  SceneObject* root = &o;
  TreeWalk w({&root, 1});
  createStep(w, Deadline::never());
}

void Engine::enableTree(SceneObject& o) {
  SceneObject* root = &o;
  TreeWalk w({&root, 1});
  enableStep(w, Deadline::never());
}

// Runs onCreate of every component not yet created, an object's own before its children's.
bool Engine::createStep(TreeWalk& w, Deadline deadline) {
  for (;;) {
    if (w.path.empty()) {
      if (w.nextRoot == w.roots.size()) return true;
      w.path.push_back({w.roots[w.nextRoot++]});
    }
    TreeWalk::At& at = w.path.back();
    SceneObject& o = *at.object;
    if (at.component < o.components_.size()) {
      Component* c = o.components_[at.component++].get();
      if (c->created_) continue;
      // Set before the call, so a walk started from inside onCreate does not create the component
      // again. Components attached in play are already marked and get passed over here.
      c->created_ = true;
      c->onCreate();  // may add components and children: the counts are read again
      // Tested after the work, so even an expired deadline lets each call get one component
      // further.
      if (deadline.passed()) return false;
    } else if (at.child < o.children_.size()) {
      w.path.push_back({o.children_[at.child++].get()});
    } else {
      w.path.pop_back();
    }
  }
}

// Brings live every enabled component of the objects active in the hierarchy (creating any not
// yet created); an inactive object's subtree is passed by.
bool Engine::enableStep(TreeWalk& w, Deadline deadline) {
  for (;;) {
    if (w.path.empty()) {
      if (w.nextRoot == w.roots.size()) return true;
      SceneObject* root = w.roots[w.nextRoot++];
      if (!w.onlyLiveRoots || root->alive()) w.path.push_back({root});
      continue;
    }
    TreeWalk::At& at = w.path.back();
    SceneObject& o = *at.object;
    if (!at.entered) {
      at.entered = true;
      if (!o.activeInHierarchy() || o.destroyRequested_) {
        w.path.pop_back();
        continue;
      }
    }
    if (at.component < o.components_.size()) {
      Component* c = o.components_[at.component++].get();
      bool worked = false;
      if (!c->created_) {
        c->created_ = true;
        c->onCreate();
        worked = true;
      }
      // The object's activity is asked again for each component, because an earlier one may have
      // switched the object off in its hook.
      if (c->enabled_ && !c->live() && o.activeInHierarchy()) {
        goLive(*c);
        worked = true;
      }
      if (worked && deadline.passed()) return false;
    } else if (at.child < o.children_.size()) {
      w.path.push_back({o.children_[at.child++].get()});
    } else {
      w.path.pop_back();
    }
  }
}

// Routines stop even for components that were not live. Loops go by index because onDisable may
// change the vectors.
void Engine::disableTree(SceneObject& o) {
  for (size_t i = 0; i < o.components_.size(); ++i) {
    Component* c = o.components_[i].get();
    stopRoutines(*c);
    if (c->live()) goDead(*c);
  }
  for (size_t i = 0; i < o.children_.size(); ++i) disableTree(*o.children_[i]);
}

// Children go before their parent, the reverse of creation. Objects are only marked dead here and
// stay in memory; the caller must run compactLists() before freeing any that were in play.
void Engine::destroyTree(SceneObject& o) {
  for (size_t i = 0; i < o.children_.size(); ++i) destroyTree(*o.children_[i]);
  for (size_t i = 0; i < o.components_.size(); ++i) {
    Component* c = o.components_[i].get();
    // onDestroy is paired with onCreate: a component that was never created goes without it.
    if (c->created_ && c->alive()) {
      if (c->live()) goDead(*c);
      if (config_.playing) c->onDestroy();
    }
    stopRoutines(*c);
    // A null operation cancels every delayed call of the component.
    cancelInvoke(*c, nullptr);
    c->markDead();
  }
  o.transform_.markDead();
  o.markDead();
  listsDirty_ = true;
}

// Marks the component live before onEnable, so the hook may switch it off again; in that case it
// joins no list.
void Engine::goLive(Component& c) {
  c.setLive(true);
  c.onEnable();
  if (!c.live() || !c.alive()) return;  // it disabled itself
  if (!c.started_ && !c.pendingStart_) {
    c.pendingStart_ = true;
    startList_.push_back(&c);
  }
  auto add = [&](unsigned bit, detail::CallList& list) {
    // listed_ records which lists still hold the component. One disabled and enabled again before
    // a compaction is still in its list, and a second entry would get it called twice per pass.
    if ((c.callMask_ & bit) && !(c.listed_ & bit)) {
      c.listed_ |= bit;
      list.push_back(&c);
    }
  };
  add(Component::kCallPhysics, physicsList_);
  add(Component::kCallFrame, frameList_);
  add(Component::kCallAfterFrame, afterFrameList_);
}

// The component stays in the call lists, where dispatch() skips it, until the next compaction.
// Erasing it here would shift a list that may be in the middle of a pass.
void Engine::goDead(Component& c) {
  c.setLive(false);
  listsDirty_ = true;
  c.onDisable();
}

// A component added in play gets onCreate at once, and onEnable too if it is enabled on an active
// object. onStart waits for the next runStarts().
void Engine::componentAttached(Component& c) {
  if (!config_.playing) return;
  c.created_ = true;
  c.onCreate();
  if (c.alive() && c.enabled_ && c.object_->activeInHierarchy() && !c.live()) goLive(c);
}

// wasActive is the state in the hierarchy before the change. Switching an object under an inactive
// parent changes nothing in effect, so no hooks run.
void Engine::objectActivationChanged(SceneObject& o, bool wasActive) {
  if (!config_.playing) return;
  bool isActive = o.activeInHierarchy();
  if (wasActive && !isActive) disableTree(o);
  else if (!wasActive && isActive) enableTree(o);
}

void Engine::componentEnabledChanged(Component& c) {
  // A component not created yet needs nothing here; the step that creates it reads enabled_
  // afterwards.
  if (!config_.playing || !c.created_) return;
  if (c.enabled_ && !c.live() && c.object_->activeInHierarchy() && !c.object_->destroyRequested_) goLive(c);
  else if (!c.enabled_ && c.live()) goDead(c);
}

// Drops entries that are dead, disabled or no longer want the call, keeping the order of the rest.
// It reads every listed component, so it must run while their memory still exists.
void Engine::compactLists() {
  auto clean = [](detail::CallList& list, unsigned bit) {
    std::erase_if(list, [bit](Component* c) {
      bool drop = !c->live() || !c->alive() || !(c->callMask_ & bit);
      // Without clearing the bit, goLive() would take the component for listed and never add it
      // again.
      if (drop) c->listed_ &= ~bit;
      return drop;
    });
  };
  clean(physicsList_, Component::kCallPhysics);
  clean(frameList_, Component::kCallFrame);
  clean(afterFrameList_, Component::kCallAfterFrame);
  std::erase_if(startList_, [](Component* c) {
    bool drop = !c->alive() || !c->live() || c->started_;
    if (drop) c->pendingStart_ = false;
    return drop;
  });
  listsDirty_ = false;
}

// Repeats until no starts are left, since an onStart may bring further components live; those
// start within the same call.
void Engine::runStarts() {
  while (!startList_.empty()) {
    auto batch = std::move(startList_);
    startList_.clear();
    for (Component* c : batch) {
      if (!c->alive()) continue;
      // Cleared before the live test: a component disabled while waiting loses its turn, and its
      // next goLive() queues it anew.
      c->pendingStart_ = false;
      if (!c->live() || c->started_) continue;
      c->started_ = true;
      c->onStart();
    }
  }
}

// Consecutive components of one class are called as a run through their class's own function;
// the order of calls is the list's order either way.
template <unsigned Bit>
void Engine::dispatch(detail::CallList& list) {
  // Components added during the pass wait for the next one; one that stops overriding the call
  // point is dropped from the list at the next compaction.
  const size_t n = list.size();
  detail::t_callDropped = false;
  // The second bound is for a list that shrinks during the pass, as when a call destroys an object
  // at once and the lists are compacted.
  for (size_t i = 0; i < n && i < list.size();) {
    Component* c = list[i];
    if (const detail::CallTable* t = c->callTable(); t && c->live()) {
      // The class's function takes the start index and the end of the pass and returns the index
      // to go on from, so i is not advanced here.
      i = (Bit == Component::kCallPhysics ? t->physics : Bit == Component::kCallFrame ? t->frame : t->afterFrame)(
          list, i, n);
      continue;
    }
    ++i;
    if (!c->live()) continue;
    if constexpr (Bit == Component::kCallPhysics) c->onPhysicsStep();
    else if constexpr (Bit == Component::kCallFrame) c->onFrame();
    else c->afterFrame();
  }
  if (detail::t_callDropped) listsDirty_ = true;
}

void Engine::runPhysicsStep() {
  auto& clk = detail::clock();
  clk.inPhysicsStep = true;
  // Gives components made in an earlier step their onStart before their first onPhysicsStep.
  runStarts();
  dispatch<Component::kCallPhysics>(physicsList_);
  for (System* s : systems_) s->beforePhysicsStep();
  for (System* s : systems_) s->physicsStep(clk.fixedDeltaTime);
  for (System* s : systems_) s->afterPhysicsStep();
  clk.fixedTime += clk.fixedDeltaTime;
  clk.inPhysicsStep = false;
  if (listsDirty_) compactLists();
}

void Engine::frame(float dt) {
  // A frame runs only in a whole scene: a load still in progress ends first.
  if (load_) {
    std::string error;
    runSceneLoad(*load_, Deadline::never(), error);  // without a deadline it ends, or fails with a message
    load_.reset();
    if (!error.empty()) log::error(error);
  }
  auto& clk = detail::clock();
  // Written as a negation so that NaN, for which every comparison is false, becomes 0 along with
  // negative values.
  if (!(dt >= 0)) dt = 0;
  clk.unscaledDeltaTime = dt;
  // timeScale affects game time, and through it physics, delayed calls and GameSeconds waits; the
  // unscaled and real clocks run on regardless.
  clk.deltaTime = dt * clk.timeScale;
  clk.unscaledTime += dt;
  clk.realtime += dt;
  clk.time += clk.deltaTime;
  stats_ = FrameStats{};
  inFrame_ = true;
  double t0 = now();

  for (System* s : systems_) s->beginFrame();
  runStarts();

  // Physics catches up with game time in fixed steps; a long frame does at most the cap.
  double& accumulator = accumulator_;
  accumulator += clk.deltaTime;
  int steps = 0;
  // With a fixed step of 0.02, a frame of 0.05 makes two steps and carries 0.01 over. The small
  // tolerance lets a sum that rounding left a hair under a full step still count as one.
  while (accumulator >= clk.fixedDeltaTime - 1e-9 && steps < config_.maxPhysicsStepsPerFrame) {
    runPhysicsStep();
    accumulator -= clk.fixedDeltaTime;
    ++steps;
  }
  // Time beyond the cap is given up, so one long frame does not burden the following ones. With a
  // cap of 3 and steps of 0.02, a 0.2 frame simulates 0.06 and drops the other 0.14.
  if (steps == config_.maxPhysicsStepsPerFrame && accumulator > clk.fixedDeltaTime) accumulator = 0;
  stats_.physicsSteps = steps;
  // After dropped time, this moves the physics clock forward to game time; it never moves back.
  clk.fixedTime = std::max(clk.fixedTime, clk.time - accumulator);
  double t1 = now();

  // Components that came live during physics get onStart before their first onFrame.
  runStarts();
  dispatch<Component::kCallFrame>(frameList_);
  runInvokes();
  resumeRoutines(false);
  dispatch<Component::kCallAfterFrame>(afterFrameList_);
  for (System* s : systems_) s->afterFrameUpdates();
  double t2 = now();
  for (System* s : systems_) s->render();
  double t3 = now();
  resumeRoutines(true);
  for (System* s : systems_) s->endFrame();
  // After rendering and the end-of-frame routines, so destroys requested anywhere above are
  // carried out in this same frame.
  flushDestroys();
  if (listsDirty_) compactLists();
  Prefs::saveIfDirty();
  ++clk.frameCount;
  inFrame_ = false;
  stats_.physicsSeconds = t1 - t0;
  stats_.logicSeconds = t2 - t1;
  stats_.renderSeconds = t3 - t2;

  if (pendingScene_) {
    int index = *pendingScene_;
    // Cleared before the load, so a loadScene() made by a hook of the new scene is kept for the
    // next frame.
    pendingScene_.reset();
    std::string error;
    // With stepped loads this just begins one. Whatever continueSceneLoad() has not done by the
    // next frame() is finished there in one go.
    if (stepLoads_ ? !beginSceneLoad(index, error) : !loadSceneNow(index, error)) log::error(error);
  }
}

// Loops until both queues are empty, because onDisable and onDestroy may ask for more destruction.
void Engine::flushDestroys() {
  while (!destroyComponents_.empty() || !destroyObjects_.empty()) {
    auto comps = std::move(destroyComponents_);
    destroyComponents_.clear();
    std::vector<Component*> gone;
    for (auto& r : comps) {
      Component* c = r.get();
      if (!c) continue;
      if (c->live()) goDead(*c);
      if (c->created_) c->onDestroy();
      stopRoutines(*c);
      cancelInvoke(*c, nullptr);
      c->markDead();
      gone.push_back(c);
    }
    if (!gone.empty()) {
      // Out of the call lists first, then freed.
      compactLists();
      for (Component* c : gone) std::erase_if(c->sceneObject().components_, [c](auto& p) { return p.get() == c; });
    }
    auto refs = std::move(destroyObjects_);
    destroyObjects_.clear();
    std::vector<SceneObject*> objs;
    for (auto& r : refs)
      if (SceneObject* o = r.get()) objs.push_back(o);
    if (objs.empty()) continue;
    // A child whose parent goes too is freed with the parent.
    if (std::any_of(objs.begin(), objs.end(), [](SceneObject* o) { return o->parent_ != nullptr; })) {
      // Sorted by address for quick lookup while objs keeps the order of the requests for its
      // hooks. If A and its grandchild C are both queued, the climb from C finds A and C is
      // dropped from objs.
      std::vector<SceneObject*> sorted = objs;
      std::sort(sorted.begin(), sorted.end());
      std::erase_if(objs, [&](SceneObject* o) {
        for (SceneObject* p = o->parent_; p; p = p->parent_)
          if (std::binary_search(sorted.begin(), sorted.end(), p)) return true;
        return false;
      });
    }
    for (SceneObject* o : objs) disableTree(*o);
    for (SceneObject* o : objs) destroyTree(*o);
    compactLists();
    // Taken out of their parents' lists in one sweep per list (one at a time is quadratic when
    // many siblings go together), then freed.
    std::vector<std::vector<std::unique_ptr<SceneObject>>*> lists;
    for (SceneObject* o : objs) {
      if (o->parent_) lists.push_back(&o->parent_->children_);
      else if (o->scene_) lists.push_back(&o->scene_->roots_);
    }
    // Siblings name the same list; three children of one parent give three equal pointers, which
    // become one.
    std::sort(lists.begin(), lists.end());
    lists.erase(std::unique(lists.begin(), lists.end()), lists.end());
    std::vector<std::unique_ptr<SceneObject>> owned;
    for (auto* list : lists) {
      // Only the objects just destroyed are dead and still listed.
      for (auto& p : *list)
        if (!p->alive()) owned.push_back(std::move(p));
      // Moving an owner out leaves a null in its slot; these go in one pass and the survivors keep
      // their order.
      std::erase(*list, nullptr);
    }
    // Freed only now, when no list holds the objects any longer.
    owned.clear();
  }
}

// ---- routines ----

RoutineId Engine::startRoutine(Component& owner, Routine r) {
  if (!r.valid()) return {};
  if (!owner.alive() || !owner.object_->activeInHierarchy()) {
    log::warning("a timed routine cannot start on '" + owner.object_->path() + "', which is inactive");
    return {};
  }
  auto e = std::make_unique<RoutineEntry>();
  e->id = nextRoutineId_++;
  e->owner = &owner;
  e->ownerAlive = owner.aliveFlag();
  e->top = r.release();
  // Outside the frame loop the coming frame is already "the next frame".
  e->lastFrame = detail::clock().frameCount - (inFrame_ ? 0 : 1);
  RoutineEntry* raw = e.get();
  routines_.push_back(std::move(e));
  // A routine runs at once up to its first wait, as the caller expects.
  raw->running = true;
  Routine::Handle h = raw->top;
  h.resume();
  while (h.done() && h.promise().parent) {
    Routine::Handle parent = h.promise().parent;
    parent.promise().child = {};
    h.destroy();
    h = parent;
    h.resume();
  }
  // A routine that waits for another has only named it as its child, so the child is run here up
  // to its first wait. If it finishes at once, it is unlinked, destroyed and its parent resumed,
  // which may name a further child; the loop goes on until something really waits.
  while (h.promise().child) {
    h = h.promise().child;
    h.resume();
    while (h.done() && h.promise().parent) {
      Routine::Handle parent = h.promise().parent;
      parent.promise().child = {};
      h.destroy();
      h = parent;
      h.resume();
    }
  }
  raw->running = false;
  // Even a routine that is already over gets an id; its entry is freed by the next
  // resumeRoutines().
  if (raw->top.done()) raw->dead = true;
  return RoutineId{raw->id};
}

// Marks the entry and no more, so a routine may stop itself; resumeRoutines() frees it later. An
// id belonging to another owner is ignored.
void Engine::stopRoutine(Component& owner, RoutineId id) {
  for (auto& r : routines_)
    if (r->id == id.value && r->owner == &owner) r->dead = true;
}
void Engine::stopRoutines(Component& owner) {
  for (auto& r : routines_)
    if (r->owner == &owner) r->dead = true;
}
int Engine::liveRoutineCount() const {
  int n = 0;
  for (auto& r : routines_)
    if (!r->dead && *r->ownerAlive) ++n;
  return n;
}

// Called twice per frame: with false after the delayed calls for the ordinary waits, and with true
// after rendering for EndOfFrame waits alone.
void Engine::resumeRoutines(bool endOfFrame) {
  auto& clk = detail::clock();
  // Fixed up front: routines started during the pass have already run to their first wait and are
  // not resumed again in it.
  const size_t n = routines_.size();
  for (size_t i = 0; i < n; ++i) {
    RoutineEntry* e = routines_[i].get();
    if (e->dead || !*e->ownerAlive) {
      e->dead = true;
      continue;
    }
    // Go down to the innermost routine, as the ones above it are merely waiting for their child.
    Routine::Handle h = e->top;
    while (h.promise().child) h = h.promise().child;
    const RoutineWait& w = h.promise().wait;
    bool ready = false;
    switch (w.kind) {
      case RoutineWait::Kind::NextFrame: ready = !endOfFrame && clk.frameCount > e->lastFrame; break;
      // Game time stands still at a timeScale of 0, so this wait does too; RealSeconds goes on.
      case RoutineWait::Kind::GameSeconds: ready = !endOfFrame && clk.time >= w.until; break;
      case RoutineWait::Kind::RealSeconds: ready = !endOfFrame && clk.realtime >= w.until; break;
      case RoutineWait::Kind::EndOfFrame: ready = endOfFrame; break;
      case RoutineWait::Kind::Until: ready = !endOfFrame && (!w.predicate || w.predicate()); break;
      case RoutineWait::Kind::Child: ready = false; break;
    }
    if (!ready) continue;
    e->running = true;
    e->lastFrame = clk.frameCount;
    h.resume();
    for (;;) {
      // The body just run may have stopped the routine or destroyed its owner, and then neither
      // its parent nor a new child may run.
      if (e->dead || !*e->ownerAlive) break;
      if (h.done()) {
        Routine::Handle parent = h.promise().parent;
        if (!parent) break;
        // Unlinked before it is destroyed, so the parent keeps no handle to a freed coroutine.
        parent.promise().child = {};
        h.destroy();
        h = parent;
        h.resume();
        continue;
      }
      if (h.promise().child) {
        h = h.promise().child;
        h.resume();
        continue;
      }
      break;
    }
    e->running = false;
    if (e->top.done()) e->dead = true;
  }
  // Free finished and stopped routines, innermost first.
  std::erase_if(routines_, [](const std::unique_ptr<RoutineEntry>& e) {
    // A dead routine still executing, for instance one whose own code unloaded the scene, is left
    // for a later pass.
    if (!e->dead || e->running) return false;
    Routine::Handle h = e->top;
    std::vector<Routine::Handle> chain;
    for (; h; h = h.promise().child) chain.push_back(h);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) it->destroy();
    return true;
  });
}

// ---- delayed calls ----

void Engine::invoke(Component& c, const std::string& op, float delay, float repeat) {
  if (!c.type() || !c.type()->op(op)) {
    log::warning("cannot call '" + op + "' later on '" + c.object_->path() + "': " + c.typeName() +
                 " has no such operation");
    return;
  }
  invokes_.push_back({Ref<Component>(&c), op, detail::clock().time + std::max(0.0f, delay), repeat, false});
}
void Engine::cancelInvoke(Component& c, const std::string* op) {
  for (auto& i : invokes_)
    if (i.target.get() == &c && (!op || i.op == *op)) i.dead = true;
}
bool Engine::isInvoking(const Component& c, const std::string& op) const {
  for (auto& i : invokes_)
    if (!i.dead && i.target.get() == &c && i.op == op) return true;
  return false;
}
void Engine::runInvokes() {
  double t = detail::clock().time;
  // Calls added by the operations below wait for the next frame. Entries are reached by index and
  // op is copied because such an addition may move the vector's storage.
  const size_t n = invokes_.size();
  for (size_t k = 0; k < n; ++k) {
    if (invokes_[k].dead || invokes_[k].due > t) continue;
    Component* c = invokes_[k].target.get();
    if (!c) {
      invokes_[k].dead = true;
      continue;
    }
    std::string op = invokes_[k].op;
    // Rescheduled before the call, so a cancelInvoke() from inside it has the last word. The next
    // time counts from the due time, not from now: due at 1.0 with repeat 0.5 and run at 1.2, it
    // comes again at 1.5. An entry runs at most once per frame, and a repeat of 0 is raised to
    // 0.001.
    if (invokes_[k].repeat >= 0) invokes_[k].due += std::max(invokes_[k].repeat, 0.001f);
    else invokes_[k].dead = true;
    c->type()->call(c->type()->self(c), op, Arg{});
  }
  std::erase_if(invokes_, [](const InvokeEntry& i) { return i.dead; });
}

}  // namespace platform
