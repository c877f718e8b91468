/*
 * Reacts to objects tagged "Train" entering and leaving a trigger. On entry the driver panel
 * forbids the direction and the locomotive's speed is zeroed, whether the locomotive itself or one
 * of its wagons made contact; on leaving, the panel frees the direction again.
 */
#include "track/TrainStopperBox.h"

#include "track/DemoUI_v3.h"
#include "train/TrainController_v3.h"
#include "train/Wagon_v3.h"

PLATFORM_REGISTER(TrainStopperBox);

namespace {
// Forbids the reverser position the player drives in; without a panel the train is still halted.
void forbidDirection(const std::string& box) {
  if (DemoUI_v3* panel = DemoUI_v3::instance.get()) {
    panel->SetDisallowedDirection();
    return;
  }
  platform::log::warning(box + ": no driver panel in the scene to forbid the direction");
}
}  // namespace

void TrainStopperBox::onTriggerEnter(const platform::TriggerContact& contact) {
  if (!contact.other || !contact.other->compareTag("Train")) return;
  enteredTrain.reset(contact.other);
  using Varnock::RailroadSystem::TrainController_v3;
  using Varnock::RailroadSystem::Wagon_v3;
  if (auto* loco = contact.other->getComponent<TrainController_v3>()) {
    platform::log::message("Stopping Train Loco");
    forbidDirection(name());
    loco->SetVolacityToZero();
    return;
  }
  // Unlike the locomotive, a wagon is also looked for among the parents, so a tagged child object
  // of a wagon counts too.
  if (auto* wagon = contact.other->getComponentInParent<Wagon_v3>()) {
    platform::log::message("Stopping Train Wagon");
    forbidDirection(name());
    // A wagon may have no locomotive, in which case there is nothing to zero.
    if (TrainController_v3* loco = wagon->Locomotive()) loco->SetVolacityToZero();
  }
}

void TrainStopperBox::onTriggerLeave(const platform::TriggerContact& contact) {
  // If A enters and then B, A leaving changes nothing; the direction is freed when B leaves.
  if (!contact.other || enteredTrain.get() != contact.other) return;
  if (DemoUI_v3* panel = DemoUI_v3::instance.get()) panel->FreeDisallowedDirection();
}
