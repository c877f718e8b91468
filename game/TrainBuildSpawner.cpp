/*
 * In free-build mode, places the locomotive at locoPos and then one wagon per segment, each where
 * its template stores it, moved back by the locomotive's offset. The saved index k selects both
 * the locomotive and its offset, so the two lists must keep the same order. A bad index stops the
 * whole setup, while a locomotive without its controller is only logged and the wagons still
 * follow.
 */
#include "game/TrainBuildSpawner.h"

#include <string>

#include "track/DemoUI_v3.h"
#include "train/TrainController_v3.h"

using namespace platform;
using Varnock::RailroadSystem::TrainController_v3;

void wagonSegment::describe(TypeBuilder<wagonSegment>& t) {
  t.field("variantTemplates", &wagonSegment::variantTemplates);
}

void TrainBuildSpawner::onStart() {
  if (Prefs::getString("GAME-MODE", "") == "FREEBUILD") SetUp();
}

void TrainBuildSpawner::SetUp() {
  Engine& engine = Engine::current();
  const int k = Prefs::getInt("SELECTED-LOCOMOTIVE", 0);
  if (k < 0 || k >= static_cast<int>(locomotives.size()) || !locomotives[k]) {
    log::error("TrainBuildSpawner: no locomotive template at index " + std::to_string(k));
    return;
  }
  Pose start;
  if (Transform* p = locoPos.get()) start = Pose{p->position(), p->rotation()};
  SceneObject* copy = engine.instantiate(locomotives[k], start);
  auto* loco = copy ? copy->getComponent<TrainController_v3>() : nullptr;
  if (!loco) log::error("TrainBuildSpawner: the locomotive template has no TrainController_v3");
  if (loco && demoUI) demoUI->SetupTrain(loco);

  const float offset = k < static_cast<int>(wagonOffsets.size()) ? wagonOffsets[k] : 0.0f;
  const Vec3 back = locoPos ? -locoPos->forward() : Vec3(0, 0, -1);
  for (size_t i = 0; i < wagonSegments.size(); ++i) {
    const std::vector<Template>& variants = wagonSegments[i].variantTemplates;
    const int n = static_cast<int>(variants.size());
    const int pick = Random::range(0, n);
    // An empty list has n = 0, which a pick of 0 already fails, so variants[pick] is not read out
    // of range. The return also drops the segments after this one.
    if (pick >= n || !variants[pick]) {
      log::error("TrainBuildSpawner: wagon segment " + std::to_string(i) + " has no wagon template to place");
      return;
    }
    if (offset == 0.0f) {
      engine.instantiate(variants[pick]);
    } else {
      const Transform& stored = variants[pick].get()->transform();
      // With locoPos facing +Z, an offset of 3 moves a wagon stored at z = -20 to z = -23.
      engine.instantiate(variants[pick], Pose{stored.position() + back * offset, stored.rotation()});
    }
  }
}

void TrainBuildSpawner::describe(TypeBuilder<TrainBuildSpawner>& t) {
  t.field("demoUI", &TrainBuildSpawner::demoUI)
      .field("locomotives", &TrainBuildSpawner::locomotives)
      .field("locoPos", &TrainBuildSpawner::locoPos)
      .field("wagonSegments", &TrainBuildSpawner::wagonSegments)
      .field("wagonOffsets", &TrainBuildSpawner::wagonOffsets);
  t.op("SetUp", &TrainBuildSpawner::SetUp);
}

PLATFORM_REGISTER(TrainBuildSpawner);
