/*
 * Walks the list once at scene start and copies each template into play; a missing one is logged
 * and skipped, so the rest still appear.
 */
#include "game/SpawnOnStart.h"

void SpawnOnStart::describe(platform::TypeBuilder<SpawnOnStart>& b) { b.field("originals", &SpawnOnStart::originals); }
PLATFORM_REGISTER(SpawnOnStart);

void SpawnOnStart::onStart() {
  for (const platform::Template& t : originals) {
    platform::SceneObject* original = t.get();
    if (!original) {
      platform::log::warning(name() + ": an object to copy into play is missing");
      continue;
    }
    const platform::Transform& at = original->transform();
    // The copy is given its original's name, so both answer to the same one.
    if (platform::SceneObject* copy = platform::Engine::current().instantiate(t, platform::Pose{at.position(), at.rotation()}))
      copy->setName(original->name());
  }
}
