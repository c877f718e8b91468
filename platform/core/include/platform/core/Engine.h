#pragma once
// The engine: the active scene, the frame loop and its call points, copies, destruction,
// timed routines and delayed calls. One engine is current at a time.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Asset.h"
#include "platform/core/Content.h"
#include "platform/core/Deadline.h"
#include "platform/core/Registry.h"
#include "platform/core/Routine.h"
#include "platform/core/SceneObject.h"

namespace platform {

// An engine service called at fixed points of the frame (input, physics, audio, rendering).
class System {
 public:
  virtual ~System() = default;
  virtual void beginFrame() {}              // before anything else in a frame (input)
  virtual void beforePhysicsStep() {}       // after the components' physics step
  virtual void physicsStep(float /*dt*/) {} // the world steps here
  virtual void afterPhysicsStep() {}        // trigger reports
  virtual void afterFrameUpdates() {}       // after every afterFrame (layout)
  virtual void render() {}
  virtual void endFrame() {}                // after end-of-frame routines
  virtual void sceneUnloading() {}
};

class Scene {
 public:
  int index = -1;
  std::string name;
  std::string file;
  const std::vector<std::unique_ptr<SceneObject>>& roots() const { return roots_; }

 private:
  friend class Engine;
  friend class SceneObject;
  friend class Transform;
  std::vector<std::unique_ptr<SceneObject>> roots_;
};

struct EngineConfig {
  std::string contentDir;        // empty: $TRAIN_CONTENT_DIR or ./content
  float fixedDeltaTime = 0.02f;
  int maxPhysicsStepsPerFrame = 8;
  bool playing = true;           // false for authoring tools: no call points, destroy at once
};

struct Pose {
  Vec3 position{0.0f};
  Quat rotation{1, 0, 0, 0};
};

class Engine {
 public:
  explicit Engine(EngineConfig config = {});
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  static Engine& current();
  static Engine* currentOrNull();

  bool playing() const { return config_.playing; }
  const EngineConfig& config() const { return config_; }
  void addSystem(System* s);
  void removeSystem(System* s);
  template <class T> T* system() const {
    for (System* s : systems_)
      if (auto* t = dynamic_cast<T*>(s)) return t;
    return nullptr;
  }

  // ---- scenes ----
  Scene& scene() { return *scene_; }
  int activeSceneIndex() const { return scene_->index; }
  // Path of scene N's file from content/scenes/index.json; empty if there is none.
  std::string scenePath(int index) const;
  int sceneCount() const;
  // Replaces the active scene at the end of this frame.
  void loadScene(int index);
  // Replaces it now (start-up, tests); false with the loader's message in `error`.
  bool loadSceneNow(int index, std::string& error);
  bool loadSceneFile(const std::string& path, std::string& error, int index = -1);
  // Loads a scene from a document held in memory (tests, tools).
  bool loadSceneDocument(const json& document, const std::string& name, std::string& error);
  // Loads in steps, so a browser page keeps drawing: the loop continues a load between frames, and
  // with this on, loadScene's change also begins at the end of the frame and continues so.
  void setSceneLoadsInSteps(bool on) { stepLoads_ = on; }
  // Begins replacing the active scene; false, with the reason, when there is no such scene.
  bool beginSceneLoad(int index, std::string& error);
  bool sceneLoading() const { return load_ != nullptr; }
  // Continues the load for about `budgetSeconds`; true once it has ended, with the loader's
  // message in `error` if it failed (the old scene then stays). A frame first ends the load.
  bool continueSceneLoad(double budgetSeconds, std::string& error);
  float sceneLoadProgress() const;  // 0 … 1

  // Destroys the active scene with its call points while the systems are still there; the app
  // calls it before its systems go.
  void shutdown();

  // ---- objects ----
  SceneObject* createObject(std::string name, SceneObject* parent = nullptr);
  // Copies of a template or a live object; references inside the copy point into the copy.
  SceneObject* instantiate(const SceneObject& original, SceneObject* parent = nullptr);
  SceneObject* instantiate(const SceneObject& original, const Pose& pose, SceneObject* parent = nullptr);
  SceneObject* instantiate(const Template& t, SceneObject* parent = nullptr);
  SceneObject* instantiate(const Template& t, const Pose& pose, SceneObject* parent = nullptr);
  // While playing, destruction happens at the end of the frame; in authoring tools at once.
  void destroy(SceneObject* o);
  void destroy(Component* c);
  void destroyImmediate(SceneObject* o);
  // Moves a root object into the scene tree (objects made by code before a scene loaded).
  void adopt(std::unique_ptr<SceneObject> o);

  SceneObject* find(std::string_view nameOrPath) const;
  SceneObject* findWithTag(std::string_view tag) const;
  std::vector<SceneObject*> findAllWithTag(std::string_view tag) const;
  template <class T> T* findObjectOfType(bool includeInactive = false) const {
    for (auto& r : scene_->roots())
      if (auto* t = r->getComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T> std::vector<T*> findObjectsOfType(bool includeInactive = false) const {
    std::vector<T*> out;
    for (auto& r : scene_->roots()) {
      auto v = r->getComponentsInChildren<T>(includeInactive);
      out.insert(out.end(), v.begin(), v.end());
    }
    return out;
  }

  // ---- the frame ----
  // Runs one frame of `dt` seconds of real time.
  void frame(float dt);
  // Runs the scene's start-up (onCreate, onEnable) for objects loaded but not yet created.
  void awaken(SceneObject& root);

  // ---- routines and delayed calls ----
  RoutineId startRoutine(Component& owner, Routine r);
  void stopRoutine(Component& owner, RoutineId id);
  void stopRoutines(Component& owner);
  int liveRoutineCount() const;
  void invoke(Component& c, const std::string& op, float delay, float repeat);
  void cancelInvoke(Component& c, const std::string* op);
  bool isInvoking(const Component& c, const std::string& op) const;

  // Lets the app count frame parts (simulation, logic, render) for --stats.
  struct FrameStats {
    double physicsSeconds = 0, logicSeconds = 0, renderSeconds = 0;
    int physicsSteps = 0;
  };
  const FrameStats& lastFrameStats() const { return stats_; }

  // Internal bookkeeping called by SceneObject/Component.
  void componentAttached(Component& c);
  void objectActivationChanged(SceneObject& o, bool wasActive);
  void componentEnabledChanged(Component& c);

 private:
  struct RoutineEntry;
  struct InvokeEntry;
  void runStarts();
  void runPhysicsStep();
  template <unsigned Bit> void dispatch(detail::CallList& list);
  void resumeRoutines(bool endOfFrame);
  void runInvokes();
  void flushDestroys();
  void compactLists();
  void goLive(Component& c);
  void goDead(Component& c);
  void createTree(SceneObject& o);
  void enableTree(SceneObject& o);
  void disableTree(SceneObject& o);
  void destroyTree(SceneObject& o);
  void unloadScene();
  struct SceneLoad;
  std::unique_ptr<SceneLoad> startSceneLoad(int index, std::string& error);
  bool runSceneLoad(SceneLoad& load, Deadline deadline, std::string& error);
  struct TreeWalk;
  bool createStep(TreeWalk& walk, Deadline deadline);
  bool enableStep(TreeWalk& walk, Deadline deadline);
  std::unique_ptr<SceneObject> detach(SceneObject& o);
  SceneObject* attachTo(std::unique_ptr<SceneObject> o, SceneObject* parent);
  SceneObject* placeCopy(std::unique_ptr<SceneObject> copy, SceneObject* parent, const Pose* pose);

  EngineConfig config_;
  std::vector<System*> systems_;
  std::unique_ptr<Scene> scene_;
  detail::CallList physicsList_, frameList_, afterFrameList_;
  std::vector<Component*> startList_;
  bool listsDirty_ = false;
  std::vector<std::unique_ptr<RoutineEntry>> routines_;
  std::vector<InvokeEntry> invokes_;
  std::vector<Ref<SceneObject>> destroyObjects_;
  std::vector<Ref<Component>> destroyComponents_;
  std::optional<int> pendingScene_;
  std::unique_ptr<SceneLoad> load_;
  bool stepLoads_ = false;
  int nextRoutineId_ = 1;
  double accumulator_ = 0;
  bool inFrame_ = false;
  FrameStats stats_;
  Engine* previous_ = nullptr;
};

}  // namespace platform
