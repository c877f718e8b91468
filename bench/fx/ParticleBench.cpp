// Particle update cost per particle for 10 000 live particles, against a plain loop that only
// moves the same particles.
#include <vector>

#include "common/RatioReporter.h"
#include "platform/fx/ParticleEmitter.h"
#include "platform/fx/ParticleSimulation.h"
#include "platform/core/SceneObject.h"  // the renderer's Texture.h needs it complete
#include "platform/render/DrawLists.h"

using namespace platform;
using namespace platform::fx;

namespace {

constexpr int kLive = 10000;
constexpr float kDt = 1.0f / 60.0f;

// The common start of the benchmarks: kLive particles emitted at once from a fixed seed. A
// lifetime of 1e9 s and an emission rate of 0 keep their number unchanged however many steps are
// timed, so the cost per particle stays comparable.
ParticleSimulation makeSim(bool curves) {
  ParticleSimulation s(99);
  s.settings.maxParticles = kLive * 2;
  s.settings.startLifetime = RandomRange(1e9f);
  s.settings.startSpeed = RandomRange(1, 3);
  s.settings.gravityModifier = 0.2f;
  s.settings.rateOverTime = 0;
  if (curves) {
    s.tables.colour = s.tables.size = true;
    // Fills kSize + 1 entries, both ends included; an index of 32 gives an alpha of 0.5 and a size
    // of 1.5.
    for (int i = 0; i <= LifetimeTables::kSize; ++i) {
      s.tables.colours[i] = Vec4(1, 1, 1, 1.0f - i / 64.0f);
      s.tables.sizes[i] = 1.0f + i / 64.0f;
    }
  }
  s.setEmitterFrame(Mat4(1.0f));
  s.emit(kLive);
  return s;
}

void PlainLoop(benchmark::State& state) {
  ParticleSimulation s = makeSim(false);
  std::vector<Particle>& ps = s.particles();
  for (auto _ : state) {
    for (Particle& p : ps) {
      p.age += kDt;
      p.position += p.velocity * kDt;
    }
    // Makes the compiler treat the writes as seen, so it cannot drop the work.
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kLive);
}

void SimulationStep(benchmark::State& state) {
  ParticleSimulation s = makeSim(false);
  for (auto _ : state) {
    s.step(kDt);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kLive);
}

void SimulationStepWithCurves(benchmark::State& state) {
  ParticleSimulation s = makeSim(true);
  for (auto _ : state) {
    s.step(kDt);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kLive);
}

// About 10 000 alive at any time: a 1 s life and 10 000 born a second, so each step both
// removes and spawns about 167.
void SimulationSteadyState(benchmark::State& state) {
  ParticleSimulation s = makeSim(true);
  // The particles from makeSim would live on for 1e9 s, so they must go before the short lifetime
  // takes over.
  s.clear();
  s.settings.startLifetime = RandomRange(1.0f);
  s.settings.rateOverTime = kLive;
  // 120 steps are 2 s, twice the lifetime, so deaths balance births before timing starts.
  for (int i = 0; i < 120; ++i) s.step(kDt);
  for (auto _ : state) {
    s.step(kDt);
    benchmark::ClobberMemory();
  }
  state.counters["alive"] = s.count();
  // The number alive settles near kLive but need not equal it, so the count at the end stands for
  // all iterations.
  state.SetItemsProcessed(state.iterations() * s.count());
}

// What the renderer is handed each frame, on top of the step.
void StepAndBatch(benchmark::State& state) {
  ParticleSimulation s = makeSim(true);
  // One batch is refilled in every iteration, not built anew.
  render::ParticleBatch batch;
  for (auto _ : state) {
    s.step(kDt);
    fillParticleBatch(s, batch);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kLive);
}

BENCHMARK(PlainLoop);
BENCHMARK(SimulationStep);
BENCHMARK(SimulationStepWithCurves);
BENCHMARK(SimulationSteadyState);
BENCHMARK(StepAndBatch);

}  // namespace

int main(int argc, char** argv) {
  // The names must match the benchmark functions exactly: median returns 0 for an unknown one and
  // its ratio is left out. A ratio of 3 means three times the cost of only moving the particles.
  return bench::runWithRatios(argc, argv,
                              {{"step / plain loop", "SimulationStep", "PlainLoop"},
                               {"step with colour and size curves / plain loop", "SimulationStepWithCurves", "PlainLoop"},
                               {"steady state (deaths and births) / plain loop", "SimulationSteadyState", "PlainLoop"},
                               {"step and batch for the renderer / plain loop", "StepAndBatch", "PlainLoop"}});
}
