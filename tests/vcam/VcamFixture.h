/*
 * Gives each camera test its own engine with a brain on one object, plus helpers to add cameras
 * and read the position shown. A fixture that overrides SetUp must call this one first, since it
 * creates the brain.
 */
#pragma once
// A scene with a rendering camera carrying the brain, and helpers to add virtual cameras.
#include <gtest/gtest.h>

#include "platform/core/Core.h"
#include "platform/vcam/Vcam.h"

namespace vcamtest {

using namespace platform;
using namespace platform::vcam;

inline void expectNear(const Vec3& a, const Vec3& b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

struct VcamScene : ::testing::Test {
  Engine engine;
  CameraBrain* brain = nullptr;

  void SetUp() override {
    // The time scale is static and would otherwise carry over from an earlier test.
    Time::setTimeScale(1.0f);
    brain = engine.createObject("Main Camera")->addComponent<CameraBrain>();
  }
  VirtualCamera* addCamera(const std::string& name, Vec3 position, int priority = 10, bool active = true) {
    SceneObject* o = engine.createObject(name);
    o->transform().setPosition(position);
    // Set before the component is added, so an inactive camera never counts as activated.
    o->setActive(active);
    auto* c = o->addComponent<VirtualCamera>();
    c->priority = priority;
    return c;
  }
  Vec3 shown() const { return brain->transform().position(); }
};

}  // namespace vcamtest
