// Animator controllers: transitions on bools and triggers, exit times, blends, named states,
// reset, clip events calling operations, unknown names, content files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/core/Core.h"
#include "platform/fx/Animator.h"
#include "platform/fx/FxSystem.h"

using namespace platform;
using namespace platform::fx;

namespace {

// Runs small state machines written as JSON and checks, frame by frame, which state is current,
// how the animated objects stand and how often clip events have called their operations. The door
// tests share a fixture that builds Door/Leaf/Handle, with the animator and an event counter on
// the root, and steps the engine in 0.1 s frames. A change of parameter shows only after the next
// frame, which takes the transition and leaves the new state at time 0, so expected values lag by
// one frame. The last tests cover an animator without a controller, the parser's error messages
// and loading from files.
class DoorBell : public Component {
 public:
  int rings = 0;
  // Sums the arguments instead of counting calls: one event with "arg" 3 makes it 3, so a second
  // firing would show as 6.
  int times = 0;
  void Ring() { ++rings; }
  void RingTimes(int n) { times += n; }
  // Clip events find their methods by these strings, so they must match the "op" values in the
  // controller's JSON.
  static void describe(TypeBuilder<DoorBell>& b) { b.op("Ring", &DoorBell::Ring).op("RingTimes", &DoorBell::RingTimes); }
};
PLATFORM_REGISTER(DoorBell);

// Track paths are relative to the object that holds the animator. Open doesn't loop, so it holds
// its last pose after 1 s, while Spin loops at double speed and is reached only by name, as no
// transition leads to it. Ringing can start from any state and leaves at exit time 1, which is a
// fraction of its 0.45 s clip and not a second. Only the way from Open to Closed has a duration,
// so it is the only one that blends.
const char* kDoor = R"({
  "parameters": [{"name": "Open", "type": "bool"}, {"name": "Ring", "type": "trigger"}],
  "defaultState": "Closed",
  "states": [
    {"name": "Closed", "clip": {"tracks": [{"path": "Leaf", "property": "localPosition", "keys": [[0, [0, 0, 0]]]}]}},
    {"name": "Open", "clip": {"length": 1, "tracks": [
       {"path": "Leaf", "property": "localPosition", "keys": [[0, [0, 0, 0]], [1, [2, 0, 0]]]},
       {"path": "Leaf/Handle", "property": "active", "keys": [[0, true], [0.5, false]]},
       {"path": "Leaf", "property": "localRotation", "keys": [[0, [0, 0, 0]], [1, [0, 90, 0]]]}],
       "events": [{"time": 1, "op": "Ring"}]}},
    {"name": "Ringing", "clip": {"length": 0.45, "events": [{"time": 0, "op": "RingTimes", "arg": 3}]}},
    {"name": "Spin", "speed": 2, "clip": {"length": 1, "loop": true, "events": [{"time": 0.5, "op": "Ring"}]}}
  ],
  "transitions": [
    {"from": "Closed", "to": "Open", "conditions": [{"parameter": "Open", "value": true}]},
    {"from": "Open", "to": "Closed", "duration": 0.5, "conditions": [{"parameter": "Open", "value": false}]},
    {"from": "Any", "to": "Ringing", "conditions": [{"parameter": "Ring"}]},
    {"from": "Ringing", "to": "Closed", "exitTime": 1}
  ]})";

// Gives null and fills `error` when the controller is refused. The text itself must be valid JSON,
// since only the controller's content is under test.
std::shared_ptr<AnimatorController> parse(const std::string& text, std::string& error) {
  auto c = std::make_shared<AnimatorController>();
  // Stands in for the clip loader and always fails, so a clip named by path is an error here while
  // inline clips still parse.
  auto noFiles = [](const std::string&, std::string& e) {
    e = "no files here";
    return std::shared_ptr<AnimationClip>();
  };
  if (!parseAnimatorController(json::parse(text), *c, error, noFiles)) return nullptr;
  return c;
}

struct Door : ::testing::Test {
  // Declared before the engine, so it is destroyed after it: the engine never holds a system that
  // is already gone.
  FxSystem fx;
  Engine engine;
  SceneObject* door = nullptr;
  Transform* leaf = nullptr;
  SceneObject* handle = nullptr;
  Animator* animator = nullptr;
  DoorBell* bell = nullptr;

  Door() {
    engine.addSystem(&fx);
    door = engine.createObject("Door");
    leaf = &engine.createObject("Leaf", door)->transform();
    handle = engine.createObject("Handle", &leaf->sceneObject());
    bell = door->addComponent<DoorBell>();
    animator = door->addComponent<Animator>();
    std::string error;
    auto c = parse(kDoor, error);
    // EXPECT and not ASSERT, because a fatal assertion returns from the function and can't be used
    // in a constructor.
    EXPECT_TRUE(c) << error;
    animator->setController(c);
  }
  ~Door() override { engine.removeSystem(&fx); }
  void frames(int n, float dt = 0.1f) {
    for (int i = 0; i < n; ++i) engine.frame(dt);
  }
};

TEST_F(Door, ABoolOpensItAndClearingItBlendsItShut) {
  frames(2);
  EXPECT_EQ(animator->stateName(), "Closed");
  animator->setBool("Open", true);
  frames(1);
  EXPECT_EQ(animator->stateName(), "Open");
  EXPECT_TRUE(handle->activeSelf());
  // Five frames after the one that took the transition make 0.5 s: the leaf is halfway to 2, and
  // the handle's key at 0.5 has just switched it off.
  frames(5);
  EXPECT_NEAR(leaf->localPosition().x, 1.0f, 1e-4f);
  EXPECT_FALSE(handle->activeSelf());
  EXPECT_EQ(bell->rings, 0);
  // Now 1.1 s in, past the clip's end, so the pose is held and the event at exactly 1 s has been
  // passed.
  frames(6);
  EXPECT_NEAR(leaf->localPosition().x, 2.0f, 1e-4f);
  EXPECT_NEAR(leaf->localEulerAngles().y, 90.0f, 0.01f);
  EXPECT_EQ(bell->rings, 1);  // the event at the clip's end, once
  frames(5);
  EXPECT_EQ(bell->rings, 1);

  animator->setBool("Open", false);
  frames(1);
  EXPECT_TRUE(animator->inTransition());
  frames(1);
  EXPECT_NEAR(leaf->localPosition().x, 1.6f, 1e-3f);  // a fifth of the way to Closed
  // With the two frames before, the blend reaches its full 0.5 s here.
  frames(4);
  EXPECT_FALSE(animator->inTransition());
  EXPECT_EQ(animator->stateName(), "Closed");
  EXPECT_NEAR(leaf->localPosition().x, 0.0f, 1e-5f);
  // Closed leaves the handle alone: it goes back to how it was before any animation.
  EXPECT_TRUE(handle->activeSelf());
}

TEST_F(Door, ATriggerFiresFromAnyStateOnceAndExitTimeLeads) {
  animator->setBool("Open", true);
  frames(3);
  animator->setTrigger("Ring");
  frames(1);
  EXPECT_EQ(animator->stateName(), "Ringing");
  frames(1);
  EXPECT_EQ(bell->times, 3);  // the event at time 0 of the state
  // 0.4 s into Ringing, still short of the clip's end.
  frames(3);
  EXPECT_EQ(animator->stateName(), "Ringing");
  frames(1);  // 0.5 s in: past the 0.45 s clip
  EXPECT_EQ(animator->stateName(), "Closed");
  EXPECT_EQ(bell->times, 3);
  // Open is still set, so Closed goes on to Open; the trigger was used up.
  frames(1);
  EXPECT_EQ(animator->stateName(), "Open");
  // A trigger left set would pull the door back into Ringing during these frames, as that
  // transition starts from any state.
  frames(3);
  EXPECT_EQ(animator->stateName(), "Open");
}

TEST_F(Door, PlayJumpsToANamedStateAndLoopEventsFireEveryPass) {
  animator->play("Spin");
  EXPECT_EQ(animator->stateName(), "Spin");
  frames(20);  // 2 s at speed 2: four passes over the event at 0.5
  EXPECT_EQ(bell->rings, 4);
}

TEST_F(Door, ResetGoesBackToTheDefaultStateAndParameters) {
  animator->setBool("Open", true);
  // One frame for the transition and seven into the clip: 0.7 s, so x is about 1.4.
  frames(8);
  EXPECT_GT(leaf->localPosition().x, 1.0f);
  animator->reset();
  EXPECT_EQ(animator->stateName(), "Closed");
  EXPECT_FALSE(animator->getBool("Open"));
  // Checked before another frame runs: the reset itself puts the pose back.
  EXPECT_NEAR(leaf->localPosition().x, 0.0f, 1e-5f);
  frames(3);
  EXPECT_EQ(animator->stateName(), "Closed");
}

TEST_F(Door, UnknownNamesWarnOnceEachAndChangeNothing) {
  log::Capture cap;
  // Keeps the expected warnings off the console; the capture still counts them.
  log::setEcho(false);
  animator->setBool("Nope", true);
  animator->setBool("Nope", true);
  animator->setTrigger("Nope");
  animator->setTrigger("Open");  // a bool, not a trigger
  animator->play("Nowhere");
  animator->play("Nowhere");
  frames(2);
  log::setEcho(true);
  // Six calls, four warnings: the repeated setBool and play stay silent, while "Nope" counts once
  // as a bool and once as a trigger.
  EXPECT_EQ(cap.count(log::Level::Warning), 4);
  EXPECT_TRUE(cap.contains(log::Level::Warning, "\"Nope\""));
  EXPECT_TRUE(cap.contains(log::Level::Warning, "Door"));
  EXPECT_EQ(animator->stateName(), "Closed");
  EXPECT_FALSE(animator->getBool("Open"));
}

TEST_F(Door, EventListsReachTheAnimatorByOperationName) {
  const TypeInfo* t = TypeRegistry::get().find("Animator");
  ASSERT_NE(t, nullptr);
  t->call(animator, "SetTrigger", Arg(std::string("Ring")));
  frames(1);
  EXPECT_EQ(animator->stateName(), "Ringing");
  // Takes effect at once, without a frame, unlike the trigger above.
  t->call(animator, "Play", Arg(std::string("Open")));
  EXPECT_EQ(animator->stateName(), "Open");
  t->call(animator, "Reset", Arg());
  EXPECT_EQ(animator->stateName(), "Closed");
}

TEST(AnimatorWithoutController, WarnsOnceAndStandsStill) {
  FxSystem fx;
  Engine engine;
  engine.addSystem(&fx);
  auto* a = engine.createObject("Bell")->addComponent<Animator>();
  log::Capture cap;
  log::setEcho(false);
  a->setBool("BellPlaying", true);
  a->setBool("BellPlaying", true);
  engine.frame(0.1f);
  log::setEcho(true);
  // Two calls and a frame share one warning, so an animator left without a controller doesn't
  // flood the log.
  EXPECT_EQ(cap.count(log::Level::Warning), 1);
  EXPECT_EQ(a->stateName(), "");
  engine.removeSystem(&fx);
}

TEST(AnimatorControllerParse, NamesWhatIsWrong) {
  struct Case {
    const char* text;
    const char* expect;
  };
  // Each text has a single mistake, and `expect` is the part of the message that names it. For the
  // missing clip file that is the path, which the loader's own "no files here" lacks, so the
  // parser has to add it.
  for (const Case& c : {
           Case{R"({"states": []})", "\"states\""},
           Case{R"({"states": [{"name": "A"}, {"name": "A"}]})", "declared twice"},
           Case{R"({"states": [{"name": "A"}], "transitions": [{"from": "A", "to": "B", "exitTime": 1}]})", "unknown state \"B\""},
           Case{R"({"states": [{"name": "A"}], "transitions": [{"from": "A", "to": "A", "conditions": [{"parameter": "X"}]}]})",
                "unknown parameter \"X\""},
           Case{R"({"states": [{"name": "A"}], "transitions": [{"from": "A", "to": "A"}]})", "conditions or an exit time"},
           Case{R"({"parameters": [{"name": "P", "type": "float"}], "states": [{"name": "A"}]})", "\"bool\" or \"trigger\""},
           Case{R"({"states": [{"name": "A", "clip": {"tracks": [{"path": "x", "property": "colour", "keys": [[0, 1]]}]}}]})",
                "property"},
           Case{R"({"states": [{"name": "A", "clip": {"tracks": [{"property": "localScale", "keys": [[0, [1, 1]]]}]}}]})",
                "key 0"},
           Case{R"({"states": [{"name": "A", "clip": "animations/gone.json"}]})", "gone.json"},
           Case{R"({"defaultState": "Z", "states": [{"name": "A"}]})", "defaultState"},
       }) {
    // Fresh for each case, so a message from the one before can't satisfy the search.
    std::string error;
    EXPECT_FALSE(parse(c.text, error)) << c.text;
    EXPECT_NE(error.find(c.expect), std::string::npos) << c.text << " -> " << error;
  }
}

TEST(AnimatorContent, ControllerAndClipFilesLoadThroughTheAssetDatabase) {
  namespace fs = std::filesystem;
  // The process id keeps test programs running at the same time out of each other's folder.
  const fs::path dir = fs::temp_directory_path() / ("fx_content_" + std::to_string(::getpid()));
  fs::create_directories(dir / "animations");
  // The temporary stream closes at the end of the statement, so the file is complete before the
  // engine reads it.
  std::ofstream(dir / "animations/open.json") << R"({"length": 1, "tracks": [
      {"path": "Leaf", "property": "localScale", "keys": [[0, [1, 1, 1]], [1, [3, 3, 3]]]}]})";
  // Open starts out true and its condition gives no value, which for a bool means true, so the
  // door opens without any call.
  std::ofstream(dir / "animations/door.json") << R"({"parameters": [{"name": "Open", "type": "bool", "default": true}],
      "states": [{"name": "Closed"}, {"name": "Open", "clip": "animations/open.json"}],
      "transitions": [{"from": "Closed", "to": "Open", "conditions": [{"parameter": "Open"}]}]})";
  std::ofstream(dir / "animations/broken.json") << R"({"states": [{"name": "A"}], "transitions": [{"from": "A", "to": "Q", "exitTime": 1}]})";

  FxSystem fx;
  EngineConfig config;
  // The "animations/..." paths in the scene and in the controller are resolved from this folder.
  config.contentDir = dir.string();
  Engine engine(config);
  engine.addSystem(&fx);
  std::string error;
  ASSERT_TRUE(engine.loadSceneDocument(json::parse(R"({"objects": [{"name": "Door",
      "components": [{"type": "Animator", "fields": {"controller": "animations/door.json"}}],
      "children": [{"name": "Leaf"}]}]})"),
                                       "test", error))
      << error;
  auto* a = engine.find("Door")->getComponent<Animator>();
  ASSERT_TRUE(a && a->controller());
  for (int i = 0; i < 6; ++i) engine.frame(0.1f);  // one frame to take the transition, five into Open
  EXPECT_EQ(a->stateName(), "Open");
  // Halfway through the 1 s clip: 1 + 0.5 * (3 - 1) = 2.
  EXPECT_NEAR(engine.find("Door/Leaf")->transform().localScale().x, 2.0f, 1e-4f);

  EXPECT_FALSE(engine.loadSceneDocument(json::parse(R"({"objects": [{"name": "D",
      "components": [{"type": "Animator", "fields": {"controller": "animations/broken.json"}}]}]})"),
                                        "test2", error));
  // The scene's error must carry both the file at fault and the parser's own reason.
  EXPECT_NE(error.find("animations/broken.json"), std::string::npos) << error;
  EXPECT_NE(error.find("unknown state \"Q\""), std::string::npos) << error;
  engine.removeSystem(&fx);
  fs::remove_all(dir);
}

}  // namespace
