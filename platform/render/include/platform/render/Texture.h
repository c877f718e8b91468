#pragma once
// An RGBA8 image that the renderer can draw; its pixels stay readable on the CPU side.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/SceneObject.h"  // before Asset.h, whose inline Template code needs it
#include "platform/core/Asset.h"

namespace platform::render {

class Texture : public Asset {
 public:
  Texture() = default;
  Texture(int w, int h);
  ~Texture() override;
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;  // RGBA8, row 0 at the top
  bool linearFilter = true;
  bool repeat = false;
  // Raise after editing pixels so the backend uploads them again.
  void markDirty() { ++revision; }
  std::uint64_t revision = 1;
  // Backend's handle (0 until uploaded); owned by the backend.
  unsigned backendId = 0;
  std::uint64_t uploadedRevision = 0;
  // Set by a backend to hear of textures going away, so it can free their handles.
  static inline void (*onRelease)(const Texture&) = nullptr;
};

}  // namespace platform::render
