#pragma once
// Scenery that shows one mesh picked at random from a list when the scene starts.
#include <memory>
#include <vector>

#include "platform/core/Core.h"
#include "platform/render/Mesh.h"

class RandomMesh : public platform::Component {
 public:
  std::vector<std::shared_ptr<platform::render::Mesh>> meshes;

  void onStart() override;

  static void describe(platform::TypeBuilder<RandomMesh>& b);
};
