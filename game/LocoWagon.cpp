/*
 * Builds the unit's sound and particle objects once, then feeds them on each physics step from the
 * controller its wagon reports. That controller is asked for anew each time, so coupling and
 * uncoupling need no notice to this component.
 */
#include "game/LocoWagon.h"

#include "train/TrainController_v3.h"
#include "train/VehicleParts.h"
#include "train/Wagon_v3.h"

using namespace Varnock::RailroadSystem;

void LocoWagon::onCreate() {
  SFX sfx;
  // The pitches are copied here, so changing those fields after onCreate does not alter the sound.
  sfx.engineSFX = engineSFX;
  sfx.brakesSFX = brakesSFX;
  sfx.idleEnginePitch = idleEnginePitch;
  sfx.maxEnginePitch = maxEnginePitch;
  trainAudio = std::make_unique<TrainAudio>(sfx);
  _trainParticles = makeTrainParticles(smokeParticles, brakingSparksParticles, minSmokeEmission, maxSmokeEmission);
  // An assigned wagon wins; otherwise the one on this same object is used.
  if (!wagon) wagon.reset(getComponent<Wagon_v3>());
  if (!wagon) platform::log::warning("LocoWagon on " + sceneObject().path() + " has no wagon; it stays silent");
}

void LocoWagon::onPhysicsStep() {
  Wagon_v3* w = wagon.get();
  if (!w || !trainAudio || !_trainParticles) return;
  TrainController_v3* lead = w->Locomotive();
  if (!lead) {
    // Standing loose means zero speed, brake and acceleration with the engine still on, so the
    // unit idles.
    trainAudio->UpdateSFX(0, 0, true, true, 0);
    _trainParticles->UpdateVFX(0, 0, 0, true, false, true, 0);
    return;
  }
  trainAudio->UpdateSFX(lead->Speed_KPH(), lead->brake, lead->enginesOn, true, lead->acceleration);
  // Direction is the one value taken from this unit's own wagon and not from the leading
  // locomotive.
  _trainParticles->UpdateVFX(lead->Speed_KPH(), lead->acceleration, lead->brake, lead->enginesOn, false, true,
                             w->LocalDirection());
}

void LocoWagon::describe(platform::TypeBuilder<LocoWagon>& t) {
  t.field("wagon", &LocoWagon::wagon)
      .field("engineSFX", &LocoWagon::engineSFX)
      .field("brakesSFX", &LocoWagon::brakesSFX)
      .field("idleEnginePitch", &LocoWagon::idleEnginePitch)
      .field("maxEnginePitch", &LocoWagon::maxEnginePitch)
      .field("smokeParticles", &LocoWagon::smokeParticles)
      .field("brakingSparksParticles", &LocoWagon::brakingSparksParticles)
      .field("minSmokeEmission", &LocoWagon::minSmokeEmission)
      .field("maxSmokeEmission", &LocoWagon::maxSmokeEmission);
}

PLATFORM_REGISTER(LocoWagon);
