#include "game/PlatformPassengers.h"

#include <algorithm>
#include <cmath>

#include "game/PassengerWalker.h"
#include "track/TrainDoor.h"
#include "track/TrainDoorsController.h"

using Varnock::RailroadSystem::TrainDoor;
using Varnock::RailroadSystem::TrainDoorsController;

void PlatformPassengers::describe(platform::TypeBuilder<PlatformPassengers>& b) {
  using T = PlatformPassengers;
  b.field("halfLength", &T::halfLength)
      .field("doorsFrom", &T::doorsFrom)
      .field("doorsTo", &T::doorsTo)
      .field("platformDepth", &T::platformDepth)
      .field("edge", &T::edge)
      .field("boardPerDoor", &T::boardPerDoor)
      .field("lookEvery", &T::lookEvery)
      .field("autoExchange", &T::autoExchange);
  b.op("Exchange", &T::Exchange);
}
PLATFORM_REGISTER(PlatformPassengers);

bool PlatformPassengers::onPlatform(const platform::Vec3& world) const {
  const platform::Vec3 p = transform().inverseTransformPoint(world);
  return std::abs(p.x) <= halfLength + 1 && p.z >= edge - 0.5f && p.z <= edge + platformDepth + 1 && std::abs(p.y) < 3;
}

void PlatformPassengers::onFrame() {
  if (!autoExchange) return;
  wait_ -= platform::Time::deltaTime();
  if (wait_ > 0) return;
  wait_ = lookEvery;
  Exchange();
}

void PlatformPassengers::Exchange() {
  platform::Transform& self = transform();
  // The open passenger doors at this platform, by vehicle in scene order (so a seeded run draws
  // its random places in the same order every time).
  std::vector<std::pair<TrainDoorsController*, std::vector<TrainDoor*>>> open;
  for (TrainDoorsController* c : platform::Engine::current().findObjectsOfType<TrainDoorsController>()) {
    std::vector<TrainDoor*> here;
    for (auto* side : {&c->passengerDoorsLeft, &c->passengerDoorsRight})
      for (auto& d : *side) {
        TrainDoor* door = d.get();
        if (!door || !door->IsOpen()) continue;
        const platform::Vec3 p = self.inverseTransformPoint(door->transform().position());
        if (std::abs(p.x) <= halfLength && p.z >= doorsFrom && p.z <= doorsTo) here.push_back(door);
      }
    if (!here.empty()) open.emplace_back(c, here);
  }
  for (auto it = served_.begin(); it != served_.end();) {
    bool still = false;
    for (auto& [c, doors] : open) still = still || c->instanceId() == *it;
    it = still ? std::next(it) : served_.erase(it);
  }
  const platform::Vec3 out = self.forward();
  for (auto& entry : open) {
    // Named, not a structured binding: lambdas below use it, which older compilers refuse.
    auto& vehicle = entry.first;
    auto& doors = entry.second;
    if (!served_.insert(vehicle->instanceId()).second) continue;
    platform::SceneObject& car = vehicle->sceneObject();
    std::vector<PassengerWalker*> riders, waiting;
    for (PassengerWalker* w : PassengerWalker::All()) {
      if (w->Walking()) continue;
      platform::SceneObject& o = w->sceneObject();
      if (o.parent() == &car) riders.push_back(w);
      else if ((!o.parent() || o.parent() == &sceneObject()) && onPlatform(o.transform().position())) waiting.push_back(w);
    }
    auto nearestDoor = [&](const platform::Vec3& at) {
      TrainDoor* best = doors.front();
      for (TrainDoor* d : doors)
        if (glm::distance(d->transform().position(), at) < glm::distance(best->transform().position(), at)) best = d;
      return best;
    };
    // Half of the riders (one at least) get off first, onto the platform.
    const std::size_t off = riders.empty() ? 0 : std::max<std::size_t>(1, riders.size() / 2);
    for (std::size_t i = 0; i < off; ++i) {
      PassengerWalker* w = riders[i];
      const platform::Vec3 door = nearestDoor(w->transform().position())->transform().position();
      // Coach floor and platform are at one height: the figure keeps its own.
      const float y = self.inverseTransformPoint(w->transform().position()).y;
      const platform::Vec3 inside = self.inverseTransformPoint(door - out * 1.2f);
      const platform::Vec3 outside = self.inverseTransformPoint(door + out * 1.2f);
      // One draw per statement: compilers order a call's arguments as they like, and a seeded run
      // must place its figures alike on every build (across first, then along: seeds keep their places).
      const float across = platform::Random::range(1.5f, platformDepth);
      const float along = platform::Random::range(-6.0f, 6.0f);
      const platform::Vec3 spot(std::clamp(outside.x + along, -halfLength, halfLength), y, edge + across);
      w->WalkTo({{inside.x, y, inside.z}, {outside.x, y, outside.z}, spot}, &self, 0.3f * float(i));
      ++alighted_;
    }
    // Then those waiting nearest the doors walk on, to a place inside the coach.
    platform::Transform& carT = car.transform();
    int budget = boardPerDoor * int(doors.size());
    std::sort(waiting.begin(), waiting.end(), [&](PassengerWalker* a, PassengerWalker* b) {
      return glm::distance(nearestDoor(a->transform().position())->transform().position(), a->transform().position()) <
             glm::distance(nearestDoor(b->transform().position())->transform().position(), b->transform().position());
    });
    for (std::size_t i = 0; i < waiting.size() && budget > 0; ++i, --budget) {
      PassengerWalker* w = waiting[i];
      const platform::Vec3 door = nearestDoor(w->transform().position())->transform().position();
      const platform::Vec3 outside = carT.inverseTransformPoint(door + out * 1.2f);
      const platform::Vec3 inside = carT.inverseTransformPoint(door - out * 1.0f);
      const platform::Vec3 floor = carT.inverseTransformPoint(w->transform().position());
      const float seatZ = platform::Random::range(-4.0f, 4.0f);  // one draw per statement, as above
      const float seatX = platform::Random::range(-0.6f, 0.6f);
      const platform::Vec3 seat(seatX, floor.y, seatZ);
      w->WalkTo({{outside.x, floor.y, outside.z}, {inside.x, floor.y, inside.z}, seat}, &carT, 2.5f + 0.4f * float(i));
      ++boarded_;
    }
  }
}
