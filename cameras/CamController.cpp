/*
 * Two indices hold the state: currentCam picks the rig object that stays active, and currentWagon
 * picks the vehicle that the rigs follow and look at. The stepping methods move an index with
 * wrap-around and then apply it through SetCam() or SetTarget(), so code that writes an index
 * directly must call the matching one itself. ActiveRotate() is independent of both and works on
 * the separate freeLook and vcs lists.
 */
#include "cameras/CamController.h"

#include <string>

using namespace platform;
using Varnock::RailroadSystem::ILocomotive;

PLATFORM_REGISTER(CamController);

namespace {
// Drag speeds of an open rig: orbit height per second, and degrees per second.
constexpr float kOrbitVerticalSpeed = 0.7f;
constexpr float kOrbitHorizontalSpeed = 100.0f;
constexpr float kPointOfViewSpeed = 200.0f;
}  // namespace

int CamController::wagonCount() const {
  const ILocomotive* loco = train.get();
  return loco ? static_cast<int>(loco->ConnectedWagons().size()) : 0;
}

void CamController::SetTarget() {
  auto* loco = train.get();
  if (!loco) return;
  const ILocomotive& locomotive = *loco;
  // Wagons decoupled since the index was chosen: back to the locomotive rather than past the end.
  if (currentWagon < -1 || currentWagon >= wagonCount()) currentWagon = -1;
  // Inactive rigs are retargeted too, so changing the camera needs no new call to SetTarget().
  for (const Ref<SceneObject>& entry : cams) {
    SceneObject* rig = entry.get();
    auto* vc = rig ? rig->getComponent<vcam::VirtualCameraBase>() : nullptr;
    if (!vc) continue;
    Transform* target = &loco->transform();
    if (currentWagon != -1) target = &locomotive.ConnectedWagons()[currentWagon]->transform();
    vc->follow.reset(target);
    vc->lookAt.reset(target);
  }
}

// Steps away from the locomotive: with three wagons the index runs -1, 0, 1, 2 and back to -1.
void CamController::PreviousWagon() {
  const int n = wagonCount();
  currentWagon = currentWagon < n - 1 ? currentWagon + 1 : -1;
  SetTarget();
}

// Steps the other way: with three wagons -1 becomes 3 and then 2, followed by 1, 0 and -1. With no
// wagons it stays at -1.
void CamController::NextWagon() {
  const int n = wagonCount();
  // An index left past the end by a decoupling starts from the last wagon too.
  if (currentWagon < 0 || currentWagon > n) currentWagon = n;
  currentWagon -= 1;
  SetTarget();
}

void CamController::NextCam() {
  const int m = static_cast<int>(cams.size());
  // From the first rig, or a negative index, the step wraps to the last: with three rigs 0 becomes
  // 3, then 2. An empty list gives -1, which SetCam() reports.
  if (currentCam <= 0) currentCam = m;
  currentCam -= 1;
  SetCam();
}

void CamController::PreviousCam() {
  const int m = static_cast<int>(cams.size());
  currentCam = currentCam < m - 1 ? currentCam + 1 : 0;
  SetCam();
}

// All rigs go off before one goes on, so two are not left active together. An index out of range
// therefore leaves every rig off.
void CamController::SetCam() {
  for (const Ref<SceneObject>& entry : cams)
    if (SceneObject* rig = entry.get()) rig->setActive(false);
  if (currentCam < 0 || currentCam >= static_cast<int>(cams.size())) {
    log::error("CamController: camera index " + std::to_string(currentCam) + " is outside cams (" +
               std::to_string(cams.size()) + " entries)");
    return;
  }
  if (SceneObject* rig = cams[currentCam].get()) rig->setActive(true);
}

void CamController::ActiveRotate(bool active) {
  for (const auto& entry : freeLook) {
    vcam::FreeLookCamera* rig = entry.get();
    if (!rig) {
      log::warning("CamController: an entry of freeLook is empty");
      continue;
    }
    // A maximum speed of zero stops the axis from turning while the rig itself stays active.
    rig->verticalAxis.maxSpeed = active ? kOrbitVerticalSpeed : 0.0f;
    rig->horizontalAxis.maxSpeed = active ? kOrbitHorizontalSpeed : 0.0f;
  }
  for (const auto& entry : vcs) {
    vcam::VirtualCamera* vc = entry.get();
    vcam::PointOfViewAim* pov = vc ? vc->pointOfView() : nullptr;
    if (!pov) {
      log::warning("CamController: an entry of vcs has no point-of-view aim stage");
      continue;
    }
    pov->verticalAxis.maxSpeed = active ? kPointOfViewSpeed : 0.0f;
    pov->horizontalAxis.maxSpeed = active ? kPointOfViewSpeed : 0.0f;
  }
}

void CamController::describe(TypeBuilder<CamController>& b) {
  b.field("train", &CamController::train);
  b.field("currentCam", &CamController::currentCam)
      .field("cams", &CamController::cams)
      .field("freeLook", &CamController::freeLook)
      .field("vcs", &CamController::vcs)
      .field("currentWagon", &CamController::currentWagon)
      .op("SetTarget", &CamController::SetTarget)
      .op("NextWagon", &CamController::NextWagon)
      .op("PreviousWagon", &CamController::PreviousWagon)
      .op("NextCam", &CamController::NextCam)
      .op("PreviousCam", &CamController::PreviousCam)
      .op("SetCam", &CamController::SetCam)
      .op("ActiveRotate", &CamController::ActiveRotate);
}
