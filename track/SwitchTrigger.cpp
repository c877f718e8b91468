/*
 * Reacts to a train or locomotive entering the trigger by throwing the listed switches according
 * to _switchMode. Custom mode throws the switches whose state differs from customSwitch and
 * returns early; the other modes need an ILocomotive on the entering object and go through Throw,
 * which picks a spline-based or a plain throw. Only Once keeps state between entries, in
 * _alreadySwitched.
 */
#include "track/SwitchTrigger.h"

#include "train/ILocomotive.h"
#include "train/Probability.h"

namespace Varnock::RailroadSystem {

void SwitchTrigger::describe(platform::TypeBuilder<SwitchTrigger>& b) {
  b.field("_switchMode", &SwitchTrigger::_switchMode)
      .field("_randomSwitchProbability", &SwitchTrigger::_randomSwitchProbability)
      .field("_railroadSwitches", &SwitchTrigger::_railroadSwitches)
      .field("_leftRouteIndex", &SwitchTrigger::_leftRouteIndex)
      .field("_rightRouteIndex", &SwitchTrigger::_rightRouteIndex)
      .field("customSwitch", &SwitchTrigger::customSwitch);
}
PLATFORM_REGISTER(SwitchTrigger);

void SwitchTrigger::Throw(RailroadSwitch_v3& s, ILocomotive* locomotive, bool splineBased) {
  if (splineBased) s.SplineBasedSwitchRails(locomotive, _leftRouteIndex, _rightRouteIndex);
  else s.SwitchRails();
}

void SwitchTrigger::onTriggerEnter(const platform::TriggerContact& contact) {
  if (!contact.other) return;
  ILocomotive* locomotive = contact.other->getComponent<ILocomotive>();
  if (!contact.other->compareTag("Train") && !contact.other->compareTag("Locomotive")) return;

  // Copies: a throw's event list may edit the trigger's list.
  const auto switches = _railroadSwitches;
  // Handled before the locomotive check, so a tagged object without an ILocomotive still works
  // here. With customSwitch true, switches already activated are left alone.
  if (_switchMode == SwitchMode::Custom) {
    for (auto& s : switches)
      if (s && s->Activated != customSwitch) s->SwitchRails();
    return;
  }
  if (!locomotive) return;
  const bool splineBased = RailroadSwitch_v3::IsSplineBased(locomotive);

  switch (_switchMode) {
    case SwitchMode::Always:
      for (auto& s : switches)
        if (s) Throw(*s, locomotive, splineBased);
      break;
    case SwitchMode::Once:
      // An entry without an ILocomotive has returned above, so it does not use up the single
      // throw.
      if (_alreadySwitched) break;
      for (auto& s : switches)
        if (s) Throw(*s, locomotive, splineBased);
      _alreadySwitched = true;
      break;
    case SwitchMode::Random:
      if (!Probability::RandomEvent(_randomSwitchProbability)) break;
      for (auto& s : switches)
        if (s) Throw(*s, locomotive, splineBased);
      break;
    case SwitchMode::IfActivated:
    case SwitchMode::IfDeactivated: {
      // One comparison serves both modes: IfDeactivated makes wanted false, so only switches with
      // Activated false are thrown.
      const bool wanted = _switchMode == SwitchMode::IfActivated;
      for (auto& s : switches)
        if (s && s->Activated == wanted) Throw(*s, locomotive, splineBased);
      break;
    }
    case SwitchMode::Custom:
      break;
  }
}

}  // namespace Varnock::RailroadSystem
