// The cab's moving parts against the locomotive's state, the cab camera's limits, lens, sound and
// interior layer, and the panel's read-outs in the cab view.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "RailScene.h"
#include "cameras/CabCamera.h"
#include "cameras/CabSeat.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Core.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "train/CabInstrument.h"
#include "train/TrainController_v3.h"

using namespace platform;
using Varnock::RailroadSystem::TrainController_v3;

namespace {

// The number serves in two ways: as the layer index that the templates' cab objects must carry,
// and as a bit position in a camera's culling mask, where it is used as 1 << kCabLayer.
constexpr int kCabLayer = 13;

TEST(CabInstrumentMap, TakesTheValueBetweenItsEndsOntoTheMotion) {
  struct Case {
    float v, valueFrom, valueTo, from, to, expected;
  };
  // The value's share of its range is clamped to 0 … 1 and laid over from … to. So 40 of 0 … 160
  // is a quarter, and 135 − 0.25 × 270 = 67.5. With the range reversed, 0.25 in 1 … 0 has a share
  // of 0.75, giving 60 of 80. Equal range ends leave nothing to divide by, so the map steps
  // instead, and the value itself already counts as past the step.
  const Case cases[] = {
      {0, 0, 160, 135, -135, 135},      // the low end
      {160, 0, 160, 135, -135, -135},   // the high end
      {80, 0, 160, 135, -135, 0},       // the middle
      {40, 0, 160, 135, -135, 67.5f},
      {-5, 0, 160, 135, -135, 135},     // beyond the ends: clamped
      {250, 0, 160, 135, -135, -135},
      {0.25f, 1, 0, 0, 80, 60},         // a reversed value range
      {2, 1, 0, 0, 80, 0},
      {-1, -1, 1, -35, 35, -35},        // the reverser's three positions
      {0, -1, 1, -35, 35, 0},
      {1, -1, 1, -35, 35, 35},
      {0.5f, 0, 1, 0.1f, -0.1f, 0},     // a translation, metres
      {3, 3, 3, 10, 20, 20},            // no range: a step at the value
      {2.9f, 3, 3, 10, 20, 10},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(CabInstrument::map(c.v, c.valueFrom, c.valueTo, c.from, c.to), c.expected, 1e-4f)
        << c.v << " in " << c.valueFrom << " … " << c.valueTo << " onto " << c.from << " … " << c.to;
}

// Two kilometres of level straight track with a locomotive on it.
struct Straight : ::testing::Test {
  Engine engine;
  physics::PhysicsSystem physics;
  audio::AudioSystem audio{audio::AudioSystem::Output::Silent};
  std::unique_ptr<railscene::Path> path;

  // The path must exist before the rail, which is built from it over its whole length. It is kept
  // as a member because place() reads a track frame from it later.
  void SetUp() override {
    engine.addSystem(&physics);
    engine.addSystem(&audio);
    railscene::configureWorld(physics.world());
    path = std::make_unique<railscene::Path>(0, 0, 0, std::vector<railscene::Path::Element>{{2000, 0}}, false,
                                             std::vector<railscene::Path::GradeKnot>{{0, 0}, {2000, 0}});
    railscene::buildRail(physics.world(), *path, 0, 2000);
  }
  void TearDown() override {
    // The order matters: the scene is replaced by an empty one while both systems are still
    // attached, and the systems are detached before the members are destroyed. The engine is
    // declared first and so is destroyed last, after the systems it would otherwise still be
    // pointing at.
    engine.loadSceneDocument(json{{"objects", json::array()}}, "empty", error);
    engine.removeSystem(&audio);
    engine.removeSystem(&physics);
  }
  // Sets a locomotive 100 m along the path, 1.5 m above the track frame and facing along the
  // tangent. EXPECT_TRUE only records a failed load and runs on, so the null check after it is
  // what prevents a null template from being used. Callers must check the result for null as well.
  TrainController_v3* place(const std::string& file) {
    auto t = AssetDatabase::get().load<TemplateAsset>("templates/" + file, error);
    EXPECT_TRUE(t && t->root) << error;
    if (!t || !t->root) return nullptr;
    const railscene::TrackFrame f = path->frame(100);
    SceneObject* o = engine.instantiate(Template(t), Pose{f.position + f.up * 1.5f, math::lookRotation(f.tangent, f.up)});
    return o->getComponent<TrainController_v3>();
  }
  std::string error;
};

// The angle (or distance) a part stands from where the template put it.
float offsetOf(CabInstrument& i, const Quat& restRot, const Vec3& restPos) {
  // The displacement is turned back by the rest rotation first, because the axis is given in the
  // part's own resting frame. The dot product then keeps only the signed travel along that axis.
  if (i.motion == CabInstrument::Motion::Translate)
    return glm::dot(glm::inverse(restRot) * (i.transform().localPosition() - restPos), glm::normalize(i.axis));
  const Quat d = glm::inverse(restRot) * i.transform().localRotation();
  const Vec3 axis = glm::normalize(i.axis);
  // A rotation's quaternion holds the axis times the sine of half the angle, and the cosine of
  // that half in w. A turn of 90° about the axis gives 0.707 for both, so atan2 yields 45° and
  // doubling restores 90°. Projecting on the axis keeps the sign of the turn.
  return 2.0f * std::atan2(glm::dot(Vec3(d.x, d.y, d.z), axis), d.w) / math::kDeg2Rad;
}

// What each value is, read straight from the locomotive.
float stateOf(CabInstrument::Value v, TrainController_v3& l, float direction) {
  using V = CabInstrument::Value;
  // Flags come back as 0 or 1, so they pass through the same map as the continuous values. The
  // reverser is handed in by the caller rather than read from the locomotive.
  switch (v) {
    case V::Throttle: return std::fabs(l.acceleration);
    case V::Brake: return l.brake;
    case V::Reverser: return direction;
    case V::Speed_KPH: return l.Speed_KPH();
    case V::Speed_MPH: return l.Speed_MPH();
    case V::EngineOn: return l.enginesOn;
    case V::AutomaticBrakes: return l.automaticBrakes;
    // The last external light stands for them all. Calling back() requires the list to hold at
    // least one entry, which may itself be null.
    case V::Lights: return l.externalLights.back() && l.externalLights.back()->enabled();
  }
  return 0;
}

TEST_F(Straight, EachLocomotivesLeversNeedleAndLampsShowItsStateAtRestAndAtSpeed) {
  using V = CabInstrument::Value;
  for (const char* file : {"locomotive.json", "electric_locomotive.json", "steam_locomotive.json"}) {
    SCOPED_TRACE(file);
    TrainController_v3* loco = place(file);
    ASSERT_NE(loco, nullptr);
    auto parts = loco->sceneObject().getComponentsInChildren<CabInstrument>(true);
    std::set<V> shown;
    // Runs parallel to parts: entry k is the resting pose of parts[k]. It is filled before the
    // first frame, while the parts still stand as the template put them.
    std::vector<std::pair<Quat, Vec3>> rest;
    for (auto* p : parts) {
      shown.insert(p->value);
      rest.push_back({p->transform().localRotation(), p->transform().localPosition()});
      EXPECT_EQ(p->sceneObject().layer(), kCabLayer) << p->sceneObject().name();
    }
    for (V v : {V::Throttle, V::Brake, V::Reverser, V::Speed_KPH, V::EngineOn, V::Lights, V::AutomaticBrakes})
      EXPECT_TRUE(shown.count(v)) << "nothing in the cab shows value " << int(v);

    auto check = [&](const char* when, float direction, bool settled = true) {
      SCOPED_TRACE(when);
      for (std::size_t k = 0; k < parts.size(); ++k) {
        CabInstrument& p = *parts[k];
        if (!settled && p.smoothTime > 0) continue;  // a lagging needle is still on its way
        const float state = stateOf(p.value, *loco, direction);
        if (p.motion == CabInstrument::Motion::Lamp) {
          // A lamp is lit from the middle of its value range onward. A range of 1 … 0 therefore
          // gives a lamp that lights when its flag is off. Exactly one of the two renderers may be
          // enabled.
          const bool lit = CabInstrument::map(state, p.valueFrom, p.valueTo, 0, 1) >= 0.5f;
          ASSERT_TRUE(p.litRenderer && p.darkRenderer) << p.sceneObject().name();
          EXPECT_EQ(p.litRenderer->enabled(), lit) << p.sceneObject().name();
          EXPECT_NE(p.darkRenderer->enabled(), lit) << p.sceneObject().name();
          continue;
        }
        const float expected = CabInstrument::map(state, p.valueFrom, p.valueTo, p.from, p.to);
        EXPECT_NEAR(offsetOf(p, rest[k].first, rest[k].second), expected, 0.2f) << p.sceneObject().name() << " at " << state;
      }
    };
    // Standing with the engine off: throttle closed, reverser in the middle, brake full on.
    if (loco->enginesOn) loco->ToggleEngine();
    for (int i = 0; i < 100; ++i) engine.frame(0.02f);
    EXPECT_LT(loco->Speed_KPH(), 0.1f);
    EXPECT_FLOAT_EQ(loco->brake, 1.0f);
    check("at a standstill", 0);
    // Full throttle ahead up to 60 km/h.
    loco->ToggleEngine();
    loco->Acceleration(1);
    // At most 3000 steps, or one minute of simulated time. Below 60 km/h that covers no more than
    // 1000 m, so from the start at 100 m the locomotive stays on the 2000 m of rail.
    for (int i = 0; i < 50 * 60 && loco->Speed_KPH() < 60; ++i) engine.frame(0.02f);
    ASSERT_GE(loco->Speed_KPH(), 60);
    for (int i = 0; i < 100; ++i) engine.frame(0.02f);  // the pressure gauge's needle settles
    EXPECT_FLOAT_EQ(loco->brake, 0.0f);
    check("at full throttle and speed", 1);
    // The bound assumes a dial whose values start at 0 and whose angle falls as speed rises. With
    // 135 … −135 over 160, 60 km/h stands at 135 − 270 × 60 / 160 = 33.75, and the needle must be
    // below that plus half a degree.
    for (auto* p : parts)
      if (p->value == V::Speed_KPH) EXPECT_LT(p->shown(), p->from - (p->from - p->to) * 60 / p->valueTo + 0.5f);
    // The throttle closes: the reverser stays ahead, the brake handle follows the automatic brake.
    loco->Acceleration(0);
    // One frame lets the levers take up the new state but is too short for smoothed needles, hence
    // the false passed to check.
    engine.frame(0.02f);
    check("coasting", 1, false);
    engine.destroy(&loco->sceneObject());
    // The next locomotive is placed at the same spot, so this one is cleared away first.
    engine.frame(0.02f);
  }
}

TEST_F(Straight, EveryCabRendererLiesOnTheCabLayerAndNoOtherPartOfTheLocomotiveDoes) {
  for (const char* file : {"locomotive.json", "electric_locomotive.json", "steam_locomotive.json"}) {
    SCOPED_TRACE(file);
    TrainController_v3* loco = place(file);
    ASSERT_NE(loco, nullptr);
    SceneObject* cab = loco->sceneObject().findChild("Cab");
    ASSERT_NE(cab, nullptr);
    int inCab = 0;
    for (auto* r : loco->sceneObject().getComponentsInChildren<render::MeshRenderer>(true)) {
      bool underCab = false;
      // Walks from the renderer's object up to the root, so any depth below the cab counts, and so
      // does the cab object itself.
      for (SceneObject* o = &r->sceneObject(); o; o = o->parent()) underCab = underCab || o == cab;
      // Comparing the two flags tests both directions: a cab part off the layer fails, and so does
      // an outside part on it.
      EXPECT_EQ(r->sceneObject().layer() == kCabLayer, underCab) << r->sceneObject().path();
      inCab += underCab;
    }
    // Without this, a cab with no renderers at all would pass the loop.
    EXPECT_GT(inCab, 5);
    EXPECT_NE(cab->getComponentInChildren<CabSeat>(true), nullptr);
    engine.destroy(&loco->sceneObject());
    engine.frame(0.02f);
  }
}

TEST_F(Straight, TheCabCameraSitsAtTheSeatTurnsWithinItsLimitsDrawsTheInteriorAndMufflesTheEngine) {
  TrainController_v3* loco = place("locomotive.json");
  ASSERT_NE(loco, nullptr);
  SceneObject* main = engine.createObject("Main Camera");
  auto* cam = main->addComponent<render::Camera>();
  cam->cullingMask = ~(1 << kCabLayer);
  SceneObject* rig = engine.createObject("Cab rig");
  // The rig stays inactive until its camera and locomotive are assigned, because activation is
  // what switches the interior layer on.
  rig->setActive(false);
  auto* cc = rig->addComponent<CabCamera>();
  cc->camera.reset(cam);
  cc->follow.reset(&loco->transform());
  audio::AudioSource* engineSound = loco->engineSFX.get();
  ASSERT_NE(engineSound, nullptr);

  EXPECT_FALSE(cam->drawsLayer(kCabLayer));
  rig->setActive(true);
  EXPECT_TRUE(cam->drawsLayer(kCabLayer));
  cc->updateCamera(0.02f);
  CabSeat* seat = cc->seat();
  ASSERT_NE(seat, nullptr);
  EXPECT_LT(glm::distance(rig->transform().position(), seat->transform().position()), 1e-4f);
  EXPECT_FLOAT_EQ(engineSound->occlusion(), cc->engineMuffle);
  // The horn and the wheels are heard as they are.
  EXPECT_FLOAT_EQ(loco->hornSFX->occlusion(), 0.0f);
  EXPECT_FLOAT_EQ(loco->wheelsSFX->occlusion(), 0.0f);

  cc->look(500, 500);
  EXPECT_FLOAT_EQ(cc->yaw, seat->maxYaw);
  EXPECT_FLOAT_EQ(cc->pitch + seat->restPitch, seat->maxPitch);
  // The sweep back is twice as long as the first, so it overruns the minimum even when starting
  // from the maximum. The pitch limits apply to the sum of pitch and the seat's resting pitch.
  cc->look(-1000, -1000);
  EXPECT_FLOAT_EQ(cc->yaw, seat->minYaw);
  EXPECT_FLOAT_EQ(cc->pitch + seat->restPitch, seat->minPitch);
  // Looking straight right from the seat: the view points along the locomotive's right.
  cc->yaw = 90, cc->pitch = -seat->restPitch;
  // The pitch cancels the seat's resting pitch, which levels the view. Otherwise its forward could
  // not match the locomotive's right to within about 2.6°, the angle whose cosine is 0.999.
  cc->updateCamera(0.02f);
  EXPECT_GT(glm::dot(rig->transform().forward(), loco->transform().right()), 0.999f);

  // A phone in landscape gets a wide view across, within sensible vertical limits.
  EXPECT_NEAR(cc->fieldOfViewFor(2400.0f / 1080), 48.5f, 0.3f);
  // Both expected angles belong to a horizontal view of 90°: the vertical one is 2 × atan(1 /
  // aspect), or 58.7° at 16:9. At 4:3 that would be 73.7° and at 4:1 28.1°, so there the limits
  // take over.
  EXPECT_NEAR(cc->fieldOfViewFor(16.0f / 9), 58.7f, 0.3f);
  EXPECT_FLOAT_EQ(cc->fieldOfViewFor(4.0f / 3), cc->maxFieldOfView);
  EXPECT_FLOAT_EQ(cc->fieldOfViewFor(4.0f), cc->minFieldOfView);

  rig->setActive(false);  // another rig goes live
  // Deactivating must undo both effects, or the next rig would draw the interior and hear a
  // muffled engine.
  EXPECT_FALSE(cam->drawsLayer(kCabLayer));
  EXPECT_FLOAT_EQ(engineSound->occlusion(), 0.0f);
}

// The gain is volume × (1 − occlusion): 0.8 × 0.4 = 0.32, then 0.5 × 0.4 = 0.2. Occlusion is held
// apart from the volume, so setting either leaves the other as it was.
TEST(CabSound, OcclusionTakesItsShareOffTheLoudnessWhateverTheVolume) {
  Engine engine;
  audio::AudioSystem audio{audio::AudioSystem::Output::Silent};
  engine.addSystem(&audio);
  SceneObject* o = engine.createObject("Engine");
  auto* s = o->addComponent<audio::AudioSource>();
  s->setVolume(0.8f);
  EXPECT_FLOAT_EQ(audio.paramsFor(*s, 1).gain, 0.8f);
  s->setOcclusion(0.6f);
  EXPECT_NEAR(audio.paramsFor(*s, 1).gain, 0.32f, 1e-5f);
  s->setVolume(0.5f);  // the engine's sound code sets the volume again: still muffled
  EXPECT_NEAR(audio.paramsFor(*s, 1).gain, 0.2f, 1e-5f);
  // An occlusion above 1 acts as 1, which gives silence rather than a negative gain.
  s->setOcclusion(3);
  EXPECT_FLOAT_EQ(audio.paramsFor(*s, 1).gain, 0.0f);
  s->setOcclusion(0);
  EXPECT_FLOAT_EQ(audio.paramsFor(*s, 1).gain, 0.5f);
  engine.removeSystem(&audio);
}

}  // namespace
