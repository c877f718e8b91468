// Per-frame cost of 20 spline-following trains of 10 vehicles (a locomotive and 9 wagons) on
// looping routes, against a plain loop writing the same number of transforms.
#include "SplineFixture.h"
#include "common/RatioReporter.h"
#include "platform/core/Core.h"
#include "spline_trains/SplineBasedLocomotive.h"
#include "spline_trains/SplineBasedWagon.h"

using namespace platform;
using namespace Varnock::RailroadSystem;
using namespace Varnock::Splines;

namespace {

constexpr int kTrains = 20, kVehicles = 10;

struct Fleet {
  Engine engine;
  std::vector<SplineBasedLocomotive*> locos;
  Fleet() {
    log::setEcho(false);
    for (int i = 0; i < kTrains; ++i) {
      const Vec3 at(static_cast<float>(i) * 30.0f, 0, 0);
      // A 400 m loop of two straights and two half circles of radius 40.
      std::vector<Spline*> list;
      const float r = 40, k = 0.5523f * r;
      list.push_back(splinetest::straight(engine, 150, at));
      for (int side = 0; side < 2; ++side) {
        auto* s = engine.createObject("Curve")->addComponent<Spline>();
        s->Reset();
        const float sz = side == 0 ? 150.0f : 0.0f, dir = side == 0 ? 1.0f : -1.0f;
        const Vec3 a = at + Vec3(side == 0 ? 0 : 2 * r, 0, sz);
        const Vec3 m = a + Vec3(dir * r, 0, dir * r), e = a + Vec3(dir * 2 * r, 0, 0);
        s->SetControlPointsPositions({a, a + Vec3(0, 0, dir * k), m - Vec3(dir * k, 0, 0), m, m + Vec3(dir * k, 0, 0),
                                      e + Vec3(0, 0, dir * k), e});
        list.push_back(s);
        if (side == 0) {
          auto* back = engine.createObject("Back")->addComponent<Spline>();
          back->Reset();
          const Vec3 b = at + Vec3(2 * r, 0, 150);
          back->SetControlPointsPositions({b, b - Vec3(0, 0, 50), b - Vec3(0, 0, 100), b - Vec3(0, 0, 150)});
          list.push_back(back);
        }
      }
      auto* loco = engine.createObject("Loco")->addComponent<SplineBasedLocomotive>();
      loco->followerBehaviour = SplineFollowerBehaviour::Loop;
      loco->followersOffset = 8;
      for (Spline* s : list) loco->splines.emplace_back(s);
      for (int w = 1; w < kVehicles; ++w) {
        auto* wagon = engine.createObject("Wagon")->addComponent<SplineBasedWagon>();
        wagon->followingOffset = 14;
        loco->linkedFollowers.emplace_back(wagon);
      }
      loco->customStartPosition = 90;
      loco->onCreate();  // again, now that its route and wagons are set
      loco->MoveToStartPosition();
      loco->_enginesOn = true;
      loco->_acceleration = 1;
      locos.push_back(loco);
    }
    for (int i = 0; i < 300; ++i) engine.frame(0.02f);  // up to speed
  }
};

void BM_SplineTrainsFrame(benchmark::State& state) {
  Fleet fleet;
  for (auto _ : state) fleet.engine.frame(0.02f);
  state.SetItemsProcessed(state.iterations() * kTrains * kVehicles);
}
BENCHMARK(BM_SplineTrainsFrame);

// The floor: the same number of transforms written with a position and a rotation each.
void BM_PlainWrite(benchmark::State& state) {
  Engine engine;
  std::vector<Transform*> ts;
  for (int i = 0; i < kTrains * kVehicles; ++i) ts.push_back(&engine.createObject("Box")->transform());
  float s = 0;
  for (auto _ : state) {
    s += 0.01f;
    for (Transform* t : ts) t->setPositionAndRotation(Vec3(s, 0, s), math::euler(0, s, 0));
  }
  state.SetItemsProcessed(state.iterations() * kTrains * kVehicles);
}
BENCHMARK(BM_PlainWrite);

}  // namespace

int main(int argc, char** argv) {
  return bench::runWithRatios(argc, argv, {{"20 spline trains of 10 / plain transform writes", "BM_SplineTrainsFrame", "BM_PlainWrite"}});
}
