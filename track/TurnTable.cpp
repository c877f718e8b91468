/*
 * Turns the bridge by a small step in each physics step until it is within half a degree of the
 * target, then sets it exactly. StartTurn only records the target and raises flags; onPhysicsStep
 * does the moving, plays the sounds, wakes nearby wagons and closes the control screen on arrival.
 * Angle prefers the last written value to the one read back, which keeps a turn toward 0 from
 * starting round again.
 */
#include "track/TurnTable.h"

#include <algorithm>
#include <cmath>

#include "platform/physics/PhysicsSystem.h"
#include "track/TrackSwitchUIManager.h"
#include "track/TurntableButton.h"
#include "track/TurntableUI.h"
#include "train/Wagon_v3.h"

namespace {
float wrap360(float a) {
  a = std::fmod(a, 360.0f);
  // fmod keeps the sign, so -90 stays -90 and becomes 270 here, while 725 has already become 5.
  if (a < 0) a += 360.0f;
  // Adding 360 to a tiny negative number can round to exactly 360, which has to count as 0.
  return a >= 360.0f ? 0.0f : a;
}
}  // namespace

void TurnTable::describe(platform::TypeBuilder<TurnTable>& b) {
  b.field("rotationSpeed", &TurnTable::rotationSpeed)
      .field("pivot", &TurnTable::pivot)
      .field("target", &TurnTable::target)
      .field("rotating", &TurnTable::rotating)
      .field("uiPos", &TurnTable::uiPos)
      .field("cemera", &TurnTable::cemera)
      .field("sfxLoop", &TurnTable::sfxLoop)
      .field("sfxHit", &TurnTable::sfxHit)
      .field("availableRails", &TurnTable::availableRails);
  b.op("StartTurn", &TurnTable::StartTurn);
}
PLATFORM_REGISTER(TurnTable);

void TurnTable::onStart() {
  speed();  // a bad speed is reported once, at start
  if (TrackSwitchUIManager* overlay = TrackSwitchUIManager::instance.get())
    overlay->RegisterTurntable<TurntableButton>(*this);
  else
    platform::log::warning(name() + ": no switch button overlay in the scene for the turntable's button");
}

float TurnTable::speed() {
  if (rotationSpeed > 0 && rotationSpeed <= 1) return rotationSpeed;
  // Reported once for each bad value, not on every step of the turn.
  const bool same = warnedValue_ == rotationSpeed || (std::isnan(warnedValue_) && std::isnan(rotationSpeed));
  // warnedSpeed_ is needed for the first report: warnedValue_ starts at 0, so a speed of 0 would
  // look already reported. NaN never equals itself, hence the separate test for it above.
  if (!warnedSpeed_ || !same)
    platform::log::warning(name() + ": rotationSpeed " + std::to_string(rotationSpeed) +
                           " is outside (0, 1] degrees per step; the turntable turns at 1");
  warnedSpeed_ = true;
  warnedValue_ = rotationSpeed;
  return 1;
}

void TurnTable::StartTurn(float degrees) {
  // A NaN target would fail both comparisons in onPhysicsStep and be written to the pivot as its
  // angle.
  target = std::isfinite(degrees) ? wrap360(degrees) : 0.0f;
  rotating = true;
  firstStep_ = true;
}

float TurnTable::Angle() const {
  if (!pivot) return 0;
  const float y = wrap360(pivot->localEulerAngles().y);
  // A step of 1 from 0.6 toward 0 writes -0.4, which reads back as 359.6 and would send the bridge
  // down through a full turn. If something else has moved the pivot, the values differ and the
  // real angle is used.
  if (haveWritten_ && std::abs(wrap360(written_) - y) < 1e-3f) return written_;
  return y;
}

void TurnTable::wakeWagons() {
  auto* physics = platform::physics::PhysicsSystem::current();
  if (!physics) return;
  for (platform::physics::ColliderBase* c : physics->overlapSphere(transform().position(), 30.0f)) {
    if (!c || !c->alive()) continue;
    // Only a wagon component on the collider's own object is found.
    if (auto* wagon = c->getComponent<Varnock::RailroadSystem::Wagon_v3>()) {
      wagon->ResumeAllPhysics();
      platform::log::message(c->sceneObject().name());
    }
  }
}

void TurnTable::onPhysicsStep() {
  if (!rotating || !pivot) return;
  if (firstStep_) {
    firstStep_ = false;
    if (sfxLoop) sfxLoop->play();
    wakeWagons();
  }
  const float y = Angle();
  // The window is one degree wide and a step is at most one degree, so the bridge can't jump over
  // it: toward 10, 10.6 goes to 9.6 and has arrived.
  if (y - target > 0.5f || y - target < -0.5f) {
    // Plain comparison, no wrap-around: 350 -> 10 turns down through 180.
    written_ = target > y ? y + speed() : y - speed();
    haveWritten_ = true;
    pivot->setLocalEulerAngles({0, written_, 0});
    return;
  }
  if (TurntableUI* ui = TurntableUI::Instance.get()) {
    if (ui->btnBack) ui->btnBack->setActive(true);
    ui->Hide();
  }
  // Removes the remaining error of up to half a degree, so the bridge stands exactly at the exit
  // angle.
  pivot->setLocalEulerAngles({0, target, 0});
  written_ = target;
  haveWritten_ = true;
  rotating = false;
  if (sfxLoop) sfxLoop->stop();
  if (sfxHit) sfxHit->play();
}
