// The zones that act directly on a locomotive entering them. Each looks for the locomotive on the
// entering collider's own object and does nothing without one.
#include "track/BellZone.h"
#include "track/CustomEventZone.h"
#include "track/HonkZone_v3.h"
#include "track/ReverseDirectionZone.h"
#include "track/SpeedChangeZone_v3.h"
#include "train/ILocomotive.h"

namespace Varnock::RailroadSystem {

PLATFORM_REGISTER(SpeedChangeZone_v3);
PLATFORM_REGISTER(HonkZone_v3);
PLATFORM_REGISTER(BellZone);
PLATFORM_REGISTER(ReverseDirectionZone);
PLATFORM_REGISTER(CustomEventZone);

namespace {
// A null result covers both a contact without an object and an object without a locomotive, so the
// handlers below need a single test.
ILocomotive* locomotiveOf(const platform::TriggerContact& contact) {
  return contact.other ? contact.other->getComponent<ILocomotive>() : nullptr;
}
}  // namespace

void SpeedChangeZone_v3::onTriggerEnter(const platform::TriggerContact& contact) {
  if (ILocomotive* loco = locomotiveOf(contact)) loco->MaxSpeed(_targetSpeed);
}

void HonkZone_v3::onTriggerEnter(const platform::TriggerContact& contact) {
  if (ILocomotive* loco = locomotiveOf(contact)) loco->Honk();
}

void BellZone::onTriggerEnter(const platform::TriggerContact& contact) {
  ILocomotive* loco = locomotiveOf(contact);
  if (!loco) return;
  // The bell is switched by a toggle call, so the wanted state is compared with the current one
  // first. A bell already on in an Activate zone is left alone, where a blind toggle would turn it
  // off.
  const bool wantOn = _triggerType == ZoneTriggerType::Activate;
  if (loco->BellOn() != wantOn) loco->ToogleBell();
}

void ReverseDirectionZone::onTriggerEnter(const platform::TriggerContact& contact) {
  ILocomotive* loco = locomotiveOf(contact);
  if (!loco) return;
  // Direction is judged by the sign of the throttle, not by measured motion. With
  // OnlyIfMovingForward, 0.6 becomes -0.6, while 0 and -0.6 stay as they are.
  const float a = loco->Acceleration();
  bool reverse = false;
  switch (_reverseDirectionMode) {
    case ReverseDirectionMode::Always: reverse = true; break;
    case ReverseDirectionMode::OnlyIfMovingForward: reverse = a > 0; break;
    case ReverseDirectionMode::OnlyIfMovingBackwards: reverse = a < 0; break;
  }
  if (reverse) loco->Acceleration(-a);
}

void CustomEventZone::onTriggerEnter(const platform::TriggerContact& contact) {
  // The locomotive only gates the event and is not passed on to the listeners.
  if (locomotiveOf(contact)) _customEvents.fire();
}

}  // namespace Varnock::RailroadSystem
