// The wagon panel's rebuild for a 50-wagon train (at every coupling and stopper halt) against
// making the same 50 copies of the button template bare, and against a 60 Hz frame.
#include <cstdlib>
#include <memory>

#include "common/RatioReporter.h"
#include "game/UIWagonManager.h"
#include "game/WagonDetails.h"
#include "platform/core/Core.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "train/TrainController_v3.h"
#include "train/Wagon_v3.h"

using namespace platform;

namespace {

// Both benchmarks use this count, but the 50 in their names and in the ratio's label is plain text
// and has to be changed along with it.
constexpr int kWagons = 50;

// The scene both benchmarks share: a panel with its holder, text and button template, and a
// locomotive whose wagon list is filled by hand.
struct Panel {
  Engine engine;
  UIWagonManager* manager = nullptr;
  SceneObject* holder = nullptr;
  Template button;
  Panel() {
    log::setEcho(false);
    std::string error;
    button = Template(AssetDatabase::get().load<TemplateAsset>("templates/wagon_button.json", error));
    // The comma keeps both calls under the if: without the template there is nothing to measure,
    // so the process ends.
    if (!button) std::fprintf(stderr, "bench_wagon_panel: %s\n", error.c_str()), std::exit(1);
    SceneObject* p = engine.createObject("Wagon panel");
    holder = engine.createObject("Holder", p);
    manager = p->addComponent<UIWagonManager>();
    manager->uiParent.reset(holder->addComponent<ui::RectTransform>());
    manager->uiTemplate = button;
    manager->txtWagonNymbers = engine.createObject("Count", p)->addComponent<ui::Text>();
    auto* loco = engine.createObject("Locomotive")->addComponent<Varnock::RailroadSystem::TrainController_v3>();
    auto icon = std::make_shared<render::Texture>(4, 4);
    for (int i = 0; i < kWagons; ++i) {
      SceneObject* w = engine.createObject("Wagon " + std::to_string(i));
      w->addComponent<WagonDetails>()->UIIcon = icon;
      loco->wagons.emplace_back(w->addComponent<Varnock::RailroadSystem::Wagon_v3>());
    }
    manager->train.reset(loco);
    // The new objects' first frame runs here, outside the measured loop.
    engine.frame(0.0f);
  }
};

void DrawUIIcons50(benchmark::State& state) {
  Panel p;
  for (auto _ : state) {
    p.manager->DrawUIIcons();
    p.engine.frame(0.0f);  // the old buttons go at the end of the frame
  }
}

// Matches the other benchmark's load: the previous pass's copies are destroyed, 50 new ones are
// made under the same holder, and a frame follows. The first pass has nothing to destroy.
void BareCopies50(benchmark::State& state) {
  Panel p;
  std::vector<Ref<SceneObject>> copies;
  for (auto _ : state) {
    for (auto& c : copies)
      if (c) p.engine.destroy(c.get());
    copies.clear();
    for (int i = 0; i < kWagons; ++i) copies.emplace_back(p.engine.instantiate(p.button, p.holder));
    p.engine.frame(0.0f);
  }
}


}  // namespace

BENCHMARK(DrawUIIcons50)->Unit(benchmark::kMicrosecond);
BENCHMARK(BareCopies50)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
  // The last argument 0 keeps a value already set in the environment, so the directory can be
  // chosen at launch. This has to come before the benchmarks run, because each Panel loads its
  // template from there.
  setenv("TRAIN_CONTENT_DIR", TRAIN_CONTENT_DIR, 0);
  AssetDatabase::get().setContentDir(std::getenv("TRAIN_CONTENT_DIR"));
  // The last two strings are the names the benchmarks are registered under and must change with
  // them.
  return bench::runWithRatios(argc, argv, {{"DrawUIIcons (50 wagons) / 50 bare copies", "DrawUIIcons50", "BareCopies50"}});
}
