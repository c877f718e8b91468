#include "GameRun.h"

#include <cstring>
#include <filesystem>
#include <unistd.h>

#include "game/StartupMode.h"
#include "train/EngineParts.h"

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

std::uint64_t GameRun::bodyHash() const {
  // FNV-1a over the bit patterns: equal runs give equal numbers, any drift changes it.
  std::uint64_t h = 1469598103934665603ull;
  auto mix = [&h](float f) {
    std::uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    for (int i = 0; i < 4; ++i) h = (h ^ ((bits >> (8 * i)) & 0xff)) * 1099511628211ull;
  };
#if TRAIN_HAS_PHYSICS
  for (auto* b : engine.findObjectsOfType<physics::Rigidbody>()) {
    const Vec3 p = b->transform().position(), v = b->velocity();
    for (float f : {p.x, p.y, p.z, v.x, v.y, v.z}) mix(f);
  }
#endif
  return h;
}

}  // namespace e2e
