/*
 * Registers the seat component and lists its turn limits and rest pitch as named fields.
 */
#include "cameras/CabSeat.h"

PLATFORM_REGISTER(CabSeat);

void CabSeat::describe(platform::TypeBuilder<CabSeat>& b) {
  b.field("minYaw", &CabSeat::minYaw)
      .field("maxYaw", &CabSeat::maxYaw)
      .field("minPitch", &CabSeat::minPitch)
      .field("maxPitch", &CabSeat::maxPitch)
      .field("restPitch", &CabSeat::restPitch);
}
