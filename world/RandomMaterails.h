#pragma once
// Paints a group of renderers with one material picked at random when the scene starts.
#include <memory>
#include <vector>

#include "platform/core/Core.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"

class RandomMaterails : public platform::Component {
 public:
  std::vector<platform::Ref<platform::render::MeshRenderer>> renderers;
  std::vector<std::shared_ptr<platform::render::Material>> materials;

  void onStart() override;

  static void describe(platform::TypeBuilder<RandomMaterails>& b);
};
