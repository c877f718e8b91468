/*
 * Pins down the order in which the engine calls components. Recorder components write each call
 * they get to a shared journal as "label.call"; a test loads or builds objects, runs frames by
 * hand and compares the journal with the exact list it expects. Frame lengths matter: physics runs
 * in steps of 0.02 s and unused time carries over, so frames of 0.01 and 0.005 s keep physics
 * calls out of the lists.
 */
#include <gtest/gtest.h>

#include "TestComponents.h"

using namespace platform;
using json = nlohmann::json;

namespace {

struct CallPoints : ::testing::Test {
  Engine engine;
  // The journal lives outside the fixture, so entries left by an earlier test have to be dropped
  // here.
  void SetUp() override { journal().clear(); }
  void load(const std::string& text) {
    std::string error;
    ASSERT_TRUE(engine.loadSceneDocument(json::parse(text), "test", error)) << error;
  }
  // Returns the entries since the last call and empties the journal, so each expectation covers
  // only what happened in between. Tests also call it just to discard the entries from loading.
  std::vector<std::string> take() {
    auto j = journal();
    journal().clear();
    return j;
  }
};

using V = std::vector<std::string>;

TEST_F(CallPoints, LoadCreatesEverythingBeforeAnyEnable) {
  load(R"({"objects": [
    {"name": "A", "components": [{"type": "Recorder", "fields": {"label": "a"}}],
     "children": [{"name": "B", "components": [{"type": "Recorder", "fields": {"label": "b"}}]}]},
    {"name": "C", "active": false, "components": [{"type": "Recorder", "fields": {"label": "c"}}]}]})");
  // C is inactive: it is created with the others but gets no enable, and no start or frame call
  // later.
  EXPECT_EQ(take(), (V{"a.create", "b.create", "c.create", "a.enable", "b.enable"}));
  engine.frame(0.02f);
  EXPECT_EQ(take(), (V{"a.start", "b.start", "a.physics", "b.physics", "a.frame", "b.frame", "a.after", "b.after"}));
}

TEST_F(CallPoints, CopyRunsCreateAndEnableInsideTheCall) {
  load(R"({"objects": [{"name": "T", "active": true, "components": [{"type": "Recorder", "fields": {"label": "t"}}]}]})");
  engine.frame(0.01f);
  take();
  // The journal is read before another frame runs, so both calls must have been made by
  // instantiate itself.
  SceneObject* copy = engine.instantiate(*engine.find("T"));
  EXPECT_EQ(take(), (V{"t.create", "t.enable"}));
  ASSERT_NE(copy, nullptr);
  // 0.01 + 0.005 = 0.015 s so far, below the 0.02 of one step.
  engine.frame(0.005f);  // still short of a physics step
  auto j = take();
  // The original already started; the copy starts before its first frame.
  EXPECT_EQ(j, (V{"t.start", "t.frame", "t.frame", "t.after", "t.after"}));
}

TEST_F(CallPoints, DeactivatingMidFrameSkipsTheRestOfThatFrame) {
  load(R"({"objects": [
    {"name": "A", "id": 1, "components": [{"type": "Recorder", "fields": {"label": "a", "deactivateOtherInFrame": true, "other": {"ref": 2}}}]},
    {"name": "B", "id": 2, "components": [{"type": "Recorder", "fields": {"label": "b"}}]}]})");
  take();
  engine.frame(0.01f);  // no physics step yet
  // Both starts come before the first frame call, so B has started by the time A switches it off;
  // it then loses its frame and after calls.
  EXPECT_EQ(take(), (V{"a.start", "b.start", "a.frame", "b.disable", "a.after"}));
  engine.find("B");  // inactive objects are not found by name
  EXPECT_EQ(engine.find("B"), nullptr);
}

TEST_F(CallPoints, OneDeactivatedMidFrameAmongItsKindIsSkippedAndTheRestStillCalled) {
  // Components of one class are called as a run; the one switched off inside it is passed over
  // and the ones after it still come, in order, in that frame and once it is back.
  load(R"({"objects": [
    {"name": "A", "id": 1, "components": [{"type": "Recorder", "fields": {"label": "a", "deactivateOtherInFrame": true, "other": {"ref": 2}}}]},
    {"name": "B", "id": 2, "components": [{"type": "Recorder", "fields": {"label": "b"}}]},
    {"name": "C", "id": 3, "components": [{"type": "Recorder", "fields": {"label": "c"}}]}]})");
  SceneObject* b = engine.find("B");
  take();
  engine.frame(0.01f);
  EXPECT_EQ(take(), (V{"a.start", "b.start", "c.start", "a.frame", "b.disable", "c.frame", "a.after", "c.after"}));
  b->setActive(true);
  // Enable comes at once, inside setActive, and not at the next frame. No second start follows in
  // the list below.
  EXPECT_EQ(take(), (V{"b.enable"}));
  engine.frame(0.005f);
  EXPECT_EQ(take(), (V{"a.frame", "b.disable", "c.frame", "a.after", "c.after"}));
}

TEST_F(CallPoints, DestroyInStartHappensAtTheEndOfTheFrame) {
  load(R"({"objects": [{"name": "A", "components": [{"type": "Recorder", "fields": {"label": "a", "destroySelfInStart": true}}]}]})");
  take();
  Ref<SceneObject> ref(engine.find("A"));
  engine.frame(0.01f);
  // Destroying itself in start does not cut the frame short: the component still gets its frame
  // and after calls, and only then disable and destroy.
  EXPECT_EQ(take(), (V{"a.start", "a.frame", "a.after", "a.disable", "a.destroy"}));
  EXPECT_FALSE(ref);
  engine.frame(0.01f);
  EXPECT_TRUE(take().empty());
}

TEST_F(CallPoints, RefsReadNullAfterDestroy) {
  SceneObject* o = engine.createObject("X");
  auto* r = o->addComponent<Recorder>();
  Ref<SceneObject> ro(o);
  Ref<Recorder> rc(r);
  Ref<Transform> rt(&o->transform());
  engine.destroy(o);
  EXPECT_TRUE(ro);  // still there until the frame ends
  engine.frame(0.01f);
  EXPECT_FALSE(ro);
  EXPECT_FALSE(rc);
  EXPECT_FALSE(rt);
}

TEST_F(CallPoints, DestroyingAComponentLeavesItsObject) {
  SceneObject* o = engine.createObject("X");
  auto* r = o->addComponent<Recorder>();
  Ref<Recorder> rc(r);
  // Given a component instead of an object, destroy removes only that component.
  engine.destroy(r);
  engine.frame(0.01f);
  EXPECT_FALSE(rc);
  EXPECT_EQ(o->getComponent<Recorder>(), nullptr);
  EXPECT_EQ(engine.find("X"), o);
}

TEST_F(CallPoints, ReEnablingDoesNotStartTwiceOrListTwice) {
  SceneObject* o = engine.createObject("X");
  o->addComponent<Recorder>();
  engine.frame(0.01f);
  take();
  // Off and on again with no frame between. The single frame call afterwards shows that the
  // component is not listed twice.
  o->setActive(false);
  o->setActive(true);
  engine.frame(0.005f);
  EXPECT_EQ(take(), (V{"r.disable", "r.enable", "r.frame", "r.after"}));
}

TEST_F(CallPoints, PhysicsStepsFollowGameTimeInFixedSteps) {
  SceneObject* o = engine.createObject("X");
  o->addComponent<Recorder>();
  engine.frame(0.05f);  // 2 steps of 0.02, 0.01 carried over
  auto j = take();
  EXPECT_EQ(std::count(j.begin(), j.end(), "r.physics"), 2);
  engine.frame(0.01f);  // carried 0.01 + 0.01 = one more step
  j = take();
  EXPECT_EQ(std::count(j.begin(), j.end(), "r.physics"), 1);
  Time::setTimeScale(0);
  engine.frame(1.0f);
  j = take();
  EXPECT_EQ(std::count(j.begin(), j.end(), "r.physics"), 0);
  // The scale is set through a static call, not on this engine, so normal speed is restored before
  // the test ends.
  Time::setTimeScale(1);
}

TEST_F(CallPoints, FindsComponentsByInterfaceAndInParentsAndChildren) {
  load(R"({"objects": [{"name": "Root", "components": [{"type": "Holder"}],
     "children": [{"name": "Kid", "active": false, "components": [{"type": "Recorder"}]}]}]})");
  SceneObject* root = engine.find("Root");
  // Kid is inactive, so the searches pass over it unless they are called with true.
  EXPECT_EQ(root->getComponentInChildren<Recorder>(), nullptr);
  EXPECT_NE(root->getComponentInChildren<Recorder>(true), nullptr);
  SceneObject* kid = root->findChild("Kid");
  EXPECT_NE(kid->getComponentInParent<Holder>(true), nullptr);
  // Asking for the base class finds whatever component is there.
  EXPECT_NE(kid->getComponent<Component>(), nullptr);
  EXPECT_EQ(engine.findObjectsOfType<Recorder>(true).size(), 1u);
  EXPECT_EQ(engine.findObjectsOfType<Recorder>().size(), 0u);
}

TEST_F(CallPoints, SceneLoadHappensAtTheEndOfTheFrame) {
  load(R"({"objects": [{"name": "A", "components": [{"type": "Recorder", "fields": {"label": "a"}}]}]})");
  take();
  engine.loadScene(99);  // no such scene: an error, and the old scene goes on
  // Opened after the request, so the error it catches must come from the frame and not from
  // loadScene.
  log::Capture cap;
  engine.frame(0.01f);
  EXPECT_TRUE(cap.contains(log::Level::Error, "no scene 99"));
  EXPECT_NE(engine.find("A"), nullptr);
}

}  // namespace
