/*
 * Each frame takes the roll out of the body's rotation, then centres the body between its bogies.
 */
#include "game/YUp.h"

using namespace platform;

void YUp::onFrame() {
  Transform& t = transform();
  Vec3 e = t.eulerAngles();
  e.z = 0;
  t.setEulerAngles(e);
  // Levelling has already happened, so missing bogies skip only the positioning, with a single
  // warning.
  if (!bogie1 || !bogie2) {
    if (!warned_) log::warning("YUp on " + name() + " needs bogie1 and bogie2: the body stays where it is");
    warned_ = true;
    return;
  }
  // Bogies at z = 0 and z = 10 put the body at z = 5 plus offset.z; offset is not turned with the
  // body.
  t.setPosition((bogie1->position() + bogie2->position()) * 0.5f + offset);
}

void YUp::describe(TypeBuilder<YUp>& t) {
  t.field("parent", &YUp::parent)
      .field("bogie1", &YUp::bogie1)
      .field("bogie2", &YUp::bogie2)
      .field("offset", &YUp::offset)
      .field("multiplyer", &YUp::multiplyer)
      .field("trackLayerMask", &YUp::trackLayerMask)
      .field("RayZOffset", &YUp::RayZOffset)
      .field("RefRayZOffset", &YUp::RefRayZOffset)
      .field("RayOffset", &YUp::RayOffset)
      .field("XonZ", &YUp::XonZ)
      .field("YonZ", &YUp::YonZ);
}

PLATFORM_REGISTER(YUp);
