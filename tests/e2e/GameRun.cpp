/*
 * Runs the game for end-to-end tests with scripted input, a fixed seed and a preferences file of
 * its own. The constructor registers the systems and loads the scene, and the destructor takes
 * both down again. placeTrainAt moves the start objects along the track, and frames advances the
 * game by steps of equal length. A failure in the constructor leaves its reason in error, so a
 * caller looks there before going on.
 */
#include "GameRun.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <unistd.h>

#include "game/StateHash.h"
#include "world/Spline.h"

namespace e2e {

using namespace platform;

GameRun::GameRun(const std::string& scriptFile, std::uint64_t seed, System* physics) : physics_(physics) {
  // Counts runs within the process, so that two runs get different preferences files.
  static int runs = 0;
  prefsFile_ = (std::filesystem::temp_directory_path() /
                ("e2e_prefs_" + std::to_string(::getpid()) + "_" + std::to_string(++runs) + ".json"))
                   .string();
  std::filesystem::remove(prefsFile_);
  Prefs::open(prefsFile_);
  Prefs::setString("GAME-MODE", "FREEBUILD");  // the game scene starts in free build
  // Seeded before the scene loads, so random choices made while loading repeat too.
  Random::seed(seed);
  backend_ = input::ScriptedInputBackend::load(scriptFile, error);
  if (!backend_) return;
  input_ = std::make_unique<input::InputSystem>(backend_.get());
  engine.addSystem(input_.get());
  engine.addSystem(&ui_);
  engine.addSystem(&audio_);
  engine.addSystem(&fx_);
  ui_.setScreenSize({1280, 720});
  if (physics_) engine.addSystem(physics_);
  engine.loadSceneNow(1, error);
}

GameRun::~GameRun() {
  // The scene is emptied while the systems are still registered, and they then leave in the
  // reverse of the order they were added.
  engine.loadSceneDocument(json{{"objects", json::array()}}, "empty", error);
  if (physics_) engine.removeSystem(physics_);
  engine.removeSystem(&fx_);
  engine.removeSystem(&audio_);
  engine.removeSystem(&ui_);
  if (input_) engine.removeSystem(input_.get());
  std::filesystem::remove(prefsFile_);
}

bool GameRun::placeTrainAt(float s) {
  // The main line as one dense closed polyline, its pieces in order, with distances along it.
  std::vector<Varnock::Splines::Spline*> pieces;
  for (auto* sp : engine.findObjectsOfType<Varnock::Splines::Spline>())
    if (sp->sceneObject().name().rfind("Track ", 0) == 0) pieces.push_back(sp);
  if (pieces.empty()) return false;
  std::sort(pieces.begin(), pieces.end(), [](auto* a, auto* b) { return a->sceneObject().name() < b->sceneObject().name(); });
  std::vector<Vec3> pts;
  std::vector<float> along;
  for (auto* sp : pieces) {
    const int n = std::max(8, static_cast<int>(sp->Length() / 0.25f));
    // Later pieces skip their first point, which repeats the end of the piece before and would
    // give a segment without direction. A length of 10 gives 40 steps.
    for (int i = pts.empty() ? 0 : 1; i <= n; ++i) {
      pts.push_back(sp->GetPoint(static_cast<float>(i) / n));
      along.push_back(along.empty() ? 0.0f : along.back() + glm::length(pts.back() - pts[pts.size() - 2]));
    }
  }
  const float length = along.back();
  auto put = [&](SceneObject* o, float at) {
    if (!o) return false;
    // The second fmod brings negative distances into range: on a line of 1000, -30 becomes 970 and
    // 1030 becomes 30.
    at = std::fmod(std::fmod(at, length) + length, length);
    // The cap at the last but one point keeps pts[i + 1] inside the list.
    const size_t i = std::min<size_t>(std::lower_bound(along.begin(), along.end(), at) - along.begin(), pts.size() - 2);
    const Vec3 dir = math::normalized(pts[i + 1] - pts[i]);
    o->transform().setPositionAndRotation(pts[i] + Vec3(0, 0.6f + 1.5f, 0), math::lookRotation(dir));
    return true;
  };
  SceneObject* startObj = engine.find("Locomotive start");
  if (!startObj) return false;
  // Read before put moves the object, because the distances below are measured from the old place.
  const Vec3 start = startObj->transform().position();
  if (!put(startObj, s)) return false;
  // Each segment's choices keep their distance behind the locomotive (couplers 18 m and 14 m
  // apart, so the choices stand where that vehicle goes).
  SceneObject* choices = nullptr;  // inactive, so looked up among the roots
  for (auto& root : engine.scene().roots())
    if (root->name() == "Wagon choices") choices = root.get();
  if (!choices) return false;
  for (auto& holder : choices->children()) {
    const float behind = glm::length(holder->transform().position() - start);
    if (!put(holder.get(), s - behind)) return false;
  }
  return true;
}

void GameRun::frames(int n) {
  for (int i = 0; i < n; ++i) {
    engine.frame(1.0f / 60.0f);
    seconds_ += 1.0f / 60.0f;
  }
}

Varnock::RailroadSystem::TrainController_v3* GameRun::locomotive() const {
  DemoUI_v3* p = panel();
  return p ? p->train.get() : nullptr;
}

std::uint64_t GameRun::bodyHash() const { return game::bodyStateHash(engine); }

}  // namespace e2e
