// What mission content is built from: trigger volumes on the track, voice-overs with timed
// subtitles, the typewriter label and the markers over the next goal.
#include <gtest/gtest.h>

#include "game/DescriptionUIText.h"
#include "game/InSceneUI.h"
#include "game/TaskManager.h"
#include "game/TaskTrigger.h"
#include "game/TaskVoiceOver.h"
#include "platform/audio/AudioSource.h"
#include "platform/render/Screen.h"
#include "platform/ui/Ui.h"
#include "track/TrackSwitchUIManager.h"

using namespace platform;

// Counts the calls its event lists make, by label, with the game time of each.
class CallLog : public Component {
 public:
  // Static, so it outlives each test's engine; the Parts constructor empties it, or calls from an
  // earlier test would be counted.
  static inline std::vector<std::pair<std::string, float>> calls;
  void Hit(const std::string& label) { calls.emplace_back(label, Time::time()); }
  // Makes Hit reachable by its name, which is how the event lists built in hit() refer to it.
  static void describe(TypeBuilder<CallLog>& t) { t.op("Hit", &CallLog::Hit); }
};
PLATFORM_REGISTER(CallLog);

namespace {

struct Parts : ::testing::Test {
  Engine engine;
  // This member does not get in the way of log::setEcho, because a name in front of :: is looked
  // up only among namespaces and types.
  SceneObject* log = nullptr;
  float start = 0;
  Parts() {
    log::setEcho(false);
    CallLog::calls.clear();
    log = engine.createObject("Log");
    log->addComponent<CallLog>();
    // One frame runs before the start time is taken, and times() measures from there.
    engine.frame(0.02f);
    start = Time::time();
  }
  ~Parts() override { log::setEcho(true); }
  EventList hit(const std::string& label) {
    EventList e;
    e.calls().push_back(PersistentCall{Ref<SceneObject>(log), "CallLog", "Hit", Arg(label), false});
    return e;
  }
  std::vector<std::string> labels() const {
    std::vector<std::string> out;
    for (auto& c : CallLog::calls) out.push_back(c.first);
    return out;
  }
  // Seconds after the fixture's start at which `label` was called, each time.
  std::vector<float> times(const std::string& label) const {
    std::vector<float> out;
    for (auto& c : CallLog::calls)
      if (c.first == label) out.push_back(c.second - start);
    return out;
  }
  void run(float seconds, float dt = 0.02f) {
    // Rounded to the nearest frame, because a quotient such as 3.0 / 0.02 may land just under 150
    // and would lose a frame if cut off.
    const int n = int(seconds / dt + 0.5f);
    for (int i = 0; i < n; ++i) engine.frame(dt);
  }
  SceneObject* body(const char* name, const char* tag) {
    SceneObject* o = engine.createObject(name);
    o->setTag(tag);
    return o;
  }
  TaskTrigger* trigger() {
    auto* t = engine.createObject("Trigger")->addComponent<TaskTrigger>();
    t->actions = hit("fired");
    return t;
  }
  // Calls the contact handlers directly, in the order enter, stay, leave. No frame passes in
  // between, so the game time stands still during a pass.
  static void pass(TaskTrigger* t, SceneObject* o, int stays = 1) {
    TriggerContact c{o, nullptr, nullptr};
    t->onTriggerEnter(c);
    for (int i = 0; i < stays; ++i) t->onTriggerStay(c);
    t->onTriggerLeave(c);
  }
};

TEST_F(Parts, ATriggerWithoutTargetsFiresForTheLocomotiveTagOnly) {
  TaskTrigger* t = trigger();
  pass(t, body("Wagon", "Train"), 5);
  EXPECT_TRUE(labels().empty());
  EXPECT_TRUE(t->active);
  pass(t, body("Loco", "Locomotive"));
  EXPECT_EQ(labels(), (std::vector<std::string>{"fired"}));
  EXPECT_FALSE(t->active);
}

TEST_F(Parts, TargetsAreTickedOffOneByOneAndNeedNotBeInsideTogether) {
  TaskTrigger* t = trigger();
  SceneObject* a = body("A", "Train");
  SceneObject* b = body("B", "Train");
  // A passes and has left again before B arrives, so the trigger must remember who has been there.
  // It does so by removing each target from the list.
  t->targetObjects = {Ref<SceneObject>(a), Ref<SceneObject>(b)};
  pass(t, body("Loco", "Locomotive"));  // the tag counts for nothing while targets are listed
  pass(t, a);
  EXPECT_TRUE(labels().empty());
  ASSERT_EQ(t->targetObjects.size(), 1u);
  EXPECT_EQ(t->targetObjects[0].get(), b);
  pass(t, b);
  EXPECT_EQ(labels(), (std::vector<std::string>{"fired"}));
  EXPECT_TRUE(t->targetObjects.empty());
  // tempObjs points at the trigger's own list and is not a copy, so a target ticked off is gone
  // for both.
  EXPECT_EQ(t->tempObjs, &t->targetObjects);
}

TEST_F(Parts, AOneShotTriggerStartsItsLateActionsOnce) {
  TaskTrigger* t = trigger();
  t->lateActions = {LateAction{2.0f, hit("late 2")}, LateAction{5.0f, hit("late 5")}};
  pass(t, body("Loco", "Locomotive"));
  EXPECT_EQ(times("fired"), (std::vector<float>{0.0f}));
  // At 3 s the first late action has run and the second is still waiting. Had the second
  // locomotive restarted them, "late 2" would come again at 5 s, inside the 6 s that are run.
  run(3.0f);
  pass(t, body("Second loco", "Locomotive"));  // a second train afterwards changes nothing
  run(3.0f);
  ASSERT_EQ(times("fired").size(), 1u);
  ASSERT_EQ(times("late 2").size(), 1u);
  ASSERT_EQ(times("late 5").size(), 1u);
  // The tolerance is one frame of 0.02 s plus a little for rounding.
  EXPECT_NEAR(times("late 2")[0], 2.0f, 0.021f);
  EXPECT_NEAR(times("late 5")[0], 5.0f, 0.021f);
}

TEST_F(Parts, ARepeatingTriggerFiresEveryStepForItsDelayAndNeverStartsLateActions) {
  TaskTrigger* t = trigger();
  t->once = false;
  t->deactiveDelay = 1.0f;
  // Due at 0.5 s, well within the two seconds run, so its absence is not just a matter of time.
  t->lateActions = {LateAction{0.5f, hit("late")}};
  SceneObject* loco = body("Loco", "Locomotive");
  TriggerContact c{loco, nullptr, nullptr};
  t->onTriggerEnter(c);
  int steps = 0;
  for (; steps < 100; ++steps) {  // two seconds of physics steps with the locomotive inside
    t->onTriggerStay(c);
    engine.frame(0.02f);
  }
  const auto fired = times("fired");
  // One call per step of 0.02 s for 1 s makes 50; the step at the very edge may fall on either
  // side.
  EXPECT_NEAR(double(fired.size()), 50.0, 1.0);
  EXPECT_LT(fired.back(), 1.0f + 0.021f);
  EXPECT_TRUE(times("late").empty());
  EXPECT_FALSE(t->active);
}

struct Subtitles : Parts {
  TaskManager* manager = engine.createObject("Task manager")->addComponent<TaskManager>();
  ui::Text* line = engine.createObject("Subtitle")->addComponent<ui::Text>();
  TaskVoiceOver* voice = engine.createObject("Voice")->addComponent<TaskVoiceOver>();
  Subtitles() { manager->txtSubtitle.reset(line); }
};

TEST_F(Subtitles, EachLineShowsAtItsTimeAndTheLastStays) {
  voice->subtitles = {{0.0f, "one"}, {1.5f, "two"}, {4.0f, "three"}};
  line->setText("before");
  voice->PlayVoiceOver();
  EXPECT_EQ(line->text(), "one");
  // Samples lie one frame before and one frame after each change: 1.48 and 1.52 around the line at
  // 1.5 s, 3.98 and 4.02 around the one at 4 s.
  const std::pair<float, const char*> expected[] = {{1.48f, "one"}, {1.52f, "two"}, {3.98f, "two"}, {4.02f, "three"}, {9.0f, "three"}};
  float now = 0;
  for (auto [at, text] : expected) {
    run(at - now);
    now = at;
    EXPECT_EQ(line->text(), text) << at << " s";
  }
  // The counter ends one past the last index, equal to the number of lines.
  EXPECT_EQ(voice->currentSTT, 3);
}

TEST_F(Subtitles, AVoiceOverWithoutLinesPlaysItsSoundAndWarnsNamingIt) {
  auto* source = voice->sceneObject().addComponent<audio::AudioSource>();
  source->setClip(std::make_shared<audio::AudioClip>());
  voice->voiceOver.reset(source);
  line->setText("kept");
  log::Capture logs;
  voice->PlayVoiceOver();
  EXPECT_TRUE(logs.contains(log::Level::Warning, "Voice"));
  EXPECT_TRUE(source->isPlaying() || source->time() == 0.0f);
  run(0.5f);
  // Without lines the label is not cleared either; it keeps what it showed before.
  EXPECT_EQ(line->text(), "kept");
}

struct Typewriter : Parts {
  DescriptionUIText* writer = engine.createObject("Writer")->addComponent<DescriptionUIText>();
  ui::Text* label = engine.createObject("Label")->addComponent<ui::Text>();
  SceneObject* button = engine.createObject("Button");
  Typewriter() {
    writer->text.reset(label);
    writer->button.reset(button);
  }
};

TEST_F(Typewriter, OneCharacterPerDelayThenTheButton) {
  writer->SetText("abc");
  EXPECT_EQ(label->text(), "a");
  EXPECT_FALSE(button->activeSelf());
  // The samples bracket each step: the second character comes between 0.06 and 0.14 s and the
  // third between 0.14 and 0.24 s. The button is still hidden once the text is complete.
  const std::pair<float, const char*> expected[] = {{0.06f, "a"}, {0.14f, "ab"}, {0.24f, "abc"}};
  float now = 0;
  for (auto [at, text] : expected) {
    run(at - now);
    now = at;
    EXPECT_EQ(label->text(), text) << at << " s";
    EXPECT_FALSE(button->activeSelf()) << at << " s";
  }
  run(0.1f);
  EXPECT_TRUE(button->activeSelf());
}

TEST_F(Typewriter, AnEmptyTextShowsTheButtonAtOnceAndLeavesTheLabel) {
  label->setText("old");
  writer->SetText("");
  EXPECT_TRUE(button->activeSelf());
  EXPECT_EQ(label->text(), "old");
}

TEST_F(Typewriter, EveryPrefixShownIsWholeCharacters) {
  const std::string text = "Zü\u00df \u20ac\U0001F682!";  // 1-, 2-, 3- and 4-byte characters
  // The delay equals one frame, so the text may grow by only one character per frame; two at once
  // would leave a gap in the list below.
  writer->delay = 0.02f;
  writer->SetText(text);
  std::vector<std::string> shown{label->text()};
  for (int i = 0; i < 20; ++i) {
    engine.frame(0.02f);
    // Only changes are recorded, so frames that add nothing do no harm, while a character cut
    // between its bytes would show up as an extra entry.
    if (shown.back() != label->text()) shown.push_back(label->text());
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"Z", "Zü", "Züß", "Züß ", "Züß \u20ac", "Züß \u20ac\U0001F682", text}));
  EXPECT_EQ(writer->progressionText, text);
}

struct Markers : Parts {
  ui::UISystem uiSystem;
  // The template lives outside the engine's scene and belongs to the fixture, so it is not among
  // the scene's objects.
  std::unique_ptr<SceneObject> iconTemplate = std::make_unique<SceneObject>("Icon");
  TrackSwitchUIManager* manager = nullptr;
  render::Camera* camMain = nullptr;
  render::Camera* camMap = nullptr;
  Markers() {
    engine.addSystem(&uiSystem);
    // UI system, screen and canvas reference all use 800 x 600, so the canvas scale is 1 and
    // canvas units equal pixels.
    uiSystem.setScreenSize({800, 600});
    render::Screen::setSize(800, 600);
    SceneObject* canvas = engine.createObject("Canvas");
    canvas->addComponent<ui::Canvas>()->setReferenceResolution({800, 600});
    canvas->addComponent<ui::RectTransform>();
    canvas->getComponent<ui::Canvas>()->fitScreen({800, 600});
    auto* parent = engine.createObject("Icons", canvas)->addComponent<ui::RectTransform>();
    // Anchors from 0 to 1 with no size delta stretch the icon parent over the whole canvas.
    parent->setAnchorMin({0, 0});
    parent->setAnchorMax({1, 1});
    parent->setSizeDelta({0, 0});
    iconTemplate->addComponent<ui::RectTransform>()->setSizeDelta({30, 30});
    camMain = engine.createObject("Main camera")->addComponent<render::Camera>();
    SceneObject* map = engine.createObject("Map camera");
    camMap = map->addComponent<render::Camera>();
    camMap->orthographic = true;
    camMap->orthographicSize = 50;
    map->transform().setPosition({100, 300, 40});
    // A pitch of 90 degrees points the map camera straight down, so world x and z become the two
    // directions on the map.
    map->transform().setEulerAngles({90, 0, 0});
    manager = engine.createObject("Overlay")->addComponent<TrackSwitchUIManager>();
    manager->camMain.reset(camMain);
    manager->camMap.reset(camMap);
    manager->camMaoZoomMultiplyier = 300;
    manager->iconTemplate = Template(iconTemplate.get());
    manager->uiParent.reset(parent);
  }
  // The UI system is a member of this struct and is destroyed before the engine in the base, so it
  // has to be taken out of the engine first.
  ~Markers() override { engine.removeSystem(&uiSystem); }
  InSceneUI* marker(Vec3 at) {
    SceneObject* o = engine.createObject("Marker");
    o->transform().setPosition(at);
    auto* m = o->addComponent<InSceneUI>();
    m->texture = std::make_shared<render::Texture>(2, 2);
    return m;
  }
};

TEST_F(Markers, OnScreenAtTheProjectedPointOrAtTheOriginWhenBehind) {
  InSceneUI* ahead = marker({4, 1, 30});
  // The main camera stands at the origin and looks along +z, so this point lies behind it, where a
  // projection gives no usable screen position.
  InSceneUI* behind = marker({0, 0, -30});
  engine.frame(0.02f);
  engine.frame(0.02f);
  ASSERT_TRUE(ahead->icon);
  ASSERT_TRUE(behind->icon);
  EXPECT_EQ(ahead->camMain.get(), camMain);
  EXPECT_EQ(ahead->icon->sceneObject().parent(), &manager->uiParent->sceneObject());
  const Vec3 p = camMain->worldToScreenPoint({4, 1, 30});
  EXPECT_NEAR(ahead->icon->screenPosition().x, p.x, 0.01f);
  EXPECT_NEAR(ahead->icon->screenPosition().y, p.y, 0.01f);
  EXPECT_EQ(behind->icon->screenPosition(), Vec2(0.0f));
}

TEST_F(Markers, OnTheMapAtTheOffsetFromTheMapCameraOverItsSize) {
  InSceneUI* m = marker({150, 0, 15});
  engine.frame(0.02f);
  // With the main camera hidden, the markers are placed by the map camera instead.
  camMain->sceneObject().setActive(false);
  engine.frame(0.02f);
  // The marker is 50 to the right of the map camera and 25 below it. Divided by the orthographic
  // size of 50 and multiplied by 300, that gives 300 and -150.
  EXPECT_EQ(m->icon->anchoredPosition(), Vec2(300, -150));
  m->sceneObject().setActive(false);  // a marker hidden by a step hides its icon
  EXPECT_FALSE(m->icon->sceneObject().activeSelf());
}

}  // namespace
