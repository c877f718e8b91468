// Builds without the renderer library (effects-only tests) still need the frame's draw lists.
#include "platform/core/SceneObject.h"  // Texture.h needs it complete
#include "platform/render/DrawLists.h"

namespace platform::render {

FrameDrawLists& FrameDrawLists::get() {
  static FrameDrawLists lists;
  return lists;
}

}  // namespace platform::render
