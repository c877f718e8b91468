#pragma once
// A platform's passengers: while a vehicle stands at the platform with passenger doors open, some
// of its riders walk off through the nearest open door and figures waiting on the platform walk on.
// Station event lists call Exchange; it also looks by itself, for trains without a station stop.
#include <set>

#include "platform/core/Core.h"

class PassengerWalker;

class PlatformPassengers : public platform::Component {
 public:
  // The platform's frame: x along the track, +z from the track's centre line out over the platform.
  float halfLength = 40;  // along the track from this object
  float doorsFrom = 0.5f, doorsTo = 3.0f;  // an open door counts within these offsets across
  float platformDepth = 4;  // waiting figures stand this far from the platform's edge at most
  float edge = 2.2f;        // the platform's edge, from the track's centre line
  int boardPerDoor = 2;
  float lookEvery = 0.5f;   // seconds between looks for open doors
  bool autoExchange = true;

  void Exchange();
  int Boarded() const { return boarded_; }
  int Alighted() const { return alighted_; }

  void onFrame() override;

  static void describe(platform::TypeBuilder<PlatformPassengers>& b);

 private:
  bool onPlatform(const platform::Vec3& world) const;
  std::set<int> served_;  // vehicles whose open doors were served; forgotten once they close
  float wait_ = 0;
  int boarded_ = 0, alighted_ = 0;
};
