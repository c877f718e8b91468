#pragma once
// The OpenGL 3.3 core / OpenGL ES 3.0 backend (functions through libepoxy). It draws every
// frame into its own framebuffer (multisampled when the quality preset asks), so captures
// read the finished frame at any time, and copies it to the window on present.
#include <memory>
#include <string>

#include "platform/render/Backend.h"

namespace platform::render {

class Window;

class GLBackend final : public Backend {
 public:
  // Compiles the shaders in the window's current context. On a shader that fails to compile
  // the compiler's log goes to the error log and this returns null with `error` set.
  static std::unique_ptr<GLBackend> create(Window* window, std::string& error);
  // Compiles one shader body (without its version line) in the current context, as create()
  // does for each of its shaders: false, with the compiler's log in the error log, on failure.
  static bool compileShader(bool vertex, const char* name, const char* body, std::string& error);
  ~GLBackend() override;

  std::string name() const override;
  // Depth runs from 1 at the near plane to 0 at the far one in float (with clip control).
  bool reversedDepth() const;
  void beginFrame(int width, int height) override;
  void drawPass(const RenderPass& pass) override;
  void drawOverlays(const std::vector<const OverlayLayer*>& layers, int width, int height) override;
  void endFrame() override;
  void present() override;
  std::shared_ptr<Texture> capture(const RenderTarget* target) override;

  struct Impl;

 private:
  explicit GLBackend(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform::render
