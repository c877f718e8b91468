/*
 * Runs the control screen for one turntable at a time. SetupTurntable must come first, as it sets
 * the table the other methods work on and shows the buttons for its exits. Turn starts the bridge,
 * onPhysicsStep turns the picture along with it, and Hide, which the turntable also calls on
 * arrival, returns to normal driving.
 */
#include "track/TurntableUI.h"

#include <algorithm>

#include "track/TurnTable.h"

platform::Ref<TurntableUI> TurntableUI::Instance;

void TurntableUI::describe(platform::TypeBuilder<TurntableUI>& b) {
  b.field("cameras", &TurntableUI::cameras)
      .field("turntableUI", &TurntableUI::turntableUI)
      .field("controlls", &TurntableUI::controlls)
      .field("uiRail", &TurntableUI::uiRail)
      .field("currentTable", &TurntableUI::currentTable)
      .field("btnBack", &TurntableUI::btnBack)
      .field("btns", &TurntableUI::btns);
  b.op("Turn", &TurntableUI::Turn).op("Hide", &TurntableUI::Hide);
}
PLATFORM_REGISTER(TurntableUI);

void TurntableUI::SetupTurntable(TurnTable* table) {
  currentTable.reset(table);
  if (!table) return;
  for (std::size_t i = 0; i < btns.size(); ++i) {
    platform::SceneObject* b = btns[i].get();
    if (!b) continue;
    // Button i stands for 15 * i degrees, so button 6 is 90. The exact comparison works because
    // multiples of 15 are exact in a float; an exit at 92 would match no button.
    const float angle = 15.0f * float(i);
    const auto& rails = table->availableRails;
    b->setActive(std::find(rails.begin(), rails.end(), angle) != rails.end());
  }
}

void TurntableUI::Turn(float degrees) {
  TurnTable* table = currentTable.get();
  if (!table) return;
  table->StartTurn(degrees);
  // The back button stays hidden during the turn; TurnTable shows it again on arrival.
  if (btnBack) btnBack->setActive(false);
}

void TurntableUI::Hide() {
  TurnTable* table = currentTable.get();
  if (!table) return;
  if (controlls) controlls->setActive(true);
  if (cameras) cameras->setActive(true);
  if (turntableUI) turntableUI->setActive(false);
  // This camera belongs to the table, not to the screen, so it is reached through currentTable.
  if (table->cemera) table->cemera->setActive(false);
}

void TurntableUI::onPhysicsStep() {
  TurnTable* table = currentTable.get();
  if (!table || !table->rotating || !turntableUI || !turntableUI->activeInHierarchy() || !uiRail || !table->pivot) return;
  // Seen from above: the picture turns the other way round the screen's normal.
  uiRail->transform().setRotation(platform::math::euler(0, 0, -table->pivot->eulerAngles().y));
}
