// Frame dispatch and template copies of the engine core against plain C++ doing the same work.
#include <memory>
#include <vector>

#include "common/RatioReporter.h"
#include "platform/core/Core.h"

using namespace platform;

namespace {

class Spinner : public Component {
 public:
  float angle = 0;
  void onFrame() override { angle += 0.5f; }
  static void describe(TypeBuilder<Spinner>& t) { t.field("angle", &Spinner::angle); }
};
PLATFORM_REGISTER(Spinner);

class Quiet : public Component {};  // overrides nothing: the engine must not pay for it

struct PlainBase {
  virtual ~PlainBase() = default;
  virtual void update() = 0;
};
struct PlainSpinner : PlainBase {
  float angle = 0;
  void update() override { angle += 0.5f; }
};

// The same objects under a base of their own with a second class that no loop makes, so the
// compiler cannot prove what an object is and the loop keeps its virtual calls.
struct KeptBase {
  virtual ~KeptBase() = default;
  virtual void update() = 0;
};
struct KeptSpinner : KeptBase {
  float angle = 0;
  void update() override { angle += 0.5f; }
};
struct KeptOther : KeptBase {
  float angle = 0;
  void update() override { angle -= 0.5f; }
};

constexpr int kCount = 10000;

void FrameDispatch(benchmark::State& state) {
  Engine engine;
  for (int i = 0; i < kCount; ++i) {
    SceneObject* o = engine.createObject("o");
    o->addComponent<Spinner>();
    o->addComponent<Quiet>();
  }
  engine.frame(0.0f);
  for (auto _ : state) engine.frame(0.0f);
  state.SetItemsProcessed(state.iterations() * kCount);
}

void PlainVirtualLoop(benchmark::State& state) {
  std::vector<std::unique_ptr<PlainBase>> objects;
  for (int i = 0; i < kCount; ++i) objects.push_back(std::make_unique<PlainSpinner>());
  for (auto _ : state) {
    for (auto& o : objects) o->update();
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}

// The same loop with the virtual call kept. PlainVirtualLoop's objects are all of one class the
// compiler can see, so it calls them directly and inlines the call, as the engine's runs of one class
// do; this one shows what an actual virtual call per object costs.
void PlainVirtualCallsKept(benchmark::State& state) {
  std::vector<std::unique_ptr<KeptBase>> objects;
  bool other = false;
  benchmark::DoNotOptimize(other);
  for (int i = 0; i < kCount; ++i) {
    if (other) objects.push_back(std::make_unique<KeptOther>());
    else objects.push_back(std::make_unique<KeptSpinner>());
  }
  for (auto _ : state) {
    for (auto& o : objects) o->update();
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}

void TemplateCopyAndDestroy(benchmark::State& state) {
  Engine engine;
  SceneObject* original = engine.createObject("T");
  original->addComponent<Spinner>();
  original->setActive(false);
  for (auto _ : state) {
    for (int i = 0; i < kCount; ++i) engine.destroy(engine.instantiate(*original));
    engine.frame(0.0f);
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}

void PlainNewAndDelete(benchmark::State& state) {
  for (auto _ : state) {
    std::vector<std::unique_ptr<PlainSpinner>> v;
    v.reserve(kCount);
    for (int i = 0; i < kCount; ++i) v.push_back(std::make_unique<PlainSpinner>());
    benchmark::DoNotOptimize(v.data());
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}

BENCHMARK(FrameDispatch);
BENCHMARK(PlainVirtualLoop);
BENCHMARK(PlainVirtualCallsKept);
BENCHMARK(TemplateCopyAndDestroy)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainNewAndDelete)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return bench::runWithRatios(argc, argv,
                              {{"frame dispatch / plain virtual loop", "FrameDispatch", "PlainVirtualLoop"},
                               {"frame dispatch / plain loop, virtual call kept", "FrameDispatch",
                                "PlainVirtualCallsKept"},
                               {"template copy+destroy / plain new+delete", "TemplateCopyAndDestroy", "PlainNewAndDelete"}});
}
