// Photographs (controls hidden around the capture, the preview, saving with its log lines) and the
// graphics settings (levels, stored values, render distance on every virtual camera and the fog).
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "game/PhotoCapture.h"
#include "game/PlayerSettings.h"
#include "platform/audio/AudioSystem.h"
#include "game/SettingsApplier.h"
#include "game/SettingsManager.h"
#include "platform/gallery/Gallery.h"
#include "platform/render/Quality.h"
#include "platform/render/RenderSettings.h"
#include "platform/vcam/VirtualCamera.h"

namespace {

using namespace platform;
namespace fs = std::filesystem;

class PhotoTest : public ::testing::Test {
 protected:
  // Preferences and pictures both go to a folder of this process, so a test neither reads nor
  // fills the user's own.
  void SetUp() override {
    dir = fs::temp_directory_path() / ("photo_test_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    Prefs::open((dir / "prefs.json").string());
    gallery::setPicturesFolder((dir / "Pictures").string());
    engine.addSystem(&gallerySystem);
    controls = engine.createObject("Controls");
    effect = engine.createObject("Effect");
    effect->setActive(false);
    SceneObject* o = engine.createObject("Photo");
    photo = o->addComponent<PhotoCapture>();
    photo->canvas.reset(controls);
    photo->effectCanvas.reset(effect);
    preview = engine.createObject("Preview", effect)->addComponent<ui::RawImage>();
    photo->preview.reset(preview);
  }
  // The flush lets pending saves finish before their folder is deleted. The time scale and the
  // pictures folder are global, so they are put back for the tests that follow.
  void TearDown() override {
    gallerySystem.flush();
    engine.shutdown();
    // Members are destroyed in reverse order, so the gallery system goes before the engine. It is
    // taken out here so that the engine is not left holding it.
    engine.removeSystem(&gallerySystem);
    Time::setTimeScale(1.0f);
    gallery::setPicturesFolder("");
    fs::remove_all(dir);
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) engine.frame(1.0f / 60);
  }

  Engine engine{EngineConfig{}};
  gallery::GallerySystem gallerySystem;
  SceneObject* controls = nullptr;
  SceneObject* effect = nullptr;
  PhotoCapture* photo = nullptr;
  ui::RawImage* preview = nullptr;
  fs::path dir;
};

TEST_F(PhotoTest, TheControlsStayHiddenFromHalfASecondBeforeTheCaptureToAfterTheReveal) {
  // At time scale 0 the game's clock stands still, so the same timings have to hold in real time,
  // as on a paused game.
  for (float scale : {1.0f, 0.0f}) {
    SCOPED_TRACE(scale);
    Time::setTimeScale(scale);
    // Drops the photo of the first round; otherwise the loop would take it for a new capture on
    // its first frame.
    photo->screenshot.reset();
    const double start = Time::realtimeSinceStartup();
    photo->TakeScreenshot();
    double capturedAt = -1, backAt = -1;
    // Ends when the controls are back, or after 200 frames (about 3.3 s) if they never return. The
    // controls must already be hidden after the first frame, or the loop would stop there with no
    // capture seen.
    for (int i = 0; i < 200 && backAt < 0; ++i) {
      frames(1);
      const double t = Time::realtimeSinceStartup() - start;
      if (capturedAt < 0 && photo->screenshot) {
        capturedAt = t;
        EXPECT_FALSE(controls->activeSelf());
      }
      if (controls->activeSelf()) backAt = t;
    }
    // Moments are read once a frame, so the bounds allow for whole frames: 1.5 frames is 0.025 s
    // either way here. Below, the controls return between 1.05 s and about 1.09 s after the
    // capture.
    EXPECT_NEAR(capturedAt, 0.5, 1.5 / 60);
    EXPECT_GE(backAt - capturedAt, 1.05 - 1e-3);
    EXPECT_LT(backAt - capturedAt, 1.05 + 2.5 / 60);
    EXPECT_TRUE(effect->activeSelf());
    EXPECT_EQ(preview->texture(), photo->screenshot.get());
    EXPECT_FALSE(photo->busy());
  }
}

TEST_F(PhotoTest, APhotoUnderWayIgnoresASecondAndANewPhotoReleasesTheOldOne) {
  photo->TakeScreenshot();
  // Ten frames are about 0.17 s, well inside the half second before the capture, so the second
  // call meets a photo under way.
  frames(10);
  photo->TakeScreenshot();  // ignored: the first one's reveal would bring the controls into it
  // 110 frames in all make about 1.8 s, longer than the 0.5 s wait and the 1.05 s reveal together.
  frames(100);
  ASSERT_TRUE(photo->screenshot);
  // A weak pointer watches the texture without keeping it alive. It expires only when the
  // component, and whatever else shares the texture, has let go of it.
  std::weak_ptr<render::Texture> first = photo->screenshot;
  photo->TakeScreenshot();
  frames(100);
  EXPECT_TRUE(first.expired());
  EXPECT_TRUE(controls->activeSelf());
}

TEST_F(PhotoTest, SavingWritesOnePngLogsBothLinesAndReleasesThePhoto) {
  photo->TakeScreenshot();
  frames(100);
  ASSERT_TRUE(photo->screenshot);
  log::Capture log;
  photo->SaveScreenshot();
  // The frames carry the request through and the flush waits for the writing, so the folder can be
  // read below.
  frames(2);
  gallerySystem.flush();
  EXPECT_TRUE(log.contains("Permission result: Granted"));
  EXPECT_TRUE(log.contains("Media save result: True " + (dir / "Pictures" / "GalleryTest").string()));
  EXPECT_FALSE(photo->screenshot);
  EXPECT_EQ(preview->texture(), nullptr);
  int pngs = 0;
  for (auto& e : fs::directory_iterator(dir / "Pictures" / "GalleryTest")) {
    ++pngs;
    // A search from the end that may only match at position 0 is a test for the prefix. The
    // backslash that fileNameFor puts after "GameScreenshots" has become an underscore in the
    // stored name.
    EXPECT_EQ(e.path().filename().string().rfind("GameScreenshots_Pellinor_", 0), 0u) << e.path();
  }
  EXPECT_EQ(pngs, 1);
  // Saving again: the photo went with the first save.
  log.clear();
  photo->SaveScreenshot();
  frames(2);
  EXPECT_TRUE(log.contains(log::Level::Warning, "no photo"));
}

TEST_F(PhotoTest, ADeniedPermissionIsLoggedAndNothingIsWritten) {
  gallery::setPermission(gallery::Permission::Denied);
  photo->TakeScreenshot();
  frames(100);
  log::Capture log;
  photo->SaveScreenshot();
  frames(2);
  gallerySystem.flush();
  // The permission is global and TearDown does not restore it, so it is granted again before the
  // checks.
  gallery::setPermission(gallery::Permission::Granted);
  EXPECT_TRUE(log.contains("Permission result: Denied"));
  EXPECT_TRUE(log.contains("Media save result: False "));
  EXPECT_FALSE(fs::exists(dir / "Pictures" / "GalleryTest"));
}

TEST(PhotoName, DayMonthYearTimeWithUnderscores) {
  std::tm t{};
  // The year counts from 1900 and the month from 0, so month 11 is the 12 in the expected name.
  t.tm_year = 2026 - 1900, t.tm_mon = 11, t.tm_mday = 18, t.tm_hour = 8, t.tm_min = 29, t.tm_sec = 5;
  // Slashes and colons become underscores and the space stays: "18/12/2026 08:29:05" turns into
  // "18_12_2026 08_29_05".
  EXPECT_EQ(PhotoCapture::fileNameFor(t, "%d/%m/%Y %H:%M:%S"), "GameScreenshots\\Pellinor_18_12_2026 08_29_05.PNG");
  const std::string own = PhotoCapture::fileNameFor(t);  // the locale's format
  EXPECT_EQ(own.rfind("GameScreenshots\\Pellinor_", 0), 0u);
  EXPECT_EQ(own.find(':'), std::string::npos);
  EXPECT_EQ(own.find('/'), std::string::npos);
}

class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    prefs = fs::temp_directory_path() / ("settings_test_" + std::to_string(::getpid()) + ".json");
    fs::remove(prefs);
    Prefs::open(prefs.string());
    // A level that the four-entry panel below cannot choose, so a test can tell "left alone" from
    // "set". It is global, hence the reset in TearDown.
    render::QualitySettings::setLevel(5);
  }
  void TearDown() override {
    engine.shutdown();
    fs::remove(prefs);
    render::QualitySettings::setLevel(2);
  }
  // Builds levels 0 to 3, each with its own render distance. The markers are created active, so a
  // marker seen hidden was hidden by the manager.
  SettingsManager* panel() {
    SceneObject* o = engine.createObject("Settings");
    auto* m = o->addComponent<SettingsManager>();
    m->txtGQDescription.reset(engine.createObject("Description", o)->addComponent<ui::Text>());
    const int distances[] = {300, 500, 800, 1200};
    for (int i = 0; i < 4; ++i) {
      GQLevel l;
      l.description = "Level " + std::to_string(i);
      l.renderDistance = distances[i];
      l.objUI_selected.reset(engine.createObject("Marker " + std::to_string(i), o));
      m->levels.push_back(l);
    }
    return m;
  }
  std::vector<bool> markers(SettingsManager* m) {
    std::vector<bool> v;
    for (auto& l : m->levels) v.push_back(l.objUI_selected->activeSelf());
    return v;
  }

  Engine engine{EngineConfig{}};
  fs::path prefs;
};

TEST_F(SettingsTest, TheFirstRunChoosesLevelTwoAndStoresItsDistance) {
  SettingsManager* m = panel();
  engine.frame(1.0f / 60);
  EXPECT_EQ(markers(m), (std::vector<bool>{false, false, true, false}));
  EXPECT_EQ(m->txtGQDescription->text(), "Level 2");
  EXPECT_EQ(render::QualitySettings::level(), 2);
  EXPECT_EQ(Prefs::getInt("QualityLevel", -1), 2);
  // Level 2 is the third entry of the distances, 800. Choosing level 0 below stores 300 at once,
  // without another frame.
  EXPECT_EQ(Prefs::getInt("RenderDistance", -1), 800);
  m->SelectGQLevel(0);
  EXPECT_EQ(markers(m), (std::vector<bool>{true, false, false, false}));
  EXPECT_EQ(render::QualitySettings::level(), 0);
  EXPECT_EQ(Prefs::getInt("RenderDistance", -1), 300);
}

TEST_F(SettingsTest, ALevelOutOfRangeHidesEveryMarkerAndChangesNothingElse) {
  Prefs::setInt("QualityLevel", 7);  // stored by a build that had more levels
  SettingsManager* m = panel();
  m->txtGQDescription->setText("before");
  engine.frame(1.0f / 60);
  EXPECT_EQ(markers(m), (std::vector<bool>{false, false, false, false}));
  EXPECT_EQ(m->txtGQDescription->text(), "before");
  // Still the 5 from SetUp. The stored 7 also stays as it was, and no render distance is written
  // for it.
  EXPECT_EQ(render::QualitySettings::level(), 5);
  EXPECT_EQ(Prefs::getInt("QualityLevel", -1), 7);
  EXPECT_FALSE(Prefs::hasKey("RenderDistance"));
  m->SelectGQLevel(-1);
  EXPECT_EQ(render::QualitySettings::level(), 5);
}

TEST_F(SettingsTest, TheApplierSetsEveryVirtualCameraAndTheFog) {
  struct Case {
    const char* name;
    int stored;  // 0: nothing stored
    float expect;
    bool warns;
  } cases[] = {{"missing", 0, 500, false}, {"stored", 1200, 1200, false}, {"zero", -1, 500, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Prefs::deleteAll();
    // A positive number is stored as it is, -1 stands for a stored 0, and 0 leaves the key out.
    // Both a stored 0 and an absent key end at 500, but only the stored 0 warns.
    if (c.stored > 0) Prefs::setInt("RenderDistance", c.stored);
    if (c.stored < 0) Prefs::setInt("RenderDistance", 0);
    std::string error;
    // Loading an empty scene clears away the objects of the case before, so the count of two
    // cameras covers this case alone.
    ASSERT_TRUE(engine.loadSceneDocument(json{{"objects", json::array()}}, "empty", error));
    auto* live = engine.createObject("Live")->addComponent<vcam::VirtualCamera>();
    SceneObject* off = engine.createObject("Off");
    auto* idle = off->addComponent<vcam::VirtualCamera>();
    // The camera on an inactive object must be found and set as well, or it would keep its old
    // distance when switched on later.
    off->setActive(false);
    auto* applier = engine.createObject("Applier")->addComponent<SettingsApplier>();
    log::Capture log;
    engine.frame(1.0f / 60);
    EXPECT_EQ(applier->cameras.size(), 2u);
    EXPECT_EQ(live->lens.farClipPlane, c.expect);
    EXPECT_EQ(idle->lens.farClipPlane, c.expect);
    EXPECT_EQ(render::RenderSettings::current().fogEndDistance, c.expect);
    EXPECT_EQ(log.count(log::Level::Warning) > 0, c.warns);
  }
}

}  // namespace

namespace {

TEST_F(SettingsTest, VolumeIsStoredClampedAndAppliedAndFullScreenNeedsAWindow) {
  audio::AudioSystem sound(audio::AudioSystem::Output::Silent);
  engine.addSystem(&sound);
  Prefs::setFloat("SoundVolume", 0.4f);
  Prefs::setInt("FullScreen", 1);
  SceneObject* o = engine.createObject("Settings");
  auto* s = o->addComponent<PlayerSettings>();
  SceneObject* t = engine.createObject("Full screen", o);
  s->fullScreenToggle.reset(t->addComponent<ui::Toggle>());
  engine.frame(1.0f / 60);
  EXPECT_FLOAT_EQ(sound.masterVolume(), 0.4f);
  // Headless there is no window to make full screen: the switch is not offered.
  EXPECT_FALSE(t->activeSelf());
  struct Case {
    float in, stored;
  } cases[] = {{0.7f, 0.7f}, {1.5f, 1.0f}, {-2.0f, 0.0f}, {std::nanf(""), 1.0f}};
  for (const Case& c : cases) {
    s->SetVolume(c.in);
    EXPECT_FLOAT_EQ(Prefs::getFloat("SoundVolume", -1), c.stored);
    EXPECT_FLOAT_EQ(sound.masterVolume(), c.stored);
  }
  // The audio system is a local that dies before TearDown runs, so the engine is shut down and
  // lets go of it here.
  engine.shutdown();
  engine.removeSystem(&sound);
}

}  // namespace
