// The steam locomotive's dressing: engine sound over speed, the tender placed at start, rods that
// keep facing their target or their rotation, a body held level between two bogies.
#include <gtest/gtest.h>

#include "game/SteamLocoTransKeepY.h"
#include "game/SteamLocoTransLookAt.h"
#include "game/SteamLocomotiveCoalCarSpawner.h"
#include "game/SteamLocomotiveSFX.h"
#include "game/YUp.h"
#include "platform/audio/AudioSource.h"

using namespace platform;
using platform::audio::AudioSource;
using Varnock::RailroadSystem::TrainController_v3;

namespace {

// Compares axis by axis, so a failure names the axis. Angles are not wrapped: 359.9 and 0 count as
// far apart.
void expectNear(Vec3 a, Vec3 b, float tol = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

// Collects the log of a single test and keeps it off the console. The echo setting is global, so
// the destructor turns it back on for the tests that follow.
struct SteamDetails : ::testing::Test {
  Engine engine;
  log::Capture log;
  SteamDetails() { log::setEcho(false); }
  ~SteamDetails() override { log::setEcho(true); }
  // Counts every matching warning since the fixture was made, so a result of 1 after several
  // frames means it was reported once and not on each frame.
  int warnings(std::string_view text) const {
    int n = 0;
    // The comparison and the search are joined before the addition, so each entry adds 0 or 1.
    for (auto& e : log.entries()) n += e.level == log::Level::Warning && e.text.find(text) != std::string::npos;
    return n;
  }
};

// ---- engine sound ----

struct EngineSound : SteamDetails {
  TrainController_v3* loco = nullptr;
  AudioSource* source = nullptr;
  SteamLocomotiveSFX* sfx = nullptr;
  EngineSound() {
    SceneObject* o = engine.createObject("Steam locomotive");
    loco = o->addComponent<TrainController_v3>();
    // A running controller could overwrite the speed that at() writes by hand before the frame.
    loco->setEnabled(false);  // only its speed is read here
    // The source sits on an object of its own, while the sound component shares the locomotive's.
    // Destroying the locomotive therefore takes the component along but not the source.
    source = engine.createObject("Engine")->addComponent<AudioSource>();
    sfx = o->addComponent<SteamLocomotiveSFX>();
    sfx->trainController.reset(loco);
    sfx->engine_SFX.reset(source);
    sfx->engine_minPitch = 0.4f;
    sfx->engine_maxPitch = 1.6f;
    // The curve ends at 50 km/h while the pitch rises up to 70, so the cases can tell the two
    // ranges apart.
    sfx->engine_volumeOverSpeed = FloatCurve::linear(0, 0.1f, 50, 0.9f);
  }
  // Sets the speed first and then runs one frame, in which the sound component reads it.
  void at(float kph) {
    loco->_speed_KPH = kph;
    engine.frame(0.01f);
  }
};

TEST_F(EngineSound, PitchRisesWithSpeedUpTo70AndVolumeFollowsTheCurve) {
  struct Case {
    float kph, pitch, volume;
  };
  // At 35 km/h the pitch is half way, 0.4 + 0.5 × 1.2 = 1.0, and the volume is 0.1 + 0.8 × 35 / 50
  // = 0.66. At 70 the curve is past its last key and holds 0.9; at 100 the pitch is held at its
  // maximum too.
  for (const Case& c : {Case{0, 0.4f, 0.1f}, Case{35, 1.0f, 0.66f}, Case{70, 1.6f, 0.9f}, Case{100, 1.6f, 0.9f}}) {
    SCOPED_TRACE(c.kph);
    at(c.kph);
    EXPECT_NEAR(source->pitch(), c.pitch, 1e-5f);
    EXPECT_NEAR(source->volume(), c.volume, 1e-5f);
  }
}

TEST_F(EngineSound, MissingPiecesAreReportedOnceAndNothingBreaks) {
  sfx->engine_volumeOverSpeed = FloatCurve();
  // A volume the curve of this fixture would not give at 70, so a later reading of 0.7 shows the
  // source was left alone.
  source->setVolume(0.7f);
  at(35);
  at(70);
  EXPECT_NEAR(source->pitch(), 1.6f, 1e-5f) << "the pitch still follows the speed without a curve";
  EXPECT_FLOAT_EQ(source->volume(), 0.7f) << "without a curve the source keeps its own volume";
  EXPECT_EQ(warnings("has no engine_volumeOverSpeed keys"), 1);

  sfx->engine_SFX.reset();
  at(10);
  at(20);
  EXPECT_EQ(warnings("has no engine_SFX"), 1);

  // Both loco and sfx point to components of this object, so neither may be used after this line.
  engine.destroyImmediate(&loco->sceneObject());  // the reference goes null with it
  engine.frame(0.01f);
  engine.frame(0.01f);
  EXPECT_EQ(warnings("has no trainController"), 0) << "the component went with the locomotive's object";

  // A component with no references set still runs: two frames, one warning.
  SceneObject* lone = engine.createObject("Lone");
  lone->addComponent<SteamLocomotiveSFX>();
  engine.frame(0.01f);
  engine.frame(0.01f);
  EXPECT_EQ(warnings("has no trainController"), 1);
}

// ---- tender ----

TEST_F(SteamDetails, TenderIsPlacedBehindTheLocomotiveFacingTheSameWayUnparented) {
  SceneObject* stored = engine.createObject("Templates");
  // The template's parent is inactive, so the template is inactive in the hierarchy as well. The
  // copy must be active all the same, which is checked below.
  stored->setActive(false);
  SceneObject* tender = engine.createObject("Tender", stored);
  tender->transform().setPosition({100, 7, 100});  // the stored pose is not used
  SceneObject* loco = engine.createObject("Steam locomotive");
  loco->transform().setPosition({10, 1, 5});
  loco->transform().setEulerAngles({0, 90, 0});  // facing +x
  auto* spawner = loco->addComponent<SteamLocomotiveCoalCarSpawner>();
  spawner->coalCar = Template(tender);
  // The distance is measured along the locomotive's forward axis and a negative one lies behind:
  // facing +x from x 10, the tender lands at 10 - 12 = -2, with y and z unchanged.
  spawner->distance = -12;
  engine.frame(0.01f);
  engine.frame(0.01f);  // starts once only
  std::vector<SceneObject*> copies;
  // Only roots are searched. The template is a child of Templates and is not counted, so a match
  // is a copy without a parent.
  for (auto& r : engine.scene().roots())
    if (r->name() == "Tender") copies.push_back(r.get());
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_TRUE(copies[0]->activeInHierarchy());
  expectNear(copies[0]->transform().position(), {-2, 1, 5});
  EXPECT_LT(math::angle(copies[0]->transform().rotation(), loco->transform().rotation()), 0.01f);
}

TEST_F(SteamDetails, SpawnerWithoutATemplateWarnsAndPlacesNothing) {
  engine.createObject("Steam locomotive")->addComponent<SteamLocomotiveCoalCarSpawner>()->distance = -12;
  // Counted after the locomotive is made but before the first frame, so any object the spawner
  // placed would show.
  const size_t roots = engine.scene().roots().size();
  engine.frame(0.01f);
  EXPECT_EQ(engine.scene().roots().size(), roots);
  EXPECT_EQ(warnings("has no coalCar template"), 1);
}

// ---- running gear ----

TEST_F(SteamDetails, RodKeepsFacingItsTargetAsTheWheelUnderItTurns) {
  SceneObject* wheel = engine.createObject("Driver");
  wheel->transform().setPosition({0, 0.8f, 1.5f});
  SceneObject* rod = engine.createObject("Rod", wheel);
  // The rod sits 0.36 m off the axle, so a turn of the wheel about x carries it round a circle and
  // would tilt it along. Its x stays at 0.9, the same as the target's.
  rod->transform().setLocalPosition({0.9f, 0.36f, 0});
  SceneObject* target = engine.createObject("Crosshead guide");
  target->transform().setPosition({0.9f, 1.05f, 4.2f});
  rod->addComponent<SteamLocoTransLookAt>()->target.reset(&target->transform());
  for (float deg : {0.0f, 75.0f, 160.0f, 290.0f}) {
    SCOPED_TRACE(deg);
    wheel->transform().setLocalEulerAngles({deg, 0, 0});
    engine.frame(0.01f);
    // Worked out after the frame from where the wheel has taken the rod, so the expected direction
    // differs for each angle.
    const Vec3 towards = math::normalized(target->transform().position() - rod->transform().position());
    expectNear(rod->transform().forward(), towards);
    EXPECT_NEAR(rod->transform().right().y, 0.0f, 1e-4f) << "the rod stays upright";
  }
}

TEST_F(SteamDetails, PartIsHeldAtItsLocalRotationWhateverTurnsIt) {
  SceneObject* parent = engine.createObject("Crank");
  parent->transform().setEulerAngles({0, 30, 0});
  SceneObject* part = engine.createObject("Part", parent);
  part->addComponent<SteamLocoTransKeepY>()->localRot = {10, 20, 0};
  // Knocks the part out of its held rotation, so the frame has something to restore.
  part->transform().setEulerAngles({45, 45, 45});
  engine.frame(0.01f);
  expectNear(part->transform().localEulerAngles(), {10, 20, 0}, 1e-3f);
  // The parent turns about the vertical only, so its 30 degrees add to the local 20 to make 50,
  // and the pitch stays 10.
  expectNear(part->transform().eulerAngles(), {10, 50, 0}, 1e-3f);
}

TEST_F(SteamDetails, BodyBetweenBogiesSitsAtTheirMidpointWithNoRoll) {
  SceneObject* b1 = engine.createObject("Bogie 1");
  b1->transform().setPosition({2, 0.5f, 6});
  SceneObject* b2 = engine.createObject("Bogie 2");
  b2->transform().setPosition({0, 0.1f, -4});
  SceneObject* body = engine.createObject("Body");
  body->transform().setEulerAngles({5, 30, 12});
  auto* y = body->addComponent<YUp>();
  y->bogie1.reset(&b1->transform());
  y->bogie2.reset(&b2->transform());
  y->offset = {0, 1.2f, 0};
  engine.frame(0.01f);
  // The midpoint of the bogies is (1, 0.3, 1), and the offset lifts it by 1.2 to y 1.5. Their
  // difference in height does not tilt the body: it keeps its own pitch and heading and loses just
  // the roll of 12.
  expectNear(body->transform().position(), {1, 1.5f, 1});
  expectNear(body->transform().eulerAngles(), {5, 30, 0}, 1e-3f);

  y->bogie2.reset();  // a lost bogie: levelled, left in place, reported once
  body->transform().setEulerAngles({5, 30, 12});
  engine.frame(0.01f);
  engine.frame(0.01f);
  expectNear(body->transform().position(), {1, 1.5f, 1});
  expectNear(body->transform().eulerAngles(), {5, 30, 0}, 1e-3f);
  EXPECT_EQ(warnings("needs bogie1 and bogie2"), 1);
}

// ---- content ----

TEST_F(SteamDetails, ContentNamesEveryFieldTheGameUses) {
  // The tender, id 10, comes after the spawner that refers to it and lies under an inactive
  // object, so references have to resolve across the whole document. The bogies, the rod's target
  // and Z refer to an object's id, the sound fields to component ids.
  const json doc = json::parse(R"({"objects": [
    {"name": "Loco", "id": 1, "components": [
      {"type": "TrainController_v3", "id": 2, "enabled": false},
      {"type": "AudioSource", "id": 3},
      {"type": "SteamLocomotiveSFX", "fields": {"trainController": {"ref": 2}, "engine_SFX": {"ref": 3},
        "engine_minPitch": 0.3, "engine_maxPitch": 1.4, "engine_volumeOverSpeed": [[0, 0.2, 0, 0], [60, 1, 0, 0]]}},
      {"type": "SteamLocomotiveCoalCarSpawner", "fields": {"coalCar": {"ref": 10}, "distance": -12}},
      {"type": "YUp", "fields": {"bogie1": {"ref": 1}, "bogie2": {"ref": 1}, "offset": [0, 1, 0],
        "multiplyer": [2, 3], "trackLayerMask": 4, "RayZOffset": 1, "RefRayZOffset": 2, "RayOffset": 3,
        "XonZ": 4, "YonZ": 5}}],
     "children": [
      {"name": "Rod", "components": [{"type": "SteamLocoTransLookAt", "fields": {"target": {"ref": 1}}},
                                     {"type": "SteamLocoTransKeepY", "fields": {"localRot": [1, 2, 3], "Y": 4, "Z": {"ref": 1}}}]}]},
    {"name": "Stored", "active": false, "children": [{"name": "Tender", "id": 10}]}]})");
  std::string error;
  ASSERT_TRUE(engine.loadSceneDocument(doc, "steam", error)) << error;
  auto* sfx = engine.findObjectOfType<SteamLocomotiveSFX>();
  ASSERT_NE(sfx, nullptr);
  EXPECT_NE(sfx->trainController.get(), nullptr);
  EXPECT_NE(sfx->engine_SFX.get(), nullptr);
  // 60 is the time of the last key, so the result is that key's own value of 1.
  EXPECT_FLOAT_EQ(sfx->engine_volumeOverSpeed.evaluate(60), 1.0f);
  auto* spawner = engine.findObjectOfType<SteamLocomotiveCoalCarSpawner>();
  ASSERT_NE(spawner, nullptr);
  EXPECT_TRUE(static_cast<bool>(spawner->coalCar));
  EXPECT_FLOAT_EQ(spawner->distance, -12);
  auto* y = engine.findObjectOfType<YUp>();
  ASSERT_NE(y, nullptr);
  EXPECT_FLOAT_EQ(y->multiplyer.y, 3);
  EXPECT_FLOAT_EQ(y->YonZ, 5);
  auto* keep = engine.findObjectOfType<SteamLocoTransKeepY>();
  ASSERT_NE(keep, nullptr);
  EXPECT_FLOAT_EQ(keep->localRot.z, 3);
  EXPECT_NE(keep->Z.get(), nullptr);
  EXPECT_NE(engine.findObjectOfType<SteamLocoTransLookAt>()->target.get(), nullptr);
  // No frame runs in this test, so the log holds what creating and loading wrote. An entry of any
  // level that mentions Steam fails it, and its text is printed.
  for (auto& e : log.entries()) EXPECT_EQ(e.text.find("Steam"), std::string::npos) << e.text;
}

}  // namespace
