// The sound-and-effects demo scene, headless: an engine loop whose pitch follows a slider's
// value, a horn on a key, smoke, and a door that a toggle opens (driven here as those widgets'
// event lists would drive them).
#include <gtest/gtest.h>

#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Core.h"
#include "platform/fx/Animator.h"
#include "platform/fx/FxSystem.h"
#include "platform/fx/ParticleEmitter.h"
#include "platform/input/Input.h"
#include "platform/input/InputSystem.h"
#include "platform/input/ScriptedInputBackend.h"
#include "platform/ui/Ui.h"

#include <fstream>
#include <iterator>

using namespace platform;

namespace {

struct DemoScene : ::testing::Test {
  audio::AudioSystem audio{audio::AudioSystem::Output::Silent};
  fx::FxSystem fx;
  Engine engine;
  DemoScene() {
    fx.drawParticles = false;
    engine.addSystem(&audio);
    engine.addSystem(&fx);
  }
  ~DemoScene() override {
    engine.removeSystem(&fx);
    engine.removeSystem(&audio);
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) engine.frame(1.0f / 60.0f);
  }
  // What a widget's event list does: call an operation by name on an object.
  void call(const char* object, const char* op, Arg value) {
    PersistentCall c;
    c.target = engine.find(object);
    c.op = op;
    c.dynamic = true;
    invokePersistentCall(c, value);
  }
};

TEST_F(DemoScene, LoopHornSmokeAndDoor) {
  log::Capture cap;
  std::string error;
  ASSERT_TRUE(engine.loadSceneFile("scenes/demo_audiofx.json", error)) << error;
  EXPECT_EQ(cap.count(log::Level::Warning), 0);
  auto* loop = engine.find("Engine")->getComponent<audio::AudioSource>();
  auto* horn = engine.find("Horn")->getComponent<audio::AudioSource>();
  auto* smoke = engine.find("Chimney")->getComponent<fx::ParticleEmitter>();
  auto* door = engine.find("Door")->getComponent<fx::Animator>();
  auto* chime = engine.find("Door")->getComponent<audio::AudioSource>();
  ASSERT_TRUE(loop && horn && smoke && door && chime);

  frames(120);
  EXPECT_TRUE(loop->isPlaying());
  EXPECT_TRUE(loop->loop());
  EXPECT_GT(loop->effectiveGain(), 0.0f);
  EXPECT_GT(smoke->particleCount(), 40);
  EXPECT_FALSE(horn->isPlaying());

  // The slider's value sets the loop's pitch; the loop runs faster from then on.
  call("Engine", "SetPitch", Arg(1.6f));
  const float t0 = loop->time();
  frames(30);
  const float ran = std::fmod(loop->time() - t0 + loop->clip()->length(), loop->clip()->length());
  EXPECT_NEAR(ran, 0.8f, 0.01f);

  // The horn key.
  call("Horn", "Play", Arg());
  frames(1);
  EXPECT_TRUE(horn->isPlaying());
  frames(120);
  EXPECT_FALSE(horn->isPlaying());  // 1.8 s, not looping

  // The toggle opens the door; at the end of the swing the lamp lights and the chime plays.
  door->setBool("Open", true);
  frames(80);
  EXPECT_EQ(door->stateName(), "Open");
  EXPECT_NEAR(engine.find("Door/Leaf")->transform().localEulerAngles().y, 260.0f, 0.5f);
  SceneObject* lamp = engine.find("Door/Leaf/Lamp");
  ASSERT_NE(lamp, nullptr);
  EXPECT_TRUE(lamp->activeSelf());
  EXPECT_TRUE(chime->isPlaying());
  door->setBool("Open", false);
  frames(40);
  EXPECT_EQ(door->stateName(), "Closed");
  EXPECT_FALSE(lamp->activeSelf());  // back to unlit, as it was

  EXPECT_EQ(cap.count(log::Level::Warning), 0);
}

// The demo played from its input script through input and UI: the slider drag raises the
// loop's pitch, H sounds the horn, the toggle opens the door.
TEST(DemoSceneScript, SliderKeyAndToggleDriveTheScene) {
  std::string text;
  std::ifstream in(std::string(std::getenv("TRAIN_CONTENT_DIR")) + "/ui/demo_audiofx_script.txt");
  ASSERT_TRUE(in) << "content/ui/demo_audiofx_script.txt";
  text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  input::InputScript script;
  std::string error;
  ASSERT_TRUE(input::parseInputScript(text, script, error)) << error;
  input::Input::reset();
  input::ScriptedInputBackend backend(script);
  audio::AudioSystem audio{audio::AudioSystem::Output::Silent};
  fx::FxSystem fx;
  fx.drawParticles = false;
  Engine engine;
  input::InputSystem inputSystem(&backend);
  ui::UISystem uiSystem;
  engine.addSystem(&inputSystem);
  engine.addSystem(&uiSystem);
  engine.addSystem(&audio);
  engine.addSystem(&fx);
  uiSystem.setScreenSize({1280, 720});
  ASSERT_TRUE(engine.loadSceneFile("scenes/demo_audiofx.json", error)) << error;
  auto* loop = engine.find("Engine")->getComponent<audio::AudioSource>();
  auto* horn = engine.find("Horn")->getComponent<audio::AudioSource>();
  auto* door = engine.find("Door")->getComponent<fx::Animator>();
  auto label = [&](const char* path) { return engine.find(path)->getComponent<ui::Text>()->text(); };
  int frame = 0;
  auto until = [&](float seconds) {
    while (frame < static_cast<int>(seconds * 60)) engine.frame(1.0f / 60.0f), ++frame;
  };

  until(0.4f);
  EXPECT_FLOAT_EQ(loop->pitch(), 0.8f);
  until(1.2f);  // after the drag
  EXPECT_GT(loop->pitch(), 1.5f);
  EXPECT_EQ(label("Canvas/Panel/PitchLabel"), "Engine pitch: " + [&] {
    char b[16];
    std::snprintf(b, sizeof b, "%.1f", static_cast<double>(loop->pitch()));
    return std::string(b);
  }());
  EXPECT_FALSE(horn->isPlaying());
  until(1.5f);
  EXPECT_TRUE(horn->isPlaying());
  EXPECT_FALSE(door->getBool("Open"));
  until(3.0f);
  EXPECT_TRUE(door->getBool("Open"));
  EXPECT_EQ(door->stateName(), "Open");
  EXPECT_EQ(label("Canvas/Panel/DoorLabel"), "Door: Open");

  engine.removeSystem(&fx);
  engine.removeSystem(&audio);
  engine.removeSystem(&uiSystem);
  engine.removeSystem(&inputSystem);
  input::Input::reset();
}

}  // namespace
