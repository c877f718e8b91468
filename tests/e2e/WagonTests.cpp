#include <gtest/gtest.h>
#include "GameRun.h"
#include "platform/physics/PhysicsSystem.h"
#include "train/Wagon_v3.h"
using namespace platform;
TEST(Probe, Consists) {
  log::setEcho(false);
  for (int seed = 1; seed <= 14; ++seed) {
    physics::PhysicsSystem world;
    e2e::GameRun run(std::string(E2E_SCRIPTS) + "/idle.txt", seed, &world);
    run.frames(2);
    std::string s;
    for (auto* w : run.engine.findObjectsOfType<Varnock::RailroadSystem::Wagon_v3>()) s += w->sceneObject().name() + ", ";
    std::printf("seed %d: %s\n", seed, s.c_str());
  }
}
