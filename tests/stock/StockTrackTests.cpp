// The electric locomotive with hopper wagons and coaches runs a lap of the test track on the rails.
#include <gtest/gtest.h>

#include "TrackScene.h"

using namespace Varnock::RailroadSystem;
using platform::SceneObject;

TEST(StockTrack, AnElectricLocomotiveWithHoppersAndCoachesRunsALapAndBrakesWithoutDerailing) {
  TrackScene scene;
  SceneObject* lo = scene.place("electric_locomotive.json", 100);
  ASSERT_NE(lo, nullptr);
  double at = 100 - (18.0 + 14.0) / 2;
  for (int i = 0; i < 6; ++i, at -= 14.0) ASSERT_NE(scene.place(i % 2 ? "coach.json" : "hopper_wagon.json", at), nullptr);
  auto* t = lo->getComponent<TrainController_v3>();
  scene.run(1);
  ASSERT_EQ(t->wagons.size(), 6u);
  EXPECT_FLOAT_EQ(t->trainTotalPower, 1600);
  EXPECT_FLOAT_EQ(t->trainTotalWeight, 84 + 3 * 80 + 3 * 36);  // the hoppers run loaded
  ILocomotive& loco = *t;
  const TrackScene::Lap lap = scene.driveLapAndBrake(loco);
  EXPECT_GE(lap.distance, scene.track->length());
  EXPECT_GT(lap.topKph, 40);
  EXPECT_LT(loco.Speed_KPH(), 0.1f);
  EXPECT_FALSE(scene.anyOffRail());
  EXPECT_LT(scene.worstLateral(), 0.05f);
  for (auto& w : t->wagons) EXPECT_TRUE(w->IsConected());
}
