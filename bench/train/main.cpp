// The train's own per-step work (locomotives, wagons, wheels, bogies, sound and effects) against
// the physics step itself, for a locomotive with 10 and 50 wagons running on the rail-guidance
// test track, measured side by side in one run.
#include <chrono>
#include <cstdio>

#include "TrackScene.h"

using Clock = std::chrono::steady_clock;

namespace {

// Registered before and after the physics system: the time between its marks is the physics step.
struct Mark : platform::System {
  double* at;
  bool start;
  Mark(double* a, bool s) : at(a), start(s) {}
  static double now() { return std::chrono::duration<double>(Clock::now().time_since_epoch()).count(); }
  void beforePhysicsStep() override {
    if (start) *at = now();
  }
  void afterPhysicsStep() override {
    if (!start) *at = now();
  }
};

}  // namespace

int main() {
  platform::log::setEcho(false);
  std::printf("%-8s %16s %18s %12s\n", "wagons", "train us/step", "physics us/step", "train/phys");
  for (int wagons : {10, 50}) {
    double a = 0, b = 0;
    Mark begin(&a, true), end(&b, false);
    TrackScene scene;
    // The marks must sit around the physics system in the engine's list.
    scene.engine.removeSystem(&scene.physics);
    scene.engine.removeSystem(&scene.audio);
    scene.engine.addSystem(&begin);
    scene.engine.addSystem(&scene.physics);
    scene.engine.addSystem(&end);
    scene.engine.addSystem(&scene.audio);
    auto* loco = scene.placeTrain(1200, wagons);
    if (!loco) {
      std::fprintf(stderr, "train_step_cost: cannot place the train from content/templates\n");
      return 1;
    }
    scene.run(1);
    loco->ToggleEngine();
    loco->Acceleration(1);
    scene.run(5);
    const int steps = 2000;
    double physics = 0, total = 0;
    for (int i = 0; i < steps; ++i) {
      const auto t0 = Clock::now();
      scene.engine.frame(0.02f);
      total += std::chrono::duration<double>(Clock::now() - t0).count();
      physics += b - a;
    }
    const double train = total - physics;
    std::printf("%-8d %16.1f %18.1f %11.1f%%\n", wagons, 1e6 * train / steps, 1e6 * physics / steps,
                100.0 * train / physics);
    scene.engine.removeSystem(&begin);
    scene.engine.removeSystem(&end);
  }
  return 0;
}
