#pragma once
// An off-screen image a camera can draw into (photo preview, map view); resizable while running.
// It is a texture, so overlay quads and raw images show it directly.
// Content file: {"width": 512, "height": 512}; either may be changed at run time.
#include <memory>
#include <string>

#include "platform/render/Texture.h"

namespace platform::render {

class RenderTarget : public Texture {
 public:
  RenderTarget() = default;
  // Pixels stay empty: the image lives in the backend until captured.
  RenderTarget(int w, int h) { width = w, height = h; }
  // Tells the backend while this is still a RenderTarget, so it frees the framebuffer too.
  ~RenderTarget() override {
    if ((backendId || framebufferId) && onRelease) onRelease(*this);
    backendId = 0;
  }
  void resize(int w, int h) { width = w, height = h; }
  void setWidth(int w) { width = w; }
  void setHeight(int h) { height = h; }

  // Backend's framebuffer and depth buffer, and the size they were made for.
  unsigned framebufferId = 0;
  unsigned depthId = 0;
  int allocatedWidth = 0;
  int allocatedHeight = 0;
};

std::shared_ptr<RenderTarget> loadRenderTarget(const std::string& path, std::string& error);

}  // namespace platform::render
