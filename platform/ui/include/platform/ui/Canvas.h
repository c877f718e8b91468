#pragma once
// A screen overlay: everything below it is laid out in reference units and scaled to the screen.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Registry.h"

namespace platform::ui {

class Canvas final : public Component {
 public:
  static void describe(TypeBuilder<Canvas>& b) {
    b.field("referenceResolution", &Canvas::referenceResolution_)
        .field("matchWidthOrHeight", &Canvas::matchWidthOrHeight_)
        .field("sortOrder", &Canvas::sortOrder_)
        .field("fitReferenceInside", &Canvas::fitReferenceInside_);
  }

  Vec2 referenceResolution() const { return referenceResolution_; }
  void setReferenceResolution(Vec2 r) { referenceResolution_ = r; }
  // 0 follows the screen's width, 1 its height, between them a blend in log space.
  float matchWidthOrHeight() const { return matchWidthOrHeight_; }
  void setMatchWidthOrHeight(float m) { matchWidthOrHeight_ = m; }
  // When set, the scale never lets the reference resolution run past the screen on either axis: a
  // landscape layout on a portrait phone shrinks to the screen's width instead of overflowing it.
  bool fitReferenceInside() const { return fitReferenceInside_; }
  void setFitReferenceInside(bool f) { fitReferenceInside_ = f; }
  int sortOrder() const { return sortOrder_; }
  void setSortOrder(int s) { sortOrder_ = s; }

  // Screen pixels per canvas unit for the given screen size.
  float scaleFactorFor(Vec2 screen) const;
  float scaleFactor() const { return scale_; }
  // The canvas's own rectangle size in canvas units (screen size / scale factor).
  Vec2 size() const { return size_; }
  Vec2 screenSize() const { return screen_; }

  // Fits the canvas to a screen: its transform is centred on the screen and scaled.
  void fitScreen(Vec2 screen);

  void onCreate() override;
  void onEnable() override;
  void onDisable() override;

  // The canvases that are enabled and active, in the order they came alive; the UI system reads
  // them here rather than searching the whole scene every frame.
  static std::vector<Canvas*> live();

 private:
  Vec2 referenceResolution_{800.0f, 600.0f};
  float matchWidthOrHeight_ = 0.0f;
  int sortOrder_ = 0;
  bool fitReferenceInside_ = false;
  float scale_ = 1.0f;
  Vec2 size_{800.0f, 600.0f};
  Vec2 screen_{0.0f};
};

// Fades and switches off input for a whole subtree.
class CanvasGroup final : public Component {
 public:
  static void describe(TypeBuilder<CanvasGroup>& b) {
    b.field("alpha", &CanvasGroup::alpha).field("interactable", &CanvasGroup::interactable)
        .field("blocksRaycasts", &CanvasGroup::blocksRaycasts);
  }
  float alpha = 1.0f;
  bool interactable = true;     // false: widgets below show disabled and ignore input
  bool blocksRaycasts = true;   // false: the pointer passes through the subtree
};

// Everything that sits below a canvas group chain, combined.
struct GroupState {
  float alpha = 1.0f;
  bool interactable = true;
  bool blocksRaycasts = true;
};
GroupState groupStateOf(const SceneObject& o);

}  // namespace platform::ui
