#pragma once
// MeshFilter holds an object's mesh; MeshRenderer draws it with one material per sub-mesh.
#include <memory>
#include <vector>

#include "platform/core/Component.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"

namespace platform::render {

class MeshFilter : public Component {
 public:
  std::shared_ptr<Mesh> mesh;

  template <class B> static void describe(B& b) { b.field("mesh", &MeshFilter::mesh); }
};

enum class ShadowCastingMode { Off = 0, On = 1, TwoSided = 2, ShadowsOnly = 3 };

class MeshRenderer : public Component {
 public:
  // Sub-mesh i uses materials[i]; extra sub-meshes use the last one; none uses the default.
  std::vector<std::shared_ptr<Material>> materials;
  ShadowCastingMode shadowCastingMode = ShadowCastingMode::On;
  bool receiveShadows = true;

  const std::shared_ptr<Material>& material() const;
  void setMaterials(std::vector<std::shared_ptr<Material>> m) { materials = std::move(m); }
  // The mesh of this object's MeshFilter, or null.
  Mesh* mesh() const;
  // World-space box of the mesh; false when there is no mesh.
  bool worldBounds(Bounds& out) const;

  static const std::vector<MeshRenderer*>& all();

  void onEnable() override;
  void onDisable() override;
  ~MeshRenderer() override;

  template <class B> static void describe(B& b) {
    b.field("materials", &MeshRenderer::materials)
        .field("shadowCastingMode", &MeshRenderer::shadowCastingMode)
        .field("receiveShadows", &MeshRenderer::receiveShadows);
  }

 private:
  friend class RenderSystem;
  // The world box, kept until the transform, the mesh or its bounds change.
  const Bounds& cachedWorldBounds(const Mesh& mesh) const;
  mutable Ref<MeshFilter> filter_;  // cached lookup; reads null if the filter goes
  mutable const Mesh* boundsMesh_ = nullptr;
  mutable std::uint64_t boundsVersion_ = 0;
  mutable Bounds boundsLocal_, boundsWorld_;
  // The level-of-detail choice of the pass numbered lodPass_: shown by some group's level.
  std::uint64_t lodPass_ = 0;
  bool lodShown_ = false;
};

}  // namespace platform::render
