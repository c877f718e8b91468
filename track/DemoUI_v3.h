#pragma once
// The driver control panel of the game scene: binds the player's locomotive, writes the cab
// controls into it every frame and shows speed, limit, weight, power and slope.
#include "platform/core/Core.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"

class CamController;
namespace Varnock::RailroadSystem {
class TrainController_v3;
class ILocomotive;
class ITrainDoorsController;
class TrainPlayerInput;
}  // namespace Varnock::RailroadSystem

class DemoUI_v3 : public platform::Component {
 public:
  static platform::Ref<DemoUI_v3> instance;

  platform::Ref<Varnock::RailroadSystem::TrainController_v3> train;
  platform::Ref<platform::ui::Slider> maxSpeedSlider;
  platform::Ref<platform::ui::Slider> accelerationSlider;
  platform::Ref<platform::ui::Slider> directionSlider;
  platform::Ref<platform::ui::Slider> brakeSlider;
  platform::Ref<platform::ui::Toggle> automaticBrakes;
  platform::Ref<platform::ui::Text> speedText;
  platform::Ref<CamController> cam;
  // Interfaces of components on `train`'s own object: they live exactly as long as `train`.
  Varnock::RailroadSystem::ILocomotive* _locomotive = nullptr;
  Varnock::RailroadSystem::ITrainDoorsController* _doorController = nullptr;
  platform::Ref<Varnock::RailroadSystem::TrainPlayerInput> _playerInput;
  int disalloedDirection = 0;
  int speedLimit = 0;
  platform::Ref<platform::ui::Text> txtSpeedLimit;
  platform::Ref<platform::ui::Text> txtTrainWeight;
  platform::Ref<platform::ui::Text> txtTrainPower;
  platform::Ref<platform::ui::Text> txtTrainSlope;
  platform::Ref<platform::ui::RectTransform> trainSlopeNeedle;

  void onCreate() override;
  void onFrame() override;

  void SetupTrain(Varnock::RailroadSystem::TrainController_v3* _train);
  void ToggleEngine();
  void ToggleLights();
  void ToggleInternalLights();
  void Honk();
  void ToggleBell();
  void CabinDoor();
  // The passenger doors of one side, toggled as the keyboard's door keys do, so doors work on a phone.
  void PassengerDoorsLeft();
  void PassengerDoorsRight();
  void DecoupleLasWagon();
  void SetDisallowedDirection();
  void FreeDisallowedDirection();
  // True when a buffer stop forbids driving this panel's locomotive with this throttle's sign;
  // keyboard driving asks it as the panel's own sliders do.
  bool Forbids(const Varnock::RailroadSystem::ILocomotive* loco, float throttle) const;
  void SetSpeedLimit(int speedLimit, int realLimit);

  static void describe(platform::TypeBuilder<DemoUI_v3>& t);

 private:
  // Null once the bound locomotive's object is gone, so no interface pointer is used after it.
  Varnock::RailroadSystem::ILocomotive* locomotive() const;
};
