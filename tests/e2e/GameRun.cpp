#include "GameRun.h"

#include <filesystem>
#include <unistd.h>

#include "game/StartupMode.h"
#include "game/StateHash.h"
#include "world/Spline.h"

namespace e2e {

using namespace platform;

GameRun::GameRun(const std::string& scriptFile, std::uint64_t seed, System* physics) : physics_(physics) {
  static int runs = 0;
  prefsFile_ = (std::filesystem::temp_directory_path() /
                ("e2e_prefs_" + std::to_string(::getpid()) + "_" + std::to_string(++runs) + ".json"))
                   .string();
  std::filesystem::remove(prefsFile_);
  Prefs::open(prefsFile_);
  game::defaultToFreeBuild();
  Random::seed(seed);
  backend_ = input::ScriptedInputBackend::load(scriptFile, error);
  if (!backend_) return;
  input_ = std::make_unique<input::InputSystem>(backend_.get());
  engine.addSystem(input_.get());
  engine.addSystem(&ui_);
  ui_.setScreenSize({1280, 720});
  if (physics_) engine.addSystem(physics_);
  engine.loadSceneNow(1, error);
}

GameRun::~GameRun() {
  engine.loadSceneDocument(json{{"objects", json::array()}}, "empty", error);
  if (physics_) engine.removeSystem(physics_);
  engine.removeSystem(&ui_);
  if (input_) engine.removeSystem(input_.get());
  std::filesystem::remove(prefsFile_);
}

bool GameRun::placeTrainAt(float x) {
  // The point of the main line's straight at `x`, and its direction there.
  auto onStraight = [&](float px, Vec3& p, Vec3& dir) {
    for (auto* s : engine.findObjectsOfType<Varnock::Splines::Spline>()) {
      if (s->sceneObject().name().rfind("Track ", 0) != 0) continue;
      const Vec3 a = s->GetPoint(0), b = s->GetPoint(1);
      if (std::abs(a.z) > 0.01f || std::abs(b.z) > 0.01f || px < a.x || px > b.x) continue;
      float lo = 0, hi = 1;
      for (int i = 0; i < 40; ++i) (s->GetPoint((lo + hi) / 2).x < px ? lo : hi) = (lo + hi) / 2;
      p = s->GetPoint(lo);
      dir = math::normalized(s->GetDirection(lo));
      return true;
    }
    return false;
  };
  auto put = [&](SceneObject* o, float px) {
    Vec3 p, dir;
    if (!o || !onStraight(px, p, dir)) return false;
    o->transform().setPositionAndRotation(p + Vec3(0, 0.6f + 1.5f, 0), math::lookRotation(dir));
    return true;
  };
  if (!put(engine.find("Locomotive start"), x)) return false;
  // Couplers 18 m and 14 m apart: each segment's choices stand where that wagon goes.
  SceneObject* choices = nullptr;  // inactive, so looked up among the roots
  for (auto& root : engine.scene().roots())
    if (root->name() == "Wagon choices") choices = root.get();
  if (!choices) return false;
  for (auto& holder : choices->children()) {
    int segment = -1;
    if (std::sscanf(holder->name().c_str(), "Segment %d", &segment) != 1 || !put(holder.get(), x - 16.0f - 14.0f * segment))
      return false;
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
