#pragma once
// Chooses which camera rig is live, which vehicle of the player's train the rigs follow and look
// at, and whether drag input may turn the rigs.
#include <vector>

#include "platform/core/Core.h"
#include "platform/vcam/FreeLookCamera.h"
#include "platform/vcam/VirtualCamera.h"
#include "train/TrainController_v3.h"

class CamController : public platform::Component {
 public:
  platform::Ref<Varnock::RailroadSystem::TrainController_v3> train;
  int currentCam = 0;
  std::vector<platform::Ref<platform::SceneObject>> cams;
  std::vector<platform::Ref<platform::vcam::FreeLookCamera>> freeLook;
  std::vector<platform::Ref<platform::vcam::VirtualCamera>> vcs;
  // -1 targets the locomotive; 0 … n-1 index its connected wagons.
  int currentWagon = -1;

  void SetTarget();
  void NextWagon();
  void PreviousWagon();
  void NextCam();
  void PreviousCam();
  void SetCam();
  void ActiveRotate(bool active);

  static void describe(platform::TypeBuilder<CamController>& b);

 private:
  int wagonCount() const;
};
