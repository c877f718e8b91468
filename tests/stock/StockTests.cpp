// The rolling-stock templates: they load and run without a warning, their couplers and buffers meet
// the neighbour's at buffer height, their wheels fit the track's gauge, their levels of detail thin
// out, and the coach's doors open.
#include <gtest/gtest.h>

#include <cmath>

#include "StockMeshes.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Core.h"
#include "platform/fx/FxSystem.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/render/LODGroup.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "track/TrainDoorsController.h"
#include "train/TrainCarCoupler.h"
#include "train/TrainController_v3.h"
#include "train/Wagon_v3.h"
#include "train/TrainWheel_v3.h"

using namespace platform;
using namespace Varnock::RailroadSystem;
using stock::Dimensions;

namespace {

const char* const kVehicles[] = {"locomotive.json",  "game_locomotive.json", "electric_locomotive.json",
                                 "game_electric_locomotive.json", "box_wagon.json", "tank_wagon.json",
                                 "hopper_wagon.json", "coach.json", "steam_locomotive.json", "tender.json"};

struct Stock : ::testing::Test {
  Engine engine;
  physics::PhysicsSystem physics;
  audio::AudioSystem audio{audio::AudioSystem::Output::Silent};
  fx::FxSystem fx;
  Stock() {
    engine.addSystem(&physics);
    engine.addSystem(&audio);
    engine.addSystem(&fx);
  }
  ~Stock() override {
    engine.removeSystem(&fx);
    engine.removeSystem(&audio);
    engine.removeSystem(&physics);
  }
  SceneObject* place(const std::string& file, Vec3 at = Vec3(0.0f)) {
    std::string error;
    auto t = AssetDatabase::get().load<TemplateAsset>("templates/" + file, error);
    EXPECT_TRUE(t && t->root) << file << ": " << error;
    if (!t || !t->root) return nullptr;
    return engine.instantiate(Template(t), Pose{at, math::kIdentity});
  }
  static float railTop(SceneObject* v) { return v->findChild("Front bogie")->transform().position().y; }
  static float couplerZ(SceneObject* v, const char* end) { return v->findChild(end)->transform().position().z; }
};

int triangles(const render::Mesh& m) {
  size_t n = 0;
  for (auto& s : m.subMeshes) n += s.size() / 3;
  return static_cast<int>(n);
}

TEST_F(Stock, EveryTemplateLoadsAndRunsWithoutAWarningAndEveryRendererHasItsMeshAndMaterials) {
  for (const char* file : kVehicles) {
    SCOPED_TRACE(file);
    log::Capture capture;
    SceneObject* v = place(file);
    ASSERT_NE(v, nullptr);
    for (int i = 0; i < 30; ++i) engine.frame(0.02f);
    for (auto& e : capture.entries())
      if (e.level != log::Level::Message) ADD_FAILURE() << e.text;
    for (auto* r : v->getComponentsInChildren<render::MeshRenderer>(true)) {
      auto* f = r->getComponent<render::MeshFilter>();
      ASSERT_TRUE(f && f->mesh) << r->sceneObject().name();
      EXPECT_GT(f->mesh->vertices.size(), 0u) << r->sceneObject().name();
      EXPECT_GE(static_cast<int>(r->materials.size()), f->mesh->subMeshCount()) << r->sceneObject().name();
      for (auto& m : r->materials) EXPECT_TRUE(m) << r->sceneObject().name();
    }
    engine.destroyImmediate(v);
  }
}

TEST_F(Stock, BuffersAndCouplersSitAtBufferHeightWhereTheCouplerBodiesMeetTheNeighbours) {
  // The gear's origin is the buffer faces' plane at buffer height.
  std::string error;
  for (const char* gear : {"meshes/stock/gear_linked.mesh", "meshes/stock/gear_hanging.mesh"}) {
    auto m = AssetDatabase::get().load<render::Mesh>(gear, error);
    ASSERT_TRUE(m) << error;
    float faceZ = -1, lo = 1, hi = -1;
    for (auto& p : m->vertices)
      if (std::fabs(p.x) > 0.6f) faceZ = std::max(faceZ, p.z), lo = std::min(lo, p.y), hi = std::max(hi, p.y);
    EXPECT_NEAR(faceZ, 0.0f, 0.01f) << gear;
    EXPECT_NEAR(0.5f * (lo + hi), 0.0f, 0.01f) << gear;
  }
  for (const char* front : kVehicles)
    for (const char* back : kVehicles) {
      SCOPED_TRACE(std::string(front) + " ahead of " + back);
      SceneObject* a = place(front, {0, 0, 0});
      ASSERT_NE(a, nullptr);
      // Stand the second vehicle where the scene puts it: its front coupler body on the first one's back.
      SceneObject* b = place(back, {0, 0, 0});
      ASSERT_NE(b, nullptr);
      b->transform().setPosition({0, 0, couplerZ(a, "Back coupler") - couplerZ(b, "Front coupler")});
      const Vec3 ga = a->findChild("Back gear")->transform().position();
      const Vec3 gb = b->findChild("Front gear")->transform().position();
      EXPECT_NEAR(ga.y - railTop(a), Dimensions::kBufferHeight, 0.005f);
      EXPECT_NEAR(gb.y - railTop(b), Dimensions::kBufferHeight, 0.005f);
      EXPECT_LT(glm::length(ga - gb), 0.01f);
      // Each end's gear faces away from its own vehicle.
      EXPECT_GT(glm::dot(a->findChild("Back gear")->transform().forward(), Vec3(0, 0, -1)), 0.99f);
      EXPECT_GT(glm::dot(b->findChild("Front gear")->transform().forward(), Vec3(0, 0, 1)), 0.99f);
      engine.destroyImmediate(a);
      engine.destroyImmediate(b);
    }
}

TEST_F(Stock, WheelsFitTheGaugeOfTheTrackAndStandOnTheRailTop) {
  std::string error;
  auto track = AssetDatabase::get().load<render::Mesh>("track/meshes/track_lod0.mesh", error);
  ASSERT_TRUE(track) << error;
  ASSERT_GE(track->subMeshCount(), 3);
  float railTopY = -1, railInner = 10, railOuter = 0;
  for (auto i : track->triangles(2)) railTopY = std::max(railTopY, track->vertices[i].y);
  for (auto i : track->triangles(2)) {
    const Vec3& p = track->vertices[i];
    if (p.y > railTopY - 0.01f) railInner = std::min(railInner, std::fabs(p.x)), railOuter = std::max(railOuter, std::fabs(p.x));
  }
  EXPECT_NEAR(2 * railInner, Dimensions::kGauge, 0.002f);
  const float railCentre = 0.5f * (railInner + railOuter);

  for (const char* lod : {"meshes/stock/wheelset_lod0.mesh", "meshes/stock/wheelset_lod1.mesh"}) {
    SCOPED_TRACE(lod);
    auto w = AssetDatabase::get().load<render::Mesh>(lod, error);
    ASSERT_TRUE(w) << error;
    float flangeOuter = 0, flangeInner = 10, treadIn = 10, treadOut = 0;
    for (auto& p : w->vertices) {
      if (p.x <= 0) continue;
      const float r = std::hypot(p.y, p.z);
      if (r > Dimensions::kWheelRadius + 0.005f) flangeOuter = std::max(flangeOuter, p.x), flangeInner = std::min(flangeInner, p.x);
      if (std::fabs(r - Dimensions::kWheelRadius) < 0.008f) treadIn = std::min(treadIn, p.x), treadOut = std::max(treadOut, p.x);
    }
    // The flanges run inside the rails with a little play; the treads cover the rail heads.
    EXPECT_LT(flangeOuter, railInner);
    EXPECT_GT(flangeOuter, railInner - 0.015f);
    EXPECT_LT(treadIn, railCentre);
    EXPECT_GT(treadOut, railOuter);
    EXPECT_NEAR(2 * flangeInner, Dimensions::kBackToBack, 0.002f);
  }
  for (const char* file : kVehicles) {
    SCOPED_TRACE(file);
    SceneObject* v = place(file);
    ASSERT_NE(v, nullptr);
    // Two wheelsets in each bogie; the steam locomotive's driving wheels sit between them. Every
    // wheel stands on the rail top and turns with the vehicle's speed.
    int inBogies = 0;
    const auto wheels = v->getComponentsInChildren<TrainWheel_v3>();
    for (auto* wh : wheels) {
      const bool bogie = wh->sceneObject().parent()->name().find("bogie") != std::string::npos;
      inBogies += bogie;
      EXPECT_FLOAT_EQ(wh->radius, bogie ? Dimensions::kWheelRadius : Dimensions::kDriverRadius);
      EXPECT_NEAR(wh->transform().position().y - wh->radius, railTop(v), 0.005f);
      EXPECT_NE(wh->sceneObject().findChild(bogie ? "Wheelset LOD0" : "Driver LOD0"), nullptr);
      EXPECT_TRUE(wh->visualWheels);
    }
    EXPECT_EQ(inBogies, 4);
    IRailwayVehicle* vehicle = v->getComponent<TrainController_v3>();
    if (!vehicle) vehicle = v->getComponent<Wagon_v3>();
    ASSERT_NE(vehicle, nullptr);
    EXPECT_EQ(vehicle->Wheels().size(), wheels.size());
    engine.destroyImmediate(v);
  }
}

TEST_F(Stock, LevelsOfDetailThinOutAndCoverEveryVisiblePart) {
  for (const char* file : kVehicles) {
    SCOPED_TRACE(file);
    SceneObject* v = place(file);
    ASSERT_NE(v, nullptr);
    auto* g = v->getComponent<render::LODGroup>();
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(g->lodCount(), 3);
    int last = 1 << 30;
    for (auto& lod : g->lods) {
      int tris = 0;
      for (auto& r : lod.renderers) {
        ASSERT_TRUE(r);
        tris += triangles(*r->mesh());
      }
      EXPECT_LT(tris, last);
      last = tris;
    }
    // Every renderer of the vehicle, loads included, belongs to some level; only the map
    // marker, which the map camera alone draws, is always shown.
    for (auto* r : v->getComponentsInChildren<render::MeshRenderer>(true)) {
      if (r->sceneObject().name() == "Map marker") continue;
      bool listed = false;
      for (auto& lod : g->lods)
        for (auto& x : lod.renderers) listed = listed || x.get() == r;
      EXPECT_TRUE(listed) << r->sceneObject().name();
    }
    engine.destroyImmediate(v);
  }
}

// Renderers drawn with a glowing material, and the lamp lenses drawn at all.
int glowing(SceneObject* v) {
  int n = 0;
  for (auto* r : v->getComponentsInChildren<render::MeshRenderer>())
    if (r->isActiveAndEnabled() && r->sceneObject().layer() != 13)  // the cab's dials and lamps follow the cab
      for (auto& m : r->materials)
        if (m && glm::length(m->emission) > 0) {
          ++n;
          break;
        }
  return n;
}
int lensesShown(SceneObject* v) {
  int n = 0;
  for (auto* r : v->getComponentsInChildren<render::MeshRenderer>())
    n += r->isActiveAndEnabled() && r->sceneObject().name().find("lamps") != std::string::npos;
  return n;
}

TEST_F(Stock, LampLensesGoDarkWithTheirLightsAndLightUpAgain) {
  // (template, lenses lit per level of detail outside, inside)
  struct Case {
    const char* file;
    int outside, inside;
  };
  for (const Case& c : {Case{"locomotive.json", 2, 0}, Case{"electric_locomotive.json", 2, 0},
                        Case{"steam_locomotive.json", 2, 0}, Case{"coach.json", 1, 1}, Case{"tender.json", 1, 0}}) {
    SCOPED_TRACE(c.file);
    SceneObject* v = place(c.file);
    ASSERT_NE(v, nullptr);
    IRailwayVehicle* vehicle = v->getComponent<TrainController_v3>();
    if (!vehicle) vehicle = v->getComponent<Wagon_v3>();
    ASSERT_NE(vehicle, nullptr);
    const int shown = lensesShown(v);
    EXPECT_GT(shown, 0);
    EXPECT_EQ(glowing(v), shown);  // everything starts lit, and only the lenses glow
    vehicle->ToggleInternalLights();
    const int withoutInside = glowing(v);
    EXPECT_EQ(withoutInside < shown, c.inside > 0);
    vehicle->ToggleLights();
    EXPECT_EQ(glowing(v), 0);
    EXPECT_EQ(lensesShown(v), shown);  // dark lenses in place of the lit ones
    for (auto& l : vehicle->ExternalLights())
      if (auto* light = dynamic_cast<render::Light*>(l.get())) {
        EXPECT_FALSE(light->enabled());
      }
    vehicle->ToggleLights();
    vehicle->ToggleInternalLights();
    EXPECT_EQ(glowing(v), shown);
    EXPECT_EQ(lensesShown(v), shown);
    engine.destroyImmediate(v);
  }
}

TEST_F(Stock, TheSteamLocomotivesRodsStayOnTheCrankPinsAsTheDrivingWheelsTurn) {
  SceneObject* v = place("steam_locomotive.json");
  ASSERT_NE(v, nullptr);
  v->getComponent<TrainController_v3>()->setEnabled(false);  // the wheels turn at the speed given here
  SceneObject* body = v->findChild("Body");
  SceneObject* drivers[3];
  for (int i = 0; i < 3; ++i) {
    drivers[i] = body->findChild("Driver " + std::to_string(i + 1));
    ASSERT_NE(drivers[i], nullptr);
  }
  // In the body's frame (from the rail top): with no track under it, it falls while the wheels turn.
  auto local = [&](Vec3 p) { return body->transform().inverseTransformPoint(p); };
  for (int frame = 0; frame < 45; ++frame) {
    for (auto* d : drivers) d->getComponent<TrainWheel_v3>()->Speed(frame < 30 ? 17.0f : -9.0f);  // both ways
    engine.frame(1.0f / 60);
    for (const auto& [side, sx] : {std::pair{"left", -1.0f}, std::pair{"right", 1.0f}}) {
      SCOPED_TRACE(std::string(side) + " side, frame " + std::to_string(frame));
      const std::string s = side;
      // The pin each rod rides, from the wheel's turn: up on the left, forward on the right at rest.
      const Vec3 pinAtRest = sx < 0 ? Vec3(sx * Dimensions::kCouplingRodX, Dimensions::kCrankRadius, 0)
                                    : Vec3(sx * Dimensions::kCouplingRodX, 0, Dimensions::kCrankRadius);
      auto pin = [&](int i) { return local(drivers[i]->transform().transformPoint(pinAtRest)); };
      SceneObject* coupling = drivers[2]->findChild("Coupling rod " + s);
      ASSERT_NE(coupling, nullptr);
      const Vec3 c0 = local(coupling->transform().position());
      const Vec3 along = body->transform().inverseTransformDirection(coupling->transform().forward());
      EXPECT_LT(glm::length(c0 - pin(2)), 0.01f);
      EXPECT_LT(glm::length(c0 + 1.8f * along - pin(1)), 0.01f) << "off the middle wheel's pin";
      EXPECT_LT(glm::length(c0 + 3.6f * along - pin(0)), 0.01f) << "off the leading wheel's pin";
      SceneObject* connecting = drivers[1]->findChild("Connecting rod " + s);
      ASSERT_NE(connecting, nullptr);
      SceneObject* crosshead = connecting->findChild("Crosshead " + s);
      ASSERT_NE(crosshead, nullptr);
      const Vec3 x = local(crosshead->transform().position());
      EXPECT_NEAR(x.x, sx * Dimensions::kCylinderX, 0.01f);
      EXPECT_NEAR(x.y, Dimensions::kCylinderY, 0.05f) << "the crosshead leaves its slide bars";
      EXPECT_NEAR(x.z, 1.5f + Dimensions::kConnectingRod, Dimensions::kCrankRadius + 0.01f);
      EXPECT_GT(body->transform().inverseTransformDirection(crosshead->transform().forward()).z, 0.999f);
    }
  }
}

TEST_F(Stock, TheCoachDoorsSlideOpenOutsideTheBodyAndCloseAgain) {
  SceneObject* c = place("coach.json");
  ASSERT_NE(c, nullptr);
  auto* doors = c->getComponent<TrainDoorsController>();
  ASSERT_NE(doors, nullptr);
  ASSERT_EQ(doors->passengerDoorsLeft.size(), 2u);
  ASSERT_EQ(doors->passengerDoorsRight.size(), 2u);
  std::vector<SceneObject*> leaves;
  for (auto* list : {&doors->passengerDoorsLeft, &doors->passengerDoorsRight})
    for (auto& d : *list) leaves.push_back(d->sceneObject().findChild("Leaf"));
  // In the coach's own frame: with no track under it the coach falls while the doors move.
  auto at = [&](SceneObject* leaf) { return c->transform().inverseTransformPoint(leaf->transform().position()); };
  std::vector<Vec3> closed;
  for (auto* l : leaves) closed.push_back(at(l));
  doors->OpenPassengersDoors();
  for (int i = 0; i < 150; ++i) engine.frame(0.02f);
  for (size_t i = 0; i < leaves.size(); ++i) {
    const Vec3 p = at(leaves[i]);
    EXPECT_GT(std::fabs(p.x), std::fabs(closed[i].x) + 0.05f);       // out of the body side
    EXPECT_LT(std::fabs(p.z), std::fabs(closed[i].z) - 0.7f);        // towards the middle
  }
  doors->ClosePassengersLeftDoors();
  doors->ClosePassengersRightDoors();
  for (int i = 0; i < 150; ++i) engine.frame(0.02f);
  for (size_t i = 0; i < leaves.size(); ++i) EXPECT_LT(glm::length(at(leaves[i]) - closed[i]), 0.01f);
}

}  // namespace

// From where the chase cameras stand (15 m) the driven train must sound at full strength: with a
// 1 m reach it came through at a fifteenth of its volume.
TEST_F(Stock, EveryVehicleSoundIsAtFullStrengthFromTheChaseCamerasDistance) {
  SceneObject* ear = engine.createObject("Ear");
  ear->addComponent<audio::AudioListener>();
  ear->transform().setPosition({15.0f, 0.0f, 0.0f});
  for (const char* file : kVehicles) {
    SCOPED_TRACE(file);
    SceneObject* v = place(file);
    ASSERT_NE(v, nullptr);
    auto sources = v->getComponentsInChildren<audio::AudioSource>(true);
    EXPECT_FALSE(sources.empty());
    for (auto* s : sources) {
      if (s->sceneObject().name() == "Door chime" || s->sceneObject().name() == "Air release") continue;
      s->setVolume(1.0f);
      s->setMute(false);
      s->play();
    }
    engine.frame(0.02f);
    // The train's own code sets each volume from its speed; the distance must take little of it.
    for (auto* s : sources)
      if (s->isPlaying() && s->volume() > 0.0f)
        EXPECT_GT(s->effectiveGain() / s->volume(), 0.75f) << s->sceneObject().name();
    engine.destroyImmediate(v);
  }
}
