/*
 * Fills or empties the wagon in the trigger through a remembered wagon, a filling flag and a timer
 * that the handlers share. Stay contacts store the wagon and either empty it at once or set the
 * flag. The frame handler then counts time, makes noise and particles, and loads the wagon when
 * the time is up.
 */
#include "game/CargoFiller.h"

#include "game/WagonDetails.h"

using namespace platform;

namespace {
constexpr int kParticlesPerFrame = 3;

WagonDetails* cargoWagonOf(const TriggerContact& contact) {
  if (!contact.other || !contact.other->compareTag("CargoCar")) return nullptr;
  return contact.other->getComponentInParent<WagonDetails>(true);
}
}  // namespace

void CargoFiller::onTriggerStay(const TriggerContact& contact) {
  WagonDetails* w = cargoWagonOf(contact);
  if (!w) return;
  wagon.reset(w);
  switch (setStatusTo) {
    case WagonCargoStatus::Empty: w->EnableCargo(false); break;
    case WagonCargoStatus::Full: isFilling = true; break;
    case WagonCargoStatus::NoChange: break;
  }
}

void CargoFiller::onTriggerLeave(const TriggerContact& contact) {
  WagonDetails* w = cargoWagonOf(contact);
  // Another wagon leaving must not stop the filling of the remembered one.
  if (!w || w != wagon.get()) return;
  isFilling = false;
  tim = 0;
}

void CargoFiller::playNoise() {
  audio::AudioSource* source = audioSource.get();
  // Called on each frame of filling, so a new random clip starts only after the last has ended.
  if (!source || source->isPlaying()) return;
  if (dirtClips.empty()) {
    // Content error: the point still fills, only silently.
    if (!warnedNoClips_) log::warning("CargoFiller on " + sceneObject().path() + " has no dirtClips; it fills silently");
    warnedNoClips_ = true;
    return;
  }
  source->setClip(dirtClips[Random::range(0, static_cast<int>(dirtClips.size()))]);
  source->play();
}

void CargoFiller::onFrame() {
  WagonDetails* w = wagon.get();
  // Stay contacts set isFilling again after a fill; HasCargo keeps a loaded wagon from running the
  // noise and timer once more.
  if (!isFilling || !w || w->HasCargo) return;
  playNoise();
  if (auto* p = particle.get()) p->emit(kParticlesPerFrame);
  tim += Time::deltaTime();
  // The time must be passed, not just reached: with a Filltime of 1 and frames of 0.25 seconds,
  // the fifth frame loads the wagon.
  if (tim > Filltime) {
    w->EnableCargo(true);
    isFilling = false;
    tim = 0;
    if (auto* source = audioSource.get()) source->stop();
  }
}

void CargoFiller::describe(TypeBuilder<CargoFiller>& t) {
  t.field("Filltime", &CargoFiller::Filltime)
      .field("tim", &CargoFiller::tim)
      .field("isFilling", &CargoFiller::isFilling)
      .field("wagon", &CargoFiller::wagon)
      .field("particle", &CargoFiller::particle)
      .field("type", &CargoFiller::type)
      .field("setStatusTo", &CargoFiller::setStatusTo)
      .field("audioSource", &CargoFiller::audioSource)
      .field("dirtClips", &CargoFiller::dirtClips);
}

PLATFORM_REGISTER(CargoFiller);
