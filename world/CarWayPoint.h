#pragma once
// Marks a waypoint object of a traffic car's loop.
#include "platform/core/Core.h"

namespace Quorlis::CityGenerator {

class CarWayPoint : public platform::Component {};

}  // namespace Quorlis::CityGenerator
