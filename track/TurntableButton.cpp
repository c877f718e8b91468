/*
 * Keeps a button placed over a point in the world and, when clicked, hands its turntable to the
 * control screen and switches to that screen and its camera. TurntableUI::Hide later switches
 * back.
 */
#include "track/TurntableButton.h"

#include "track/TrackSwitchButton.h"
#include "track/TurnTable.h"
#include "track/TurntableUI.h"

void TurntableButton::describe(platform::TypeBuilder<TurntableButton>& b) {
  b.field("camMain", &TurntableButton::camMain)
      .field("camMap", &TurntableButton::camMap)
      .field("worldPos", &TurntableButton::worldPos)
      .field("turntable", &TurntableButton::turntable)
      .field("turntableUI", &TurntableButton::turntableUI)
      .field("controlsUI", &TurntableButton::controlsUI)
      .field("cameras", &TurntableButton::cameras)
      .field("tb_camera", &TurntableButton::tb_camera);
  b.op("Click", &TurntableButton::Click);
}
PLATFORM_REGISTER(TurntableButton);

void TurntableButton::Click() {
  TurntableUI* ui = TurntableUI::Instance.get();
  // Checked before anything is switched, since the way back leads through this screen's Hide.
  if (!ui) {
    platform::log::warning(name() + ": no turntable screen in the scene");
    return;
  }
  // Done before the screen is shown, so it appears with this turntable's exits.
  ui->SetupTurntable(turntable.get());
  if (turntableUI) turntableUI->setActive(true);
  if (cameras) cameras->setActive(false);
  if (tb_camera) tb_camera->setActive(true);
  if (controlsUI) controlsUI->setActive(false);
}

void TurntableButton::afterFrame() {
  if (worldPos && _iconRect) placeOverlayButton(*_iconRect, worldPos->position(), camMain.get(), camMap.get());
}
