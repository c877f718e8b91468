#include "world/RandomMaterails.h"

using namespace platform;

PLATFORM_REGISTER(RandomMaterails);

void RandomMaterails::onStart() {
  // An empty list leaves the renderers as authored rather than blanking them.
  if (materials.empty()) {
    log::warning("RandomMaterails on " + sceneObject().path() + " has no materials to choose from");
    return;
  }
  const auto& chosen = materials[Random::range(0, static_cast<int>(materials.size()))];
  for (auto& r : renderers)
    if (render::MeshRenderer* mr = r.get()) mr->setMaterials({chosen});
}

void RandomMaterails::describe(TypeBuilder<RandomMaterails>& b) {
  b.field("renderers", &RandomMaterails::renderers).field("materials", &RandomMaterails::materials);
}
