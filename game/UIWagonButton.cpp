/*
 * Passes a tap to the manager with this button's wagonID; without a manager the tap does nothing.
 */
#include "game/UIWagonButton.h"

#include "game/UIWagonManager.h"

void UIWagonButton::Decouple() {
  // The call can rebuild the panel and destroy this button, so use no members after it.
  if (UIWagonManager* m = manager.get()) m->DecoupleWagon(wagonID);
}

void UIWagonButton::describe(platform::TypeBuilder<UIWagonButton>& t) {
  t.field("manager", &UIWagonButton::manager)
      .field("wagonID", &UIWagonButton::wagonID)
      .field("txtNum", &UIWagonButton::txtNum);
  t.op("Decouple", &UIWagonButton::Decouple);
}

PLATFORM_REGISTER(UIWagonButton);
