/*
 * Puts a randomly chosen mesh into the object's mesh filter at scene start, leaving the object
 * untouched when the list is empty or no filter is found.
 */
#include "world/RandomMesh.h"

#include "platform/render/MeshRenderer.h"

using namespace platform;

PLATFORM_REGISTER(RandomMesh);

void RandomMesh::onStart() {
  // An empty list leaves the object as authored rather than blanking it.
  if (meshes.empty()) {
    log::warning("RandomMesh on " + sceneObject().path() + " has no meshes to choose from");
    return;
  }
  auto* filter = getComponent<render::MeshFilter>();
  if (!filter) {
    log::warning("RandomMesh on " + sceneObject().path() + " has no mesh filter");
    return;
  }
  // Replaces only the filter's mesh; the object's materials stay.
  filter->mesh = meshes[Random::range(0, static_cast<int>(meshes.size()))];
}

void RandomMesh::describe(TypeBuilder<RandomMesh>& b) { b.field("meshes", &RandomMesh::meshes); }
