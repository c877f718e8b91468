// Sound sources on the silent backend: what plays, for how long, how loud.
#include <gtest/gtest.h>

#include <filesystem>

#include "TestSounds.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Core.h"
#include "tests/support/AudioClips.h"

using namespace platform;
using namespace platform::audio;

namespace {

using testsupport::monoClip;

// The silent output takes its time from the dt given to engine.frame, so these tests get exact
// play times without waiting. `audio` is declared before `engine` and so outlives it, and the
// destructor body unhooks the system while both still exist.
struct Sound : ::testing::Test {
  AudioSystem audio{AudioSystem::Output::Silent};
  Engine engine;
  Sound() { engine.addSystem(&audio); }
  ~Sound() override { engine.removeSystem(&audio); }

  // Each call makes a new object in the engine, and the returned pointer is only good until that
  // object is destroyed. The clip may be null, which leaves a source that can still play
  // one-shots.
  AudioSource* source(std::shared_ptr<AudioClip> clip, const std::string& name = "Source") {
    auto* s = engine.createObject(name)->addComponent<AudioSource>();
    s->setClip(std::move(clip));
    return s;
  }
  // With the default dt, frames(3) moves a source at pitch 1 on by 0.3 s.
  void frames(int n, float dt = 0.1f) {
    for (int i = 0; i < n; ++i) engine.frame(dt);
  }
};

TEST_F(Sound, PitchSetsThePlaybackRate) {
  // Five frames make 0.5 s, so the expected times are 0.5, 1.0, 0.25 and 0 s. Pitch 0 holds the
  // clock still, yet the source still counts as playing.
  for (float pitch : {1.0f, 2.0f, 0.5f, 0.0f}) {
    AudioSource* s = source(monoClip(10));
    s->setPitch(pitch);
    s->play();
    frames(5);
    EXPECT_NEAR(s->time(), 0.5f * pitch, 1e-4f) << "pitch " << pitch;
    EXPECT_TRUE(s->isPlaying());
    s->stop();
  }
}

TEST_F(Sound, PitchChangedWhilePlayingChangesTheRateFromThen) {
  AudioSource* s = source(monoClip(10));
  s->play();
  frames(2);
  s->setPitch(2.0f);
  frames(2);
  // Two frames at pitch 1 give 0.2 s and two at pitch 2 give 0.4 s. A pitch applied back to the
  // start would give 0.8 s instead.
  EXPECT_NEAR(s->time(), 0.6f, 1e-4f);
}

TEST_F(Sound, AClipPlaysOnceThenStopsAtTimeZero) {
  // The length falls between two frame steps, so rounding cannot move the end to another frame:
  // 0.3 s is still inside the clip and 0.4 s is past it.
  AudioSource* s = source(monoClip(0.35));
  s->play();
  frames(3);
  EXPECT_TRUE(s->isPlaying());
  EXPECT_NEAR(s->time(), 0.3f, 1e-4f);
  frames(1);
  EXPECT_FALSE(s->isPlaying());
  EXPECT_EQ(s->time(), 0.0f);
}

TEST_F(Sound, ALoopWrapsUntilStopped) {
  AudioSource* s = source(monoClip(0.35));
  s->setLoop(true);
  s->play();
  frames(4);
  EXPECT_TRUE(s->isPlaying());
  // 0.4 s played less one length of 0.35 s leaves 0.05 s. The overshoot carries into the next
  // pass; a plain reset to the start would give 0.
  EXPECT_NEAR(s->time(), 0.05f, 1e-4f);
  // Another 3 s is more than eight further passes, so the loop has to survive repeated wraps.
  frames(30);
  EXPECT_TRUE(s->isPlaying());
  s->stop();
  EXPECT_FALSE(s->isPlaying());
  EXPECT_EQ(s->time(), 0.0f);
  // The loop flag is still set here, and it must not start a stopped source again.
  frames(2);
  EXPECT_FALSE(s->isPlaying());
}

TEST_F(Sound, OneShotsOverlapEachOtherAndTheClip) {
  AudioSource* s = source(monoClip(10));
  // One clip object serves all three shots, so each shot needs a play position of its own.
  auto shot = monoClip(0.25);
  s->setLoop(true);
  s->play();
  s->playOneShot(shot);
  frames(1);
  s->playOneShot(shot);
  s->playOneShot(shot, 0.5f);
  EXPECT_EQ(s->oneShotCount(), 3);
  frames(2);  // the first shot ends at 0.3 s
  EXPECT_EQ(s->oneShotCount(), 2);
  // The two later shots began at 0.1 s and end at 0.35 s, so both are over by 0.5 s. The lower
  // volume of one does not change its length.
  frames(2);
  EXPECT_EQ(s->oneShotCount(), 0);
  EXPECT_TRUE(s->isPlaying());  // the clip loops on
  EXPECT_NEAR(s->time(), 0.5f, 1e-4f);
  // Only the looping clip still holds a voice; the finished shots have given theirs back.
  EXPECT_EQ(audio.backend().voiceCount(), 1);
}

TEST_F(Sound, OneShotsAloneCountAsPlayingAndStopWithTheSource) {
  AudioSource* s = source(nullptr);
  s->playOneShot(monoClip(1));
  s->playOneShot(monoClip(1));
  frames(1);
  EXPECT_TRUE(s->isPlaying());
  // Both shots have 0.9 s left, so it is stop() that ends them. The checks follow with no frame
  // between, so the state has to change within the call.
  s->stop();
  EXPECT_FALSE(s->isPlaying());
  EXPECT_EQ(s->oneShotCount(), 0);
}

TEST_F(Sound, PauseKeepsTimeAndPlayRestartsOnlyWhenPlaying) {
  AudioSource* s = source(monoClip(10));
  s->play();
  frames(3);
  s->pause();
  EXPECT_FALSE(s->isPlaying());
  EXPECT_TRUE(s->isPaused());
  // Frames that pass during a pause must not count: the time stays at 0.3 s and the next frame
  // after unPause() leads to 0.4 s.
  frames(3);
  EXPECT_NEAR(s->time(), 0.3f, 1e-4f);
  s->unPause();
  frames(1);
  EXPECT_NEAR(s->time(), 0.4f, 1e-4f);
  s->pause();
  s->play();  // from a pause: goes on where it stood
  frames(1);
  EXPECT_NEAR(s->time(), 0.5f, 1e-4f);
  s->play();  // while playing: from the start, as a clack "played from the start" expects
  // Read before another frame runs, so play() itself must do the rewind.
  EXPECT_EQ(s->time(), 0.0f);
  frames(1);
  EXPECT_NEAR(s->time(), 0.1f, 1e-4f);
}

TEST_F(Sound, TimeCanBeSetBeforeOrDuringPlayback) {
  AudioSource* s = source(monoClip(2));
  // A time set while stopped is kept as the starting point: play() goes on from 1.5 s and one
  // frame leads to 1.6 s.
  s->setTime(1.5f);
  EXPECT_FLOAT_EQ(s->time(), 1.5f);
  EXPECT_FALSE(s->isPlaying());
  s->play();
  frames(1);
  EXPECT_NEAR(s->time(), 1.6f, 1e-4f);
  s->setTime(0.25f);
  EXPECT_NEAR(s->time(), 0.25f, 1e-4f);
  s->setTime(99.0f);  // held just short of the end
  EXPECT_LT(s->time(), 2.0f);
  EXPECT_GT(s->time(), 1.99f);
  // Times below zero are held at the start, where the limit is exact, unlike the one at the end.
  s->setTime(-4.0f);
  EXPECT_EQ(s->time(), 0.0f);
}

TEST_F(Sound, VolumeIsClampedAndMuteSilencesWithoutStopping) {
  AudioSource* s = source(monoClip(10));
  s->setVolume(2.5f);
  EXPECT_EQ(s->volume(), 1.0f);
  s->setVolume(-1.0f);
  EXPECT_EQ(s->volume(), 0.0f);
  s->setVolume(0.8f);
  // The master volume multiplies the source's own: 0.8 × 0.5 = 0.4.
  audio.setMasterVolume(0.5f);
  s->play();
  frames(1);
  EXPECT_FLOAT_EQ(s->effectiveGain(), 0.4f);
  s->setMute(true);
  frames(1);
  EXPECT_EQ(s->effectiveGain(), 0.0f);
  EXPECT_TRUE(s->isPlaying());
  // One audible frame and one muted frame both count, so muting does not hold the clock.
  EXPECT_NEAR(s->time(), 0.2f, 1e-4f);
}

TEST_F(Sound, DistanceFadesThreeDimensionalSound) {
  engine.createObject("Camera")->addComponent<AudioListener>();
  struct Case {
    // `blend` mixes the flat gain of 1 with the distance gain. At 10 m the distance gain is 2 / 10
    // = 0.2, so a blend of 0.5 gives 0.5 × 1 + 0.5 × 0.2 = 0.6, and a blend of 0 ignores distance.
    float distance, blend, gain;
  };
  // min 2, max 20: full up to 2 m, then 2 / d, held at 2 / 20 beyond 20 m.
  for (const Case& c : {Case{1, 1, 1.0f}, Case{2, 1, 1.0f}, Case{10, 1, 0.2f}, Case{40, 1, 0.1f},
                        Case{10, 0, 1.0f}, Case{10, 0.5f, 0.6f}}) {
    AudioSource* s = source(monoClip(10));
    s->transform().setPosition(Vec3(0, 0, c.distance));
    s->setMinDistance(2);
    s->setMaxDistance(20);
    s->setSpatialBlend(c.blend);
    s->play();
    frames(1);
    EXPECT_NEAR(s->effectiveGain(), c.gain, 1e-5f) << "distance " << c.distance << " blend " << c.blend;
    // Removing the object ends this case's looked-at source before the next one is made; `s` must
    // not be used after this.
    engine.destroy(&s->sceneObject());
  }
}

TEST_F(Sound, TheListenerIsWhereDistancesAreMeasuredFrom) {
  SceneObject* cam = engine.createObject("Camera");
  cam->addComponent<AudioListener>();
  cam->transform().setPosition(Vec3(100, 0, 0));
  AudioSource* s = source(monoClip(10));
  // The source is 4 m from the listener but 104 m from the world origin. The expected gain of 0.25
  // is 1 / 4, so measuring from the origin would fail clearly.
  s->transform().setPosition(Vec3(104, 0, 0));
  s->setSpatialBlend(1);
  s->play();
  frames(1);
  EXPECT_NEAR(s->effectiveGain(), 0.25f, 1e-5f);
  VoiceParams p = audio.paramsFor(*s, 1.0f);
  EXPECT_NEAR(p.pan.x, 1.0f, 1e-5f);  // heard on the right
}

TEST_F(Sound, ASourceDestroyedWhilePlayingReleasesItsVoices) {
  AudioSource* s = source(monoClip(10));
  s->setLoop(true);
  s->play();
  s->playOneShot(monoClip(5));
  frames(1);
  // One voice belongs to the looping clip and one to the one-shot.
  EXPECT_EQ(audio.backend().voiceCount(), 2);
  engine.destroy(&s->sceneObject());
  // The voices are counted after a full frame, so the release need not happen inside destroy()
  // itself. From here on `s` points to a destroyed component.
  frames(1);
  EXPECT_EQ(audio.backend().voiceCount(), 0);
  EXPECT_TRUE(audio.sources().empty());
  // More frames run with the source gone, to show that the system no longer reaches for it.
  frames(3);
}

TEST_F(Sound, DisablingTheSourceStopsIt) {
  AudioSource* s = source(monoClip(10));
  s->play();
  frames(1);
  s->sceneObject().setActive(false);
  // No frame runs after setActive(false), so the stop and the release of the voice must both
  // happen at once.
  EXPECT_FALSE(s->isPlaying());
  EXPECT_EQ(audio.backend().voiceCount(), 0);
  s->sceneObject().setActive(true);
  s->play();
  frames(1);
  EXPECT_TRUE(s->isPlaying());
}

TEST_F(Sound, ASilentClipLeavesEveryCallWorking) {
  // This clip has no samples, so its length is 0 and there is no position to move to: even
  // setTime(3) must leave the time at 0.
  auto bad = std::make_shared<AudioClip>();
  bad->problem = "corrupt";
  AudioSource* s = source(bad);
  s->play();
  s->setTime(3);
  s->pause();
  s->unPause();
  s->playOneShot(bad);
  s->setPitch(2);
  frames(2);
  EXPECT_FALSE(s->isPlaying());
  EXPECT_EQ(s->time(), 0.0f);
  EXPECT_EQ(s->clip()->length(), 0.0f);
  s->stop();
}

// Adds a content folder on disk to the sound fixture, so that scenes can name clips by paths
// relative to it. The process id in the folder name keeps test processes running side by side
// apart.
struct SoundContent : Sound {
  std::filesystem::path dir = std::filesystem::temp_directory_path() / ("audio_content_" + std::to_string(::getpid()));
  SoundContent() {
    std::filesystem::create_directories(dir / "sounds");
    // 8000 frames at 8000 Hz make a clip of exactly 1 s.
    testsounds::writeFile((dir / "sounds/horn.wav").string(),
                          testsounds::wav(testsounds::sine(8000, 8000, 1, 300), 1, 8000, 1, 16));
    // The bytes begin like an Ogg file but stop after seven, so the file is found and then fails
    // to decode.
    testsounds::writeFile((dir / "sounds/broken.ogg").string(), {'O', 'g', 'g', 'S', 0, 1, 2});
    AssetDatabase::get().setContentDir(dir.string());
  }
  ~SoundContent() override { std::filesystem::remove_all(dir); }
};

TEST_F(SoundContent, ScenesNameClipsAndBadOnesOnlyWarn) {
  // The capture has to exist before the scene loads, because the clip warnings come while it loads
  // or in the first frame.
  log::Capture cap;
  log::setEcho(false);
  std::string error;
  const bool ok = engine.loadSceneDocument(json::parse(R"({"objects": [
    {"name": "Horn", "components": [{"type": "AudioSource", "fields":
      {"clip": "sounds/horn.wav", "volume": 3, "loop": true, "playOnAwake": true, "pitch": 2}}]},
    {"name": "Broken", "components": [{"type": "AudioSource", "fields": {"clip": "sounds/broken.ogg", "playOnAwake": true}}]},
    {"name": "Missing", "components": [{"type": "AudioSource", "fields": {"clip": "sounds/none.wav"}}]}]})"),
                                           "test", error);
  // Echo is switched back on before the first ASSERT, which would leave the test early on failure.
  log::setEcho(true);
  ASSERT_TRUE(ok) << error;
  auto* horn = engine.find("Horn")->getComponent<AudioSource>();
  auto* broken = engine.find("Broken")->getComponent<AudioSource>();
  ASSERT_TRUE(horn && broken);
  EXPECT_FLOAT_EQ(horn->clip()->length(), 1.0f);
  // The scene asks for volume 3, so values read from a document are clamped just as setVolume does
  // it.
  EXPECT_EQ(horn->volume(), 1.0f);
  frames(1);
  EXPECT_TRUE(horn->isPlaying());
  // One frame of 0.1 s at pitch 2, started by playOnAwake without a play() call.
  EXPECT_NEAR(horn->time(), 0.2f, 1e-4f);
  EXPECT_FALSE(broken->isPlaying());
  EXPECT_TRUE(cap.contains(log::Level::Warning, "sounds/broken.ogg"));
  EXPECT_TRUE(cap.contains(log::Level::Warning, "sounds/none.wav"));
  // Exactly one warning for each bad clip and none for the good one.
  EXPECT_EQ(cap.count(log::Level::Warning), 2);
  // Event lists reach the source by operation name.
  const TypeInfo* t = TypeRegistry::get().find("AudioSource");
  ASSERT_NE(t, nullptr);
  t->call(horn, "SetPitch", Arg(0.5f));
  EXPECT_FLOAT_EQ(horn->pitch(), 0.5f);
  t->call(horn, "Stop", Arg());
  EXPECT_FALSE(horn->isPlaying());
}

TEST(SoundWithoutSystem, SourcesStaySilentWithOneWarning) {
  Engine engine;
  log::Capture cap;
  log::setEcho(false);
  auto* s = engine.createObject("S")->addComponent<AudioSource>();
  s->setClip(monoClip(1));
  // Two plays and a one-shot would give three warnings if each call warned for itself.
  s->play();
  s->play();
  s->playOneShot(monoClip(1));
  engine.frame(0.1f);
  log::setEcho(true);
  EXPECT_FALSE(s->isPlaying());
  EXPECT_LE(cap.count(log::Level::Warning), 1);  // once per run, maybe already given
}

TEST(SoundDevice, FallsBackToSilenceWithOneWarningWhenThereIsNoDevice) {
  log::Capture cap;
  log::setEcho(false);
  AudioSystem audio(AudioSystem::Output::Device);
  log::setEcho(true);
  // The result depends on the machine, so both outcomes are checked: one warning with the
  // fallback, none with a real device.
  if (audio.silent()) {
    EXPECT_EQ(cap.count(log::Level::Warning), 1);
    EXPECT_TRUE(cap.contains(log::Level::Warning, "No sound device"));
  } else {
    EXPECT_EQ(cap.count(log::Level::Warning), 0);
  }
  // Either way the backend keeps play state.
  Engine engine;
  engine.addSystem(&audio);
  auto* s = engine.createObject("S")->addComponent<AudioSource>();
  s->setClip(monoClip(5));
  // Keeps the test quiet on a machine that does have a sound device.
  s->setVolume(0.0f);
  s->play();
  EXPECT_TRUE(s->isPlaying());
  s->stop();
  EXPECT_FALSE(s->isPlaying());
  engine.removeSystem(&audio);
}

}  // namespace

namespace {

TEST(SoundSystemLifetime, AnEngineOutlivingItsSoundSystemStaysSafe) {
  Engine engine;
  AudioSource* s = nullptr;
  {
    // The system goes out of scope while the engine still runs and the source is playing, with no
    // removeSystem call first. The source lives on because it belongs to the engine's object.
    AudioSystem audio;
    engine.addSystem(&audio);
    engine.createObject("Camera")->addComponent<AudioListener>();
    s = engine.createObject("S")->addComponent<AudioSource>();
    s->setClip(monoClip(1));
    s->play();
    engine.frame(0.1f);
    EXPECT_TRUE(s->isPlaying());
  }
  log::setEcho(false);
  engine.frame(0.1f);
  // The source was playing within its 1 s clip, so it is the loss of the system that ends
  // playback.
  EXPECT_FALSE(s->isPlaying());
  s->play();
  // A listener that met the system while it existed is now destroyed without it, and the next
  // frame lets any delayed work run.
  engine.destroy(engine.find("Camera"));
  engine.frame(0.1f);
  log::setEcho(true);
}

}  // namespace
