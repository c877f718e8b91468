/*
 * EnableCargo keeps the visible load and HasCargo in step, and that flag picks what Weight
 * returns: with the default weights, 100 loaded and 20 empty.
 */
#include "game/WagonDetails.h"

void WagonDetails::EnableCargo(bool _enabled) {
  if (cargoObject) cargoObject->setActive(_enabled);
  // Set even without a cargoObject, so the weight still changes.
  HasCargo = _enabled;
}

void WagonDetails::describe(platform::TypeBuilder<WagonDetails>& t) {
  t.field("UIIcon", &WagonDetails::UIIcon);
  t.field("cargoObject", &WagonDetails::cargoObject)
      .field("weight_empty", &WagonDetails::weight_empty)
      .field("weight_full", &WagonDetails::weight_full)
      .field("isLoco", &WagonDetails::isLoco)
      .field("locoPower", &WagonDetails::locoPower)
      .field("HasCargo", &WagonDetails::HasCargo)
      .op("EnableCargo", &WagonDetails::EnableCargo);
}

PLATFORM_REGISTER(WagonDetails);
