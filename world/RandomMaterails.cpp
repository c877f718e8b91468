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
  // The shared material is the first slot; the renderer's other slots keep theirs.
  for (auto& r : renderers)
    if (render::MeshRenderer* mr = r.get()) {
      if (mr->materials.empty()) mr->materials.push_back(chosen);
      else mr->materials[0] = chosen;
    }
}

void RandomMaterails::describe(TypeBuilder<RandomMaterails>& b) {
  b.field("renderers", &RandomMaterails::renderers).field("materials", &RandomMaterails::materials);
}
