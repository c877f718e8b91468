/*
 * Connects the on-screen driving panel to one train. SetupTrain binds the train, caches the
 * interfaces found on its object and passes the train on to the camera and the wagon icons. From
 * then on onFrame carries slider values to the locomotive and its readings back to the texts,
 * while the button operations act on the cached interfaces directly. disalloedDirection is shared
 * state: it is set and cleared by the direction calls, and both onFrame and Forbids consult it.
 */
#include "track/DemoUI_v3.h"

#include <cmath>
#include <cstdio>
#include <charconv>

#include "cameras/CamController.h"
#include "game/UIWagonManager.h"
#include "track/ITrainDoorsController.h"
#include "track/TrainPlayerInput.h"
#include "train/ILocomotive.h"
#include "train/TrainController_v3.h"

using namespace platform;
using Varnock::RailroadSystem::ILocomotive;
using Varnock::RailroadSystem::ITrainDoorsController;
using Varnock::RailroadSystem::TrainController_v3;
using Varnock::RailroadSystem::TrainPlayerInput;

// Points at the panel created last, since onCreate overwrites it.
Ref<DemoUI_v3> DemoUI_v3::instance;

namespace {
// The throttle slider runs 0..8 and the reverser -1..1; the locomotive takes -1..1.
constexpr float kThrottleScale = 0.125f;
const Vec4 kWhite{1, 1, 1, 1};
const Vec4 kRed{1, 0, 0, 1};

// "00.0": at least two integer digits and one decimal.
std::string format2Digits1Decimal(float v) {
  char buf[32];
  // The width of 4 counts the point and the decimal, so 7.3 gives "07.3" and 123.4 stays "123.4".
  std::snprintf(buf, sizeof buf, "%04.1f", v);
  return buf;
}

// The general number format: the shortest text that reads back as the same float.
std::string formatGeneral(float v) {
  char buf[32];
  // The buffer is larger than any shortest float text, so the result needs no error check. 12500
  // gives "12500", with no trailing ".0".
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

std::string formatSlope(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f\u00B0", v);
  return buf;
}
}  // namespace

void DemoUI_v3::onCreate() { instance.reset(this); }

// The cached interface is handed out only while train still resolves, so callers should come
// through here instead of reading _locomotive.
ILocomotive* DemoUI_v3::locomotive() const { return train ? _locomotive : nullptr; }

// A null train is ignored and the earlier binding stays. An interface the object lacks is cached
// as null, which the users of the cache test for.
void DemoUI_v3::SetupTrain(TrainController_v3* _train) {
  if (!_train) return;
  train.reset(_train);
  SceneObject& o = *_train->GetSceneObject();
  _locomotive = o.getComponent<ILocomotive>();
  _doorController = o.getComponent<ITrainDoorsController>();
  _playerInput.reset(o.getComponent<TrainPlayerInput>());
  if (CamController* c = cam.get()) {
    // The train is assigned before SetTarget is called, and likewise before DrawUIIcons below, so
    // both run with the new train in place.
    c->train.reset(_train);
    c->SetTarget();
  }
  if (UIWagonManager* wagons = UIWagonManager::Instance.get()) {
    wagons->train.reset(_train);
    wagons->DrawUIIcons();
  }
}

void DemoUI_v3::onFrame() {
  ILocomotive* loco = locomotive();
  if (!loco) return;

  if (ui::Text* t = speedText.get()) {
    const float kph = loco->Speed_KPH();
    t->setText(format2Digits1Decimal(std::fabs(kph)));
    t->setColor(kph <= static_cast<float>(speedLimit) ? kWhite : kRed);
  }

  // While the keys drive, the frame ends here, so the sliders cannot overwrite the keyboard's
  // throttle and brake.
  if (TrainPlayerInput* keyboard = _playerInput.get(); keyboard && keyboard->enablePlayerInput) return;

  // A missing reverser reads as the middle position: the throttle keeps its last value.
  const float d = directionSlider ? directionSlider->value() : 0.0f;
  // Throttle 4 with the reverser at -1 sends 4 * 0.125 * -1 = -0.5. If -1 is the disallowed
  // direction nothing is sent and the locomotive keeps its last value. With 1 or -1 disallowed,
  // the middle position differs from it and does send 0.
  if (d != static_cast<float>(disalloedDirection) && accelerationSlider)
    loco->Acceleration(accelerationSlider->value() * kThrottleScale * d);

  // Sent before the brake slider is handled, so the mode read there already reflects this frame's
  // toggle.
  if (automaticBrakes) loco->AutomaticBrakes(automaticBrakes->isOn());

  if (ui::Slider* b = brakeSlider.get()) {
    // The slider has two roles: under automatic brakes it is locked and displays the locomotive's
    // brake, otherwise it is the input that sets it.
    b->setInteractable(!loco->AutomaticBrakes());
    if (loco->AutomaticBrakes()) b->setValue(loco->Brake());
    else loco->Brake(b->value());
  }

  // Safe to dereference, because locomotive() returned non-null and that requires train to
  // resolve.
  const TrainController_v3& t = *train;
  if (txtTrainWeight) txtTrainWeight->setText(formatGeneral(t.trainTotalWeight));
  if (txtTrainPower) txtTrainPower->setText(formatGeneral(t.trainTotalPower));
  if (txtTrainSlope) txtTrainSlope->setText(formatSlope(t.trainSlope));
  // The needle turns twice the slope: 1.5 degrees shows as 3.
  if (trainSlopeNeedle) trainSlopeNeedle->transform().setLocalEulerAngles(Vec3(0, 0, 2.0f * t.trainSlope));
}

void DemoUI_v3::ToggleEngine() {
  if (ILocomotive* l = locomotive()) l->ToggleEngine();
}
void DemoUI_v3::ToggleLights() {
  if (ILocomotive* l = locomotive()) l->ToggleLights();
}
void DemoUI_v3::ToggleInternalLights() {
  if (ILocomotive* l = locomotive()) l->ToggleInternalLights();
}
void DemoUI_v3::Honk() {
  if (ILocomotive* l = locomotive()) l->Honk();
}
void DemoUI_v3::ToggleBell() {
  if (ILocomotive* l = locomotive()) l->ToogleBell();
}

void DemoUI_v3::CabinDoor() {
  // The door handlers test train first, since _doorController is cached alongside it and is not to
  // be used once the train is gone.
  if (!train || !_doorController) return;
  if (_doorController->CabinRightDoorOpen()) _doorController->CloseCabinDoorRight();
  else _doorController->OpenCabinDoorRight();
}

void DemoUI_v3::PassengerDoorsLeft() {
  if (!train || !_doorController) return;
  if (_doorController->PassengerLeftDoorOpen()) {
    _doorController->ClosePassengersLeftDoors();
    return;
  }
  // OpenPassengersDoors takes no side, so the side has to be set before the call. Closing has a
  // separate call per side.
  _doorController->StationDoorDirection(Varnock::RailroadSystem::StationDoorDirection::Left);
  _doorController->OpenPassengersDoors();
}

void DemoUI_v3::PassengerDoorsRight() {
  if (!train || !_doorController) return;
  if (_doorController->PassengerRightDoorOpen()) {
    _doorController->ClosePassengersRightDoors();
    return;
  }
  _doorController->StationDoorDirection(Varnock::RailroadSystem::StationDoorDirection::Right);
  _doorController->OpenPassengersDoors();
}

void DemoUI_v3::DecoupleLasWagon() {
  if (TrainController_v3* t = train.get()) t->DecoupleFirstWagon();
}

void DemoUI_v3::SetDisallowedDirection() {
  // With the keys driving, the reverser slider is not what moves the train: the direction it is
  // driven in is the throttle's sign, or, coasting, the way it rolls.
  if (TrainPlayerInput* keyboard = _playerInput.get(); keyboard && keyboard->enablePlayerInput) {
    ILocomotive* loco = locomotive();
    float along = loco ? loco->Acceleration() : 0.0f;
    // Velocity matters only at zero throttle. Its dot product with the forward axis is signed:
    // rolling backwards at 2 gives -2, hence -1 below. A train at rest gives 0, which forbids
    // nothing.
    if (along == 0.0f && train && train->_rigidbody)
      along = glm::dot(train->_rigidbody->velocity(), train->transform().forward());
    disalloedDirection = along > 0.0f ? 1 : along < 0.0f ? -1 : 0;
    return;
  }
  // Truncation toward zero, as the reverser's positions are whole numbers.
  disalloedDirection = directionSlider ? static_cast<int>(directionSlider->value()) : 0;
}

// Applies only to the locomotive bound to this panel; others are never forbidden. With 1
// disallowed, throttle 0.5 is forbidden, while -0.5 and 0 are not.
bool DemoUI_v3::Forbids(const ILocomotive* loco, float throttle) const {
  if (!loco || loco != locomotive() || disalloedDirection == 0) return false;
  return (throttle > 0.0f ? 1 : throttle < 0.0f ? -1 : 0) == disalloedDirection;
}

// 0 stands for no restriction, which is why Forbids returns early on it.
void DemoUI_v3::FreeDisallowedDirection() { disalloedDirection = 0; }

// The two limits serve different controls: with 40 and 65, the speed text turns red above 40 while
// the slider's range reaches 65.
void DemoUI_v3::SetSpeedLimit(int limit, int realLimit) {
  speedLimit = limit;
  if (txtSpeedLimit) txtSpeedLimit->setText(std::to_string(limit));
  if (maxSpeedSlider) maxSpeedSlider->setMaxValue(static_cast<float>(realLimit));
}

// The strings are the names these members are registered under, odd spellings included, so content
// that refers to them must match exactly. Filling the train field alone does not fill the cached
// interfaces; those come from SetupTrain.
void DemoUI_v3::describe(TypeBuilder<DemoUI_v3>& t) {
  t.field("train", &DemoUI_v3::train);
  t.field("maxSpeedSlider", &DemoUI_v3::maxSpeedSlider)
      .field("accelerationSlider", &DemoUI_v3::accelerationSlider)
      .field("directionSlider", &DemoUI_v3::directionSlider)
      .field("brakeSlider", &DemoUI_v3::brakeSlider)
      .field("automaticBrakes", &DemoUI_v3::automaticBrakes)
      .field("speedText", &DemoUI_v3::speedText)
      .field("cam", &DemoUI_v3::cam)
      .field("disalloedDirection", &DemoUI_v3::disalloedDirection)
      .field("speedLimit", &DemoUI_v3::speedLimit)
      .field("txtSpeedLimit", &DemoUI_v3::txtSpeedLimit)
      .field("txtTrainWeight", &DemoUI_v3::txtTrainWeight)
      .field("txtTrainPower", &DemoUI_v3::txtTrainPower)
      .field("txtTrainSlope", &DemoUI_v3::txtTrainSlope)
      .field("trainSlopeNeedle", &DemoUI_v3::trainSlopeNeedle);
  t.op("ToggleEngine", &DemoUI_v3::ToggleEngine)
      .op("ToggleLights", &DemoUI_v3::ToggleLights)
      .op("ToggleInternalLights", &DemoUI_v3::ToggleInternalLights)
      .op("Honk", &DemoUI_v3::Honk)
      .op("ToggleBell", &DemoUI_v3::ToggleBell)
      .op("CabinDoor", &DemoUI_v3::CabinDoor)
      .op("PassengerDoorsLeft", &DemoUI_v3::PassengerDoorsLeft)
      .op("PassengerDoorsRight", &DemoUI_v3::PassengerDoorsRight)
      .op("DecoupleLasWagon", &DemoUI_v3::DecoupleLasWagon)
      .op("SetDisallowedDirection", &DemoUI_v3::SetDisallowedDirection)
      .op("FreeDisallowedDirection", &DemoUI_v3::FreeDisallowedDirection);
}

PLATFORM_REGISTER(DemoUI_v3);
