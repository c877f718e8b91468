#pragma once
// Free-build mode: places the locomotive chosen in the lobby at the start point, hands it to the
// driver panel and places one randomly chosen wagon for each wagon segment of the scene.
#include <vector>

#include "platform/core/Core.h"

class DemoUI_v3;

// One place in the train and the wagon templates that may fill it.
struct wagonSegment {
  std::vector<platform::Template> variantTemplates;

  static void describe(platform::TypeBuilder<wagonSegment>& t);
};

class TrainBuildSpawner : public platform::Component {
 public:
  platform::Ref<DemoUI_v3> demoUI;
  std::vector<platform::Template> locomotives;  // same order as the lobby's list
  platform::Ref<platform::Transform> locoPos;
  std::vector<wagonSegment> wagonSegments;
  // Per locomotive (same order): metres the wagons stand further back than their templates put
  // them, behind locoPos, e.g. for a tender the locomotive brings; a missing entry is 0.
  std::vector<float> wagonOffsets;

  void onStart() override;
  void SetUp();

  static void describe(platform::TypeBuilder<TrainBuildSpawner>& t);
};
