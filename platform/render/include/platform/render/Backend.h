#pragma once
// What the render system hands a backend: one pass per camera, already culled, sorted and lit,
// then the screen overlays. Backends only draw; they make no scene decisions.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/render/Camera.h"
#include "platform/render/DrawLists.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/RenderTarget.h"

namespace platform::render {

struct DrawItem {
  const Mesh* mesh = nullptr;
  int subMesh = 0;
  const Material* material = nullptr;
  Mat4 model{1.0f};
  bool receiveShadows = true;
  bool twoSidedShadow = false;  // shadow pass draws both faces
  std::uint8_t cascades = 1;    // shadow casters: bit k set draws it into cascade k
  float viewDepth = 0.0f;       // distance along the camera's forward axis (sorting)
};

struct PassLight {
  LightType type = LightType::Point;
  Vec3 color{1.0f};   // colour × intensity
  Vec3 position{0.0f};
  Vec3 direction{0, 0, 1};  // spot: where the cone points
  float range = 10.0f;
  float cosOuter = 0.0f, cosInner = 0.0f;  // spot cone
};

struct RenderPass {
  RenderTarget* target = nullptr;  // null: the screen
  int targetWidth = 0, targetHeight = 0;
  Vec4 viewport{0.0f};             // pixels: x, y, width, height, origin lower left
  CameraClearFlags clear = CameraClearFlags::Skybox;
  Vec4 clearColor{0, 0, 0, 1};
  Mat4 view{1.0f}, projection{1.0f};
  Vec3 cameraPosition{0.0f};
  // The camera's clip planes and lens, for backends that build their own depth mapping.
  float nearClip = 0.3f, farClip = 1000.0f;
  bool orthographic = false;

  // Light values (linear): ambient from the sky on surfaces facing up, from the ground on
  // surfaces facing down; the sun's and the lamps' colours times their intensities.
  Vec3 ambient{0.1f};
  Vec3 ambientGround{0.2f};
  Vec3 skyColor{0.4f, 0.6f, 0.9f}, horizonColor{0.8f};
  bool fog = false;
  Vec3 fogColor{0.8f};
  float fogStart = 0.0f, fogEnd = 300.0f;

  bool sun = false;
  Vec3 sunDirection{0, -1, 0};  // direction the light travels
  Vec3 sunColor{1.0f};
  // The sun's shadow map in one or two cascades: cascade 0 covers the view from the near plane
  // to `shadowSplit` (distance along the camera's forward axis), cascade 1 from there on.
  bool shadows = false;
  int shadowCascades = 1;
  std::array<Mat4, 2> shadowViewProjections{Mat4(1.0f), Mat4(1.0f)};
  float shadowSplit = 1e30f;
  int shadowResolution = 1024;
  float shadowStrength = 1.0f;
  std::vector<DrawItem> shadowCasters;  // of every cascade, each once

  std::vector<PassLight> lights;   // point and spot
  std::vector<DrawItem> opaque;    // near to far
  std::vector<DrawItem> transparent;  // far to near
  std::vector<const ParticleBatch*> particles;
  const std::vector<FrameDrawLists::Line>* lines = nullptr;
  int msaa = 1;
};

class Backend {
 public:
  virtual ~Backend() = default;
  virtual std::string name() const = 0;
  // The screen's drawable size this frame.
  virtual void beginFrame(int width, int height) = 0;
  virtual void drawPass(const RenderPass& pass) = 0;
  // Layers arrive sorted by their sort order; quads are in screen pixels.
  virtual void drawOverlays(const std::vector<const OverlayLayer*>& layers, int width, int height) = 0;
  // The frame is complete (capture reads it from now on).
  virtual void endFrame() = 0;
  // Shows the frame (swaps the window's buffers); nothing for off-screen backends.
  virtual void present() {}
  // RGBA copy of the last frame (target null) or of a render target.
  virtual std::shared_ptr<Texture> capture(const RenderTarget* target) = 0;
  // False for a backend that draws nothing, whose passes then carry only the camera's clear and
  // colours: no culling, levels of detail or shadows are worked out for it.
  virtual bool drawsScene() const { return true; }
};

// Answers like a real backend but draws nothing: capture gives an image cleared to the colour
// the first screen pass would clear to.
class NullBackend final : public Backend {
 public:
  // `sceneLists` false: the passes come without draw lists (headless runs have no use for them).
  explicit NullBackend(bool sceneLists = true) : sceneLists_(sceneLists) {}
  std::string name() const override { return "null"; }
  bool drawsScene() const override { return sceneLists_; }
  void beginFrame(int width, int height) override;
  void drawPass(const RenderPass& pass) override;
  void drawOverlays(const std::vector<const OverlayLayer*>&, int, int) override {}
  void endFrame() override;
  std::shared_ptr<Texture> capture(const RenderTarget* target) override;
  long drawsIssued() const { return draws_; }

 private:
  int width_ = 0, height_ = 0;
  Vec4 clear_{0, 0, 0, 1}, shownClear_{0, 0, 0, 1};
  bool clearSet_ = false;
  bool sceneLists_ = true;
  long draws_ = 0;
};

}  // namespace platform::render
