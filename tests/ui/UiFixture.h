#pragma once
// A headless engine with the UI system and helpers to build widgets and tap them.
#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/ui/Ui.h"

namespace uitest {

using namespace platform;
using namespace platform::ui;

class UiFixture : public ::testing::Test {
 protected:
  UiFixture() {
    log::setEcho(false);
    engine.addSystem(&ui);
    ui.setScreenSize({800, 600});
  }
  ~UiFixture() override {
    engine.removeSystem(&ui);
    log::setEcho(true);
  }

  SceneObject* canvas(Vec2 reference = {800, 600}, float match = 0.0f, int sortOrder = 0) {
    SceneObject* o = engine.createObject("Canvas");
    auto* c = o->addComponent<Canvas>();
    c->setReferenceResolution(reference);
    c->setMatchWidthOrHeight(match);
    c->setSortOrder(sortOrder);
    o->addComponent<RectTransform>();
    c->fitScreen(ui.screenSize());
    return o;
  }

  RectTransform* rect(SceneObject* parent, const std::string& name, Vec2 aMin, Vec2 aMax, Vec2 pivot, Vec2 pos,
                      Vec2 size) {
    SceneObject* o = engine.createObject(name, parent);
    auto* r = o->addComponent<RectTransform>();
    r->setAnchorMin(aMin);
    r->setAnchorMax(aMax);
    r->setPivot(pivot);
    r->setSizeDelta(size);
    r->setAnchoredPosition(pos);
    return r;
  }

  // A button of `size` centred at `centre` (canvas units, from the canvas's lower left).
  Button* button(SceneObject* parent, const std::string& name, Vec2 centre, Vec2 size, int* clicks) {
    RectTransform* r = rect(parent, name, {0, 0}, {0, 0}, {0.5f, 0.5f}, centre, size);
    r->sceneObject().addComponent<Image>();
    auto* b = r->sceneObject().addComponent<Button>();
    if (clicks) b->onClick.addListener([clicks] { ++*clicks; });
    return b;
  }

  void frame(std::vector<Pointer> pointers) {
    ui.feedPointers(std::move(pointers));
    ui.update();
  }
  // Press and release one pointer at a screen point, as a tap lasting two frames.
  void tap(Vec2 at, int id = 0) {
    frame({Pointer{id, at, true}});
    frame({Pointer{id, at, false}});
    frame({});
  }

  Engine engine{EngineConfig{}};
  UISystem ui;
};

inline void expectCorners(RectTransform* r, Vec4 want, const std::string& what) {
  Vec2 c[4];
  r->worldCorners(c);
  EXPECT_NEAR(c[0].x, want.x, 0.01f) << what;
  EXPECT_NEAR(c[0].y, want.y, 0.01f) << what;
  EXPECT_NEAR(c[2].x, want.z, 0.01f) << what;
  EXPECT_NEAR(c[2].y, want.w, 0.01f) << what;
}

}  // namespace uitest
