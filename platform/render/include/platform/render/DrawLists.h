#pragma once
// What other engine folders hand the renderer each frame: screen overlay quads (the UI) and
// particle batches (the effects). The renderer draws them after the 3D scene.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/Math.h"
#include "platform/render/Texture.h"

namespace platform::render {

struct OverlayQuad {
  Vec2 corners[4];   // screen pixels, origin at the lower left, counter-clockwise from lower left
  Vec2 uv[4];        // texture coordinates, v = 0 at the top row of the texture
  Vec4 colour{1.0f}; // multiplies the texture; alpha blends
  const Texture* texture = nullptr;  // null draws plain colour
  Vec4 clip{0, 0, 0, 0};             // x, y, width, height in pixels; zero width means no clip
};

struct OverlayLayer {
  int sortOrder = 0;  // higher draws later (on top)
  std::vector<OverlayQuad> quads;  // drawn in order
};

enum class ParticleBlend { Alpha, Additive };

struct ParticleBatch {
  const Texture* texture = nullptr;
  ParticleBlend blend = ParticleBlend::Alpha;
  int layer = 0;
  struct Particle {
    Vec3 position;  // world space
    float size;      // width and height of the quad in world units
    float rotation;  // degrees about the view axis
    Vec4 colour;
  };
  std::vector<Particle> particles;
};

// Filled anew every frame by whoever draws into it; cleared by the renderer after drawing.
struct FrameDrawLists {
  std::vector<OverlayLayer> overlays;
  std::vector<ParticleBatch> particles;
  struct Line {
    Vec3 a, b;
    Vec4 colour;
  };
  std::vector<Line> debugLines;
  void clear() {
    overlays.clear();
    particles.clear();
    debugLines.clear();
  }
  static FrameDrawLists& get();  // the current frame's lists
};

}  // namespace platform::render
