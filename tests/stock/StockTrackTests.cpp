// Whole trains of the newer vehicles run a lap of the test track on the rails and brake to rest.
#include <gtest/gtest.h>

#include <vector>

#include "TrackScene.h"
#include "game/SteamLocomotiveCoalCarSpawner.h"
#include "platform/physics/Components.h"

using namespace Varnock::RailroadSystem;
using platform::SceneObject;

TEST(StockTrack, TrainsOfTheNewerVehiclesRunALapAndBrakeWithoutDerailing) {
  struct Case {
    const char* locomotive;
    std::vector<const char*> wagons;  // 14 m each
    float power, weight;              // of the whole train
  };
  const Case cases[] = {
      {"electric_locomotive.json",
       {"hopper_wagon.json", "coach.json", "hopper_wagon.json", "coach.json", "hopper_wagon.json", "coach.json"},
       1600, 84 + 3 * 22 + 3 * 36},  // the hoppers leave the works empty
      {"steam_locomotive.json", {"tender.json", "coach.json", "coach.json"}, 1600, 95 + 62 + 2 * 36},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locomotive);
    TrackScene scene;
    SceneObject* lo = scene.place(c.locomotive, 100);
    ASSERT_NE(lo, nullptr);
    double at = 100 - (18.0 + 14.0) / 2;
    for (const char* w : c.wagons) {
      ASSERT_NE(scene.place(w, at), nullptr);
      at -= 14.0;
    }
    auto* t = lo->getComponent<TrainController_v3>();
    scene.run(1);
    ASSERT_EQ(t->wagons.size(), c.wagons.size());
    EXPECT_FLOAT_EQ(t->trainTotalPower, c.power);
    EXPECT_FLOAT_EQ(t->trainTotalWeight, c.weight);
    ILocomotive& loco = *t;
    const TrackScene::Lap lap = scene.driveLapAndBrake(loco);
    EXPECT_GE(lap.distance, scene.track->length());
    EXPECT_GT(lap.topKph, 40);
    EXPECT_LT(loco.Speed_KPH(), 0.1f);
    EXPECT_FALSE(scene.anyOffRail());
    EXPECT_LT(scene.worstLateral(), 0.05f);
    for (auto& w : t->wagons) EXPECT_TRUE(w->IsConected());
  }
}

// The other way to bring the tender: the locomotive places it behind itself when the scene starts,
// and it couples on contact like any wagon standing there.
TEST(StockTrack, ASteamLocomotivesSpawnedTenderCouplesAndStaysOnTheRailsForALap) {
  TrackScene scene;
  SceneObject* lo = scene.place("steam_locomotive.json", 100);
  ASSERT_NE(lo, nullptr);
  std::string error;
  auto tender = platform::AssetDatabase::get().load<platform::TemplateAsset>("templates/tender.json", error);
  ASSERT_TRUE(tender) << error;
  auto* spawner = lo->addComponent<SteamLocomotiveCoalCarSpawner>();
  spawner->coalCar = platform::Template(tender);
  spawner->distance = -(18.0f + 14.0f) / 2;  // couplers touching
  ASSERT_NE(scene.place("coach.json", 100 - 16 - 14), nullptr);
  ASSERT_NE(scene.place("coach.json", 100 - 16 - 28), nullptr);
  auto* t = lo->getComponent<TrainController_v3>();
  scene.run(1);
  ASSERT_EQ(t->wagons.size(), 3u);
  EXPECT_EQ(t->wagons[0]->name(), "Tender");
  EXPECT_FLOAT_EQ(t->trainTotalWeight, 95 + 62 + 2 * 36);
  const TrackScene::Lap lap = scene.driveLapAndBrake(*t);
  EXPECT_GE(lap.distance, scene.track->length());
  EXPECT_FALSE(scene.anyOffRail());  // the coaches behind it
  EXPECT_LT(scene.worstLateral(), 0.05f);
  for (auto& w : t->wagons) EXPECT_TRUE(w->IsConected());
  for (auto* g : t->wagons[0]->getComponentsInChildren<platform::physics::BogieGuide>()) {
    EXPECT_TRUE(g->onRail());
    ASSERT_NE(g->guide(), nullptr);
    EXPECT_LT(std::fabs(g->guide()->frame().lateralError), 0.05f);
  }
}
