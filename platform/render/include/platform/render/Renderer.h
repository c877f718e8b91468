#pragma once
// The render system: every frame it collects the enabled cameras, lights and renderers,
// selects levels of detail, culls by frustum and layer, fits the sun's shadow map to the view
// and hands one pass per camera (by depth) to the backend, then the overlays and particles
// that other engine parts put into FrameDrawLists. The frame is shown at the engine's end of
// frame, so a capture taken by an end-of-frame routine returns the frame just drawn.
#include <memory>

#include "platform/core/Engine.h"
#include "platform/render/Backend.h"

namespace platform::render {

struct RenderStats {
  int passes = 0;
  int draws = 0;         // colour-pass draws
  int shadowDraws = 0;
  int culled = 0;        // renderers left out by frustum, layer or LOD
};

class RenderSystem final : public System {
 public:
  explicit RenderSystem(std::unique_ptr<Backend> backend);
  ~RenderSystem() override;
  RenderSystem(const RenderSystem&) = delete;
  RenderSystem& operator=(const RenderSystem&) = delete;

  // The running render system (the last one made), or null.
  static RenderSystem* current();

  void render() override;
  void endFrame() override;
  void sceneUnloading() override;

  // Builds the pass of one camera (exposed for tests and the benchmark).
  void buildPass(const Camera& camera, RenderPass& pass);
  // Only the camera's part of a pass: target, viewport, clear, matrices and colours.
  void buildPassHeader(const Camera& camera, RenderPass& pass);
  std::shared_ptr<Texture> capture(const RenderTarget* target = nullptr);

  Backend& backend() { return *backend_; }
  const RenderStats& stats() const { return stats_; }

 private:
  // Fits the sun's shadow map around the camera's view out to the preset's shadow distance.
  void fitShadows(const Camera& camera, RenderPass& pass);
  std::unique_ptr<Backend> backend_;
  RenderStats stats_;
  bool drewFrame_ = false;
  std::uint64_t passStamp_ = 0;  // counts passes, so per-renderer choices know which pass made them
  RenderPass scratch_;
};

}  // namespace platform::render
