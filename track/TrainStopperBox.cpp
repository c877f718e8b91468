#include "track/TrainStopperBox.h"

#include "track/PanelAccess.h"
#include "train/EngineParts.h"
#include "train/TrainController_v3.h"
#include "train/Wagon_v3.h"

PLATFORM_REGISTER(TrainStopperBox);

#if TRAIN_HAS_PHYSICS
namespace {
// Forbids the reverser position the player drives in; without a panel the train is still halted.
void forbidDirection(const std::string& box) {
#if TRACK_HAS_PANEL
  if (DemoUI_v3* panel = track_panel::panel()) {
    panel->SetDisallowedDirection();
    return;
  }
#endif
  platform::log::warning(box + ": no driver panel in the scene to forbid the direction");
}
}  // namespace
#endif

void TrainStopperBox::onTriggerEnter(const platform::TriggerContact& contact) {
  if (!contact.other || !contact.other->compareTag("Train")) return;
  enteredTrain.reset(contact.other);
#if TRAIN_HAS_PHYSICS
  using Varnock::RailroadSystem::TrainController_v3;
  using Varnock::RailroadSystem::Wagon_v3;
  if (auto* loco = contact.other->getComponent<TrainController_v3>()) {
    platform::log::message("Stopping Train Loco");
    forbidDirection(name());
    loco->SetVolacityToZero();
    return;
  }
  if (auto* wagon = contact.other->getComponentInParent<Wagon_v3>()) {
    platform::log::message("Stopping Train Wagon");
    forbidDirection(name());
    if (TrainController_v3* loco = wagon->Locomotive()) loco->SetVolacityToZero();
  }
#endif
}

void TrainStopperBox::onTriggerLeave(const platform::TriggerContact& contact) {
  if (!contact.other || enteredTrain.get() != contact.other) return;
#if TRACK_HAS_PANEL
  if (DemoUI_v3* panel = track_panel::panel()) panel->FreeDisallowedDirection();
#endif
}
