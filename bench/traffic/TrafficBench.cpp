// Cost of town traffic: 200 cars driving their waypoint loops, against a plain loop moving the
// same number of transforms by the same step.
#include "common/RatioReporter.h"
#include "platform/core/Core.h"
#include "world/CarMovement.h"

using namespace platform;
using Quorlis::CityGenerator::CarMovement;
using Quorlis::CityGenerator::CarWayPoint;

namespace {

constexpr int kCars = 200;

struct Town {
  Engine engine;
  std::vector<CarMovement*> cars;
  explicit Town(bool wheels) {
    log::setEcho(false);
    for (int i = 0; i < kCars; ++i) {
      const float x = static_cast<float>(i % 20) * 40.0f, z = static_cast<float>(i / 20) * 40.0f;
      std::vector<CarWayPoint*> marks;
      for (Vec3 c : {Vec3(0, 0, 0), Vec3(30, 0, 0), Vec3(30, 0, 30), Vec3(0, 0, 30)}) {
        auto* w = engine.createObject("wp")->addComponent<CarWayPoint>();
        w->transform().setPosition(c + Vec3(x, 0, z));
        marks.push_back(w);
      }
      SceneObject* car = engine.createObject("Car");
      auto* cm = car->addComponent<CarMovement>();
      cm->car.reset(&car->transform());
      for (int k = 0; k < 4; ++k) cm->wheels.emplace_back(&engine.createObject("Wheel", car)->transform());
      cm->SetUp(marks, false, wheels);
      cars.push_back(cm);
    }
    engine.frame(0.02f);  // starts every car
  }
};

// Whole frames of the engine with one physics step each: what the game pays per frame.
void BM_TrafficFrame(benchmark::State& state) {
  Town town(state.range(0) != 0);
  for (auto _ : state) town.engine.frame(0.02f);
  state.SetItemsProcessed(state.iterations() * kCars);
}
BENCHMARK(BM_TrafficFrame)->Arg(0)->Arg(1);

// The cars' own step alone, called in a loop.
void BM_TrafficDrive(benchmark::State& state) {
  Town town(state.range(0) != 0);
  for (auto _ : state)
    for (CarMovement* c : town.cars) c->drive(0.02f);
  state.SetItemsProcessed(state.iterations() * kCars);
}
BENCHMARK(BM_TrafficDrive)->Arg(0)->Arg(1);

// The floor: the same number of transforms moved towards a point by the same step.
void BM_PlainMove(benchmark::State& state) {
  Engine engine;
  std::vector<Transform*> ts;
  for (int i = 0; i < kCars; ++i) ts.push_back(&engine.createObject("Box")->transform());
  const Vec3 target(1000, 0, 1000);
  for (auto _ : state)
    for (Transform* t : ts) t->setPosition(math::moveTowards(t->position(), target, 0.2f));
  state.SetItemsProcessed(state.iterations() * kCars);
}
BENCHMARK(BM_PlainMove);

}  // namespace

int main(int argc, char** argv) {
  return bench::runWithRatios(argc, argv,
                              {{"traffic frame (no wheels) / plain move", "BM_TrafficFrame/0", "BM_PlainMove"},
                               {"traffic frame (4 wheels each) / plain move", "BM_TrafficFrame/1", "BM_PlainMove"},
                               {"car steps alone (no wheels) / plain move", "BM_TrafficDrive/0", "BM_PlainMove"},
                               {"car steps alone (4 wheels each) / plain move", "BM_TrafficDrive/1", "BM_PlainMove"}});
}
