// The train's own per-step work (locomotive, wagons, wheels, bogies, sound and effects) for a
// locomotive with 50 wagons, against the physics world's step for a train of the same length on
// the rail-guidance test track, measured in one run and printed side by side.
#include <chrono>
#include <cstdio>
#include <string>

#include "RailScene.h"

using Clock = std::chrono::steady_clock;

// In TrainCost.cpp, which builds against the vehicle stand-in rather than the physics world.
double trainStepMicros(int wagons, int steps);

namespace {

// Microseconds per physics step of the Bullet world with a guided train on the test track.
double physicsStepMicros(int wagons, int steps) {
  platform::physics::World world;
  railscene::configureWorld(world);
  railscene::TestTrack track(world);
  auto at = [&](double s) { return track.main().frame(s); };
  railscene::Train train(world, railscene::makeTrain(wagons), at, 1200.0, true);
  const float dt = 0.02f;
  for (int i = 0; i < 100; ++i) {
    train.physicsStep(dt, 60 / 3.6f, 1.0f, 1.0f);
    world.step(dt);
  }
  double total = 0;
  for (int i = 0; i < steps; ++i) {
    train.physicsStep(dt, 60 / 3.6f, 1.0f, 1.0f);
    const auto t0 = Clock::now();
    world.step(dt);
    total += std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
  }
  return total / steps;
}

}  // namespace

int main() {
  std::printf("%-8s %16s %16s %10s\n", "wagons", "train us/step", "physics us/step", "train/phys");
  for (int wagons : {10, 50}) {
    const int steps = 3000;
    const double train = trainStepMicros(wagons, steps);
    const double physics = physicsStepMicros(wagons, steps);
    if (train < 0) return 1;
    std::printf("%-8d %16.1f %16.1f %9.1f%%\n", wagons, train, physics, 100.0 * train / physics);
  }
  return 0;
}
