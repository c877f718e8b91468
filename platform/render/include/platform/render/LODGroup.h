#pragma once
// Level-of-detail group: shows one level's renderers by how tall the group looks on screen.
// Level i is shown while the screen-height ratio is at least its transition height (after the
// quality preset's LOD bias); below the last level's height the group is culled.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/render/MeshRenderer.h"

namespace platform::render {

class Camera;

struct LOD {
  float screenRelativeTransitionHeight = 0.0f;
  std::vector<Ref<MeshRenderer>> renderers;

  template <class B> static void describe(B& b) {
    b.field("screenRelativeTransitionHeight", &LOD::screenRelativeTransitionHeight)
        .field("renderers", &LOD::renderers);
  }
};

class LODGroup : public Component {
 public:
  std::vector<LOD> lods;
  Vec3 localReferencePoint{0.0f};  // centre of the group in its object's frame
  float size = 1.0f;                // largest world extent of the group

  void setLODs(std::vector<LOD> levels) { lods = std::move(levels); }
  int lodCount() const { return static_cast<int>(lods.size()); }
  // Fits the reference point and size to the renderers of every level.
  void recalculateBounds();

  // Height of the group on the camera's screen as a fraction of the screen height.
  float screenRatio(const Camera& camera) const;
  // The level index to show for a ratio, or −1 when culled.
  static int selectLevel(const std::vector<LOD>& lods, float ratio, float lodBias);
  int selectLevel(const Camera& camera, float lodBias) const;

  static const std::vector<LODGroup*>& all();

  void onEnable() override;
  void onDisable() override;
  ~LODGroup() override;

  template <class B> static void describe(B& b) {
    b.field("lods", &LODGroup::lods)
        .field("localReferencePoint", &LODGroup::localReferencePoint)
        .field("size", &LODGroup::size);
  }
};

}  // namespace platform::render
