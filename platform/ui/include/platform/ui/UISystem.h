#pragma once
// The UI's engine service: after every frame's updates it lays out the canvases, routes pointer
// events to the widgets and hands the renderer one overlay layer per canvas.
#include <functional>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/render/DrawLists.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/PointerEvents.h"

namespace platform::ui {

class UISystem final : public System {
 public:
  UISystem();
  ~UISystem() override;

  // The UI system of the current engine, or null.
  static UISystem* current();

  // The screen (window or headless frame) in pixels; it follows the renderer's screen unless
  // set here.
  void setScreenSize(Vec2 pixels) { screen_ = pixels, screenSet_ = true; }
  Vec2 screenSize() const { return screen_; }

  // Where this frame's pointers come from: the input system by default. Handing pointers to
  // feedPointers instead (tests) drops the source; the pointers fed last stay as they are.
  using PointerSource = std::function<void(std::vector<Pointer>&)>;
  void setPointerSource(PointerSource source) { source_ = std::move(source); }
  void feedPointers(std::vector<Pointer> pointers) { source_ = nullptr, fed_ = std::move(pointers); }

  // Whether a pointer (any pointer for -1) is over a widget that catches input; 3D input uses it
  // to ignore touches on the panels. Works on the last frame's layout at the current position.
  bool isPointerOverUI(int pointerId = -1) const;
  bool isPointerOverUI(Vec2 pixels) const { return raycast(pixels) != nullptr; }
  // The topmost graphic's object under a screen point that catches input, or null.
  SceneObject* raycast(Vec2 pixels) const;

  // False keeps the overlays off the screen (pictures of the 3D view alone); layout and pointer
  // handling go on as usual.
  bool drawOverlays = true;

  // Pixels the pointer must travel before a press becomes a drag.
  float dragThreshold = 10.0f;

  // One whole UI frame: layout with draw lists, pointer events, and again after a handler ran.
  void update();
  void layout();
  void processPointers();
  // The overlay layers of the last update, sorted by sort order.
  const std::vector<render::OverlayLayer>& layers() const { return layers_; }

  void afterFrameUpdates() override;
  void sceneUnloading() override;

 private:
  struct Drawable {
    Ref<Graphic> graphic;
    Vec4 clip{0.0f};
    bool blocks = true;
  };
  struct CanvasPass {
    Ref<Canvas> canvas;
    std::vector<Drawable> drawables;  // in draw order
  };
  struct Track;

  std::vector<Canvas*> sortedCanvases() const;
  void walk(SceneObject& o, CanvasPass& pass, DrawContext* draw, GroupState group, Vec4 clip, bool root);
  void buildDrawLists();
  void buildDrawListsOnce();
  void handle(Track& t, const Pointer* p);

  Vec2 screen_{1280.0f, 720.0f};
  bool screenSet_ = false;
  PointerSource source_;
  std::vector<Pointer> fed_;
  std::vector<Pointer> current_;
  std::vector<CanvasPass> passes_;  // topmost canvas last
  std::vector<render::OverlayLayer> layers_;
  std::vector<std::unique_ptr<Track>> tracks_;
  bool delivered_ = false;  // a pointer handler was called in this frame's pointer pass
};

}  // namespace platform::ui
