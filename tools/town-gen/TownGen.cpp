/*
 * Builds a small demo town beside a railway from coded kit pieces and hands it back as scene,
 * template and mesh data. `generate` first makes the base meshes and the kit, writes the kit out
 * as templates, then places copies of it on a fixed street grid, letting seeded random draws
 * choose buildings, street furniture and car speeds. The kit originals are destroyed before the
 * path objects are baked and the remaining scene roots are written, so that order has to hold.
 * `Kit` carries the engine, the asset caches and the first load error through the piece builders.
 */
#include "TownGen.h"

#include <cmath>
#include <functional>
#include <memory>

#include "PathBaker.h"
#include "cameras/CameraController.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Core.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSettings.h"
#include "world/CGBuilding.h"
#include "world/CGStreet.h"
#include "world/CarMovement.h"
#include "world/CityGenerator.h"
#include "world/PathObject.h"
#include "world/RandomMaterails.h"
#include "world/RandomMesh.h"

using namespace platform;
using namespace Quorlis::CityGenerator;
using render::Material;
using render::Mesh;

namespace towngen {

namespace {

// Street grid: intersections every kPitch metres, tiles kTile metres square.
constexpr float kTile = 12.0f;
// Three tiles: one crossing and the two straight tiles laid after it. The grid arrays below repeat
// this step by hand (−54 + 36 = −18), and the lots are centred with kPitch / 2, so a new pitch
// means changing all three together.
constexpr float kPitch = 36.0f;
const float kGridX[] = {-54, -18, 18, 54};
const float kGridZ[] = {30, 66, 102};
constexpr float kLineZ = 0.0f;  // the railway runs along x here, the town north of it

// Shared state of the piece builders. They don't test the pointers they get, so a failed load
// shows up only in `error`, which `generate` reads once the kit pieces are built.
struct Kit {
  explicit Kit(Engine& e) : engine(e) {}
  Engine& engine;
  std::map<std::string, std::shared_ptr<Material>> materials;
  std::map<std::string, std::shared_ptr<Mesh>> meshes;
  std::string error;

  // A failed load leaves a null entry in the map, so the next request for that name tries again.
  // Only the first message is kept, and the caller gets null.
  std::shared_ptr<Material> mat(const std::string& name) {
    auto& m = materials[name];
    if (!m) {
      std::string e;
      m = AssetDatabase::get().load<Material>("materials/" + name + ".json", e);
      if (!m && error.empty()) error = e;
    }
    return m;
  }
  // Caches like mat(), but takes the asset path as it is: no folder or extension is added.
  std::shared_ptr<Mesh> mesh(const std::string& path) {
    auto& m = meshes[path];
    if (!m) {
      std::string e;
      m = AssetDatabase::get().load<Mesh>(path, e);
      if (!m && error.empty()) error = e;
    }
    return m;
  }

  // Position and angles (degrees) are local to the parent. A null parent is used for pieces that
  // stand on their own until they are hung under the kit root.
  SceneObject* node(const std::string& name, SceneObject* parent, Vec3 pos = Vec3(0.0f), Vec3 euler = Vec3(0.0f)) {
    SceneObject* o = engine.createObject(name, parent);
    o->transform().setLocalPosition(pos);
    o->transform().setLocalEulerAngles(euler);
    return o;
  }
  // A shaded primitive: "cube", "sphere", "cylinder" or "plane".
  SceneObject* shape(const std::string& name, SceneObject* parent, const std::string& primitive, Vec3 pos, Vec3 size,
                     const std::string& material, Vec3 euler = Vec3(0.0f), bool shadows = true) {
    // `size` becomes the object's local scale, which children would inherit. Pieces of several
    // parts therefore hang their shapes side by side under an unscaled node() instead of under one
    // another.
    SceneObject* o = node(name, parent, pos, euler);
    o->transform().setLocalScale(size);
    o->addComponent<render::MeshFilter>()->mesh = mesh("primitives/" + primitive);
    auto* r = o->addComponent<render::MeshRenderer>();
    r->setMaterials({mat(material)});
    if (!shadows) r->shadowCastingMode = render::ShadowCastingMode::Off;
    return o;
  }
};

// ---- kit pieces ------------------------------------------------------------------------------

SceneObject* lampPost(Kit& k, SceneObject* parent, Vec3 at) {
  // `at` is the foot of the post; heights are measured up from there.
  SceneObject* o = k.node("Street Light", parent, at);
  k.shape("Pole", o, "cylinder", {0, 2.5f, 0}, {0.18f, 2.5f, 0.18f}, "town_pole");
  k.shape("Lamp", o, "sphere", {0, 5.1f, 0}, {0.55f, 0.4f, 0.55f}, "town_lamp", Vec3(0.0f), false);
  return o;
}

// One factor scales trunk, crown and their heights together, so the parts keep meeting: at 0.8 the
// crown's centre sits 3.6 × 0.8 = 2.88 m above `at`.
SceneObject* tree(Kit& k, SceneObject* parent, Vec3 at, float scale) {
  SceneObject* o = k.node("Tree", parent, at);
  k.shape("Trunk", o, "cylinder", {0, 1.4f * scale, 0}, {0.35f * scale, 1.4f * scale, 0.35f * scale}, "town_trunk");
  SceneObject* crown =
      k.shape("Crown", o, "sphere", {0, 3.6f * scale, 0}, {3.0f * scale, 3.2f * scale, 3.0f * scale}, "town_foliage");
  // Crowns vary between round, boxy and column shapes, and between two greens.
  auto* rm = crown->addComponent<RandomMesh>();
  // The sphere is listed twice, so an even draw over the entries gives it two chances in three.
  rm->meshes = {k.mesh("primitives/sphere"), k.mesh("primitives/sphere"), k.mesh("primitives/cylinder")};
  auto* paint = crown->addComponent<RandomMaterails>();
  paint->renderers = {crown->getComponent<render::MeshRenderer>()};
  paint->materials = {k.mat("town_foliage"), k.mat("town_foliage_dark")};
  return o;
}

// The shape itself is the root here, so the object carries the scale. It is raised by 0.45, half
// its 0.9 height, to rest on `at`.
SceneObject* bush(Kit& k, SceneObject* parent, Vec3 at) {
  SceneObject* o = k.shape("Bush", parent, "sphere", at + Vec3(0, 0.45f, 0), {1.4f, 0.9f, 1.4f}, "town_foliage_dark");
  auto* paint = o->addComponent<RandomMaterails>();
  paint->renderers = {o->getComponent<render::MeshRenderer>()};
  paint->materials = {k.mat("town_foliage"), k.mat("town_foliage_dark")};
  return o;
}

// The signal faces local −z: the head's front is at −0.4 / 2 = −0.2 and the lamps are centred at
// −0.22, so they stand out of it. `yaw` turns the whole post about its foot.
SceneObject* trafficLight(Kit& k, SceneObject* parent, Vec3 at, float yaw) {
  SceneObject* o = k.node("Traffic Light", parent, at, {0, yaw, 0});
  k.shape("Pole", o, "cylinder", {0, 1.6f, 0}, {0.15f, 1.6f, 0.15f}, "town_pole");
  k.shape("Head", o, "cube", {0, 3.5f, 0}, {0.45f, 1.2f, 0.4f}, "town_pole");
  k.shape("Red", o, "sphere", {0, 3.85f, -0.22f}, {0.28f, 0.28f, 0.1f}, "town_signal_red", Vec3(0.0f), false);
  k.shape("Green", o, "sphere", {0, 3.15f, -0.22f}, {0.28f, 0.28f, 0.1f}, "town_signal_green", Vec3(0.0f), false);
  return o;
}

// A street tile; `kind` picks the sidewalk layout. Straight tiles run along local x.
SceneObject* streetTile(Kit& k, RoadType type) {
  // Any type other than Straight gets the crossing layout. The road's top is at 0.1 m and the
  // sidewalk's at 0.3 m, which is why the street furniture is placed at y = 0.3. Lamps, trees,
  // bushes and signals are also listed in CGStreet, whose SetUpStreet is called later on each
  // placed copy.
  SceneObject* o = k.node("Street " + std::to_string(static_cast<int>(type)), nullptr);
  auto* st = o->addComponent<CGStreet>();
  st->type = type;
  k.shape("Road", o, "cube", {0, 0.05f, 0}, {kTile, 0.1f, kTile}, "town_asphalt", Vec3(0.0f), false);
  // Centre of a 2 m wide sidewalk flush with the tile's edge: 12 / 2 − 1 = 5, covering 4 to 6 m
  // and leaving an 8 m carriageway.
  const float side = kTile / 2 - 1;
  if (type == RoadType::Straight) {
    for (float z : {-side, side}) k.shape("Sidewalk", o, "cube", {0, 0.15f, z}, {kTile, 0.3f, 2}, "town_sidewalk");
    // Dashes 4 m apart on a 12 m tile carry on evenly into the next one: the last is at 4, the
    // neighbour's first at 12 − 4 = 8. They span 0.10 to 0.12 m in height, just above the road's
    // top, so the two surfaces don't flicker.
    for (float x : {-4.0f, 0.0f, 4.0f})
      k.shape("Marking", o, "cube", {x, 0.11f, 0}, {2, 0.02f, 0.2f}, "town_marking", Vec3(0.0f), false);
    st->obj_streetLights = {lampPost(k, o, {-3, 0.3f, side + 0.4f}), lampPost(k, o, {3, 0.3f, -side - 0.4f})};
    st->obj_streetTrees = {tree(k, o, {2, 0.3f, side + 0.3f}, 0.8f), tree(k, o, {-2.5f, 0.3f, -side - 0.3f}, 0.9f)};
    st->obj_streetBushes = {bush(k, o, {5, 0.3f, side}), bush(k, o, {-5, 0.3f, -side})};
  } else {
    for (float x : {-side, side})
      for (float z : {-side, side})
        k.shape("Corner", o, "cube", {x, 0.15f, z}, {2, 0.3f, 2}, "town_sidewalk");
    // Two signals on opposite corners, (5, 5) at yaw 0 and (−5, −5) at yaw 180, so they face
    // opposite ways. The exact float comparison works because `a` comes straight from the
    // literals.
    for (float a : {0.0f, 180.0f}) {
      const float s = a == 0.0f ? 1.0f : -1.0f;
      st->obj_trafficLights.emplace_back(trafficLight(k, o, {s * side, 0.3f, s * side}, a));
    }
    st->obj_streetLights = {lampPost(k, o, {-side, 0.3f, side})};
    st->obj_streetBushes = {bush(k, o, {side, 0.3f, -side})};
  }
  return o;
}

// A building lot with several variants; the layout keeps one and colours it at run time.
SceneObject* buildingBlock(Kit& k, BuildingType type, bool tall) {
  // The variants all stand on the same spot and are collected in `props`, so a lot is only fit to
  // look at after SetUpBuilding, which `generate` calls on the placed copies. The street side is
  // local −z; window bands and awning are on that side.
  SceneObject* o = k.node(tall ? "Building Tall" : "Building", nullptr);
  auto* b = o->addComponent<CGBuilding>();
  b->type = type;
  const std::vector<std::shared_ptr<Material>> facades = {k.mat("town_facade_cream"), k.mat("town_facade_brick"),
                                                          k.mat("town_facade_grey"), k.mat("town_facade_blue"),
                                                          k.mat("town_facade_ochre")};
  // `build` must run first, since it fills `walls`. Only the shapes it puts there are listed for a
  // random facade; roofs, glass and awnings keep the material they were made with.
  auto variant = [&](const std::string& name, const std::function<void(SceneObject*, std::vector<SceneObject*>&)>& build) {
    SceneObject* v = k.node(name, o);
    std::vector<SceneObject*> walls;
    build(v, walls);
    auto* paint = v->addComponent<RandomMaterails>();
    for (SceneObject* w : walls) paint->renderers.emplace_back(w->getComponent<render::MeshRenderer>());
    paint->materials = facades;
    b->props.emplace_back(v);
  };
  // `y0` is the height the floors start at and `d` the depth whose front face lies at −d / 2.
  // Bands start 1.6 m up and repeat each 3 m while below y0 + h − 0.8: for h = 6 and y0 = 0 that
  // gives 1.6 and 4.6, as 7.6 passes the limit of 5.2. Each band stands 8 cm out of the wall and 2
  // cm inside it.
  auto windows = [&](SceneObject* v, float w, float h, float d, float y0) {
    // Dark bands on the street face read as rows of windows.
    for (float y = y0 + 1.6f; y < y0 + h - 0.8f; y += 3.0f)
      k.shape("Windows", v, "cube", {0, y, -d / 2 - 0.03f}, {w * 0.8f, 1.2f, 0.1f}, "town_glass", Vec3(0.0f), false);
  };
  if (tall) {
    for (float h : {16.0f, 24.0f, 32.0f}) {
      // The builder captures `h` by reference, which works because variant() calls it before
      // returning. Storing it for later would leave a dangling reference.
      variant("Tower " + std::to_string(static_cast<int>(h)), [&](SceneObject* v, std::vector<SceneObject*>& walls) {
        walls.push_back(k.shape("Body", v, "cube", {0, h / 2, 0}, {8.5f, h, 8.5f}, "town_facade_grey"));
        k.shape("Roof", v, "cube", {0, h + 0.2f, 0}, {8.8f, 0.4f, 8.8f}, "town_roof_flat");
        k.shape("Plant", v, "cube", {1.5f, h + 1.0f, 1.5f}, {2.5f, 1.4f, 2.0f}, "town_pole");
        windows(v, 8.5f, h, 8.5f, 0);
      });
    }
  } else {
    variant("House", [&](SceneObject* v, std::vector<SceneObject*>& walls) {
      walls.push_back(k.shape("Body", v, "cube", {0, 3, 0}, {8, 6, 8}, "town_facade_cream"));
      // A square bar turned 45 degrees about z serves as a gable roof. Its diagonal is 5.8 × 1.414
      // ≈ 8.2 m, so the eaves just pass the 8 m walls and the ridge is near 6.4 + 4.1 = 10.5 m.
      k.shape("Roof", v, "cube", {0, 6.4f, 0}, {5.8f, 5.8f, 8.4f}, "town_roof", {0, 0, 45});
      windows(v, 8, 6, 8, 0);
    });
    variant("Shop", [&](SceneObject* v, std::vector<SceneObject*>& walls) {
      walls.push_back(k.shape("Body", v, "cube", {0, 4, 0.5f}, {9, 8, 8}, "town_facade_brick"));
      k.shape("Awning", v, "cube", {0, 3.2f, -3.9f}, {8, 0.2f, 1.6f}, "town_signal_red", {-12, 0, 0});
      k.shape("Roof", v, "cube", {0, 8.15f, 0.5f}, {9.2f, 0.3f, 8.2f}, "town_roof_flat");
      // The depth passed is 7, not the body's 8, because the body is moved back 0.5 m: its front
      // is at 0.5 − 4 = −3.5 = −7 / 2. Starting at 2 puts the first band at 3.6 m, above the
      // awning's centre at 3.2 m, and the second at 6.6 m.
      windows(v, 9, 8, 7, 2);
    });
    variant("Row Houses", [&](SceneObject* v, std::vector<SceneObject*>& walls) {
      walls.push_back(k.shape("Left", v, "cube", {-2.3f, 4.5f, 0}, {4.4f, 9, 8}, "town_facade_blue"));
      walls.push_back(k.shape("Right", v, "cube", {2.3f, 3.5f, 0}, {4.4f, 7, 8}, "town_facade_ochre"));
      k.shape("Roof Left", v, "cube", {-2.3f, 9.1f, 0}, {4.6f, 0.3f, 8.2f}, "town_roof");
      k.shape("Roof Right", v, "cube", {2.3f, 7.1f, 0}, {4.6f, 0.3f, 8.2f}, "town_roof");
      // One set of bands crosses both houses. The height is that of the lower one, 7 m, so no band
      // rises above its roof.
      windows(v, 8.8f, 7, 8, 0);
    });
    variant("Hall", [&](SceneObject* v, std::vector<SceneObject*>& walls) {
      walls.push_back(k.shape("Body", v, "cube", {0, 2.5f, 0}, {9.5f, 5, 9.5f}, "town_facade_grey"));
      // Turned about x, the cylinder lies along the depth and its z size, 2.4, becomes its height.
      // Centred on the wall top at 5 m, its lower half disappears into the body and the upper half
      // shows as a low vault.
      k.shape("Roof", v, "cylinder", {0, 5, 0}, {9.5f, 4.6f, 2.4f}, "town_roof_flat", {90, 0, 0});
    });
  }
  return o;
}

// Carries CGRemaining instead of CGBuilding: this lets pick() choose it from a record of its own
// and makes the lot loop skip SetUpBuilding for it. Trees and bushes stand on the lawn's top at
// 0.2 m.
SceneObject* parkLot(Kit& k) {
  SceneObject* o = k.node("Park", nullptr);
  o->addComponent<CGRemaining>()->type = RemainingType::R_1x1;
  k.shape("Lawn", o, "cube", {0, 0.1f, 0}, {kTile - 1, 0.2f, kTile - 1}, "town_park", Vec3(0.0f), false);
  tree(k, o, {-3, 0.2f, -2}, 1.2f);
  tree(k, o, {3, 0.2f, 2.5f}, 1.0f);
  bush(k, o, {2, 0.2f, -3});
  bush(k, o, {-2.5f, 0.2f, 3});
  k.shape("Bench", o, "cube", {0, 0.45f, 0}, {2, 0.15f, 0.6f}, "town_fence");
  return o;
}

// The car's length runs along local z. Body and cabin are given to one paint component, and
// CarMovement gets references to the car's own transform, its four wheels and its sound source.
SceneObject* car(Kit& k) {
  SceneObject* o = k.node("Car", nullptr);
  SceneObject* body = k.shape("Body", o, "cube", {0, 0.75f, 0}, {1.8f, 0.8f, 4.2f}, "town_car_red");
  SceneObject* cabin = k.shape("Cabin", o, "cube", {0, 1.45f, -0.3f}, {1.6f, 0.65f, 2.2f}, "town_car_red");
  k.shape("Glass", o, "cube", {0, 1.45f, -0.3f}, {1.65f, 0.5f, 2.0f}, "town_glass");
  auto* paint = o->addComponent<RandomMaterails>();
  paint->renderers = {body->getComponent<render::MeshRenderer>(), cabin->getComponent<render::MeshRenderer>()};
  paint->materials = {k.mat("town_car_red"), k.mat("town_car_blue"), k.mat("town_car_yellow"),
                      k.mat("town_car_white"), k.mat("town_car_green")};
  auto* cm = o->addComponent<CarMovement>();
  cm->car.reset(&o->transform());
  for (float x : {-0.9f, 0.9f})
    for (float z : {-1.35f, 1.35f}) {
      // The wheel spins about its own z, so that axis is the axle (the car's x).
      SceneObject* w = k.node("Wheel", o, {x, 0.38f, z}, {0, 90, 0});
      // Turning the cylinder about x lays its axis along the wheel's z, the axis it spins on. The
      // hub is an oblong block, so the turning can be seen.
      k.shape("Tyre", w, "cylinder", Vec3(0.0f), {0.76f, 0.13f, 0.76f}, "town_tyre", {90, 0, 0});
      k.shape("Hub", w, "cube", Vec3(0.0f), {0.5f, 0.12f, 0.28f}, "town_pole", {0, 0, 0});
      cm->wheels.emplace_back(&w->transform());
    }
  auto* sfx = o->addComponent<audio::AudioSource>();
  sfx->setLoop(true);
  sfx->setPlayOnAwake(true);
  sfx->setSpatialBlend(1.0f);
  sfx->setVolume(0.25f);
  sfx->setMaxDistance(60);
  sfx->setEnabled(false);
  cm->sfx.reset(sfx);
  // Clips are loaded past the kit's error handling: a missing sound only shortens the list and
  // doesn't stop the generator, unlike a missing material.
  std::string e;
  for (const char* clip : {"sounds/diesel_engine.wav", "sounds/electric_hum.wav"})
    if (auto c = AssetDatabase::get().load<audio::AudioClip>(clip, e)) cm->clips.push_back(c);
  return o;
}

// ---- base meshes of the path objects -----------------------------------------------------------

void addBox(Mesh& m, Vec3 lo, Vec3 hi) {
  // Appends an axis-aligned box by stretching the unit cube between two corners. `lo` must be
  // below `hi` on each axis, otherwise the faces turn inside out. Normals can be copied because
  // such a stretch keeps the faces' directions; texture coordinates are copied unscaled.
  const auto cube = Mesh::cube();
  // Taken before any vertex is added, so the cube's indices, which start at 0, can be shifted to
  // point at this box's own vertices.
  const auto base = static_cast<std::uint32_t>(m.vertices.size());
  for (size_t i = 0; i < cube->vertices.size(); ++i) {
    const Vec3 v = cube->vertices[i] + Vec3(0.5f);  // 0 … 1
    m.vertices.push_back(lo + v * (hi - lo));
    m.normals.push_back(cube->normals[i]);
    m.uv.push_back(cube->uv[i]);
  }
  // The first box creates the submesh and later ones join it, so the whole piece is drawn with a
  // single material.
  if (m.subMeshes.empty()) m.setSubMeshCount(1);
  for (std::uint32_t i : cube->triangles(0)) m.subMeshes[0].push_back(base + i);
}

// A wooden fence panel 2.4 m long: a post at its start and two rails along it.
std::shared_ptr<Mesh> fencePanel() {
  // Pieces for path objects run along +z from 0, and their extent in z is the repeat length. There
  // is no post at the far end because the next panel brings it.
  auto m = std::make_shared<Mesh>();
  m->name = "fence panel";
  addBox(*m, {-0.08f, 0, 0}, {0.08f, 1.3f, 0.16f});
  addBox(*m, {-0.04f, 0.35f, 0}, {0.04f, 0.5f, 2.4f});
  addBox(*m, {-0.04f, 0.9f, 0}, {0.04f, 1.05f, 2.4f});
  m->recalculateBounds();
  return m;
}
// A stone wall piece 3 m long with a coping on top.
std::shared_ptr<Mesh> wallPiece() {
  // Both boxes cover the full 3 m, so neighbouring pieces meet without a gap. The coping overhangs
  // the wall by 8 cm on each side.
  auto m = std::make_shared<Mesh>();
  m->name = "wall piece";
  addBox(*m, {-0.3f, 0, 0}, {0.3f, 1.6f, 3});
  addBox(*m, {-0.38f, 1.6f, 0}, {0.38f, 1.8f, 3});
  m->recalculateBounds();
  return m;
}
// Cross-sections of the line: ballast bed, sleepers in runs, and the two rails.
std::shared_ptr<Mesh> trackBed() {
  // The bed's top at 0.3 m is the sleepers' underside, and their top at 0.45 m is the rails' foot.
  // The three meshes follow the same curve, so these heights have to be changed together.
  auto m = std::make_shared<Mesh>();
  m->name = "track bed";
  addBox(*m, {-2.2f, 0, 0}, {2.2f, 0.3f, 4});
  m->recalculateBounds();
  return m;
}
std::shared_ptr<Mesh> sleepers() {
  auto m = std::make_shared<Mesh>();
  m->name = "sleepers";
  // Sleepers are 0.26 m wide and start every 0.66 m. Six steps make 3.96 m, exactly where the
  // sliver below ends, so the next run's first sleeper starts at 3.96 + 0.1 = 4.06 m and the
  // spacing stays even across the joint. Without the sliver the run would end at 3.66 m and the
  // sleepers would bunch up there.
  for (int i = 0; i < 6; ++i) addBox(*m, {-1.3f, 0.3f, 0.1f + i * 0.66f}, {1.3f, 0.45f, 0.36f + i * 0.66f});
  // The run's length is the distance to the next run: a flat sliver at its end carries it.
  addBox(*m, {-0.01f, 0.0f, 3.95f}, {0.01f, 0.01f, 3.96f});
  m->recalculateBounds();
  return m;
}
// Rail centres are 1.5 m apart, each rail 8 cm wide, within the sleepers' 2.6 m.
std::shared_ptr<Mesh> rails() {
  auto m = std::make_shared<Mesh>();
  m->name = "rails";
  for (float x : {-0.75f, 0.75f}) addBox(*m, {x - 0.04f, 0.45f, 0}, {x + 0.04f, 0.6f, 4});
  m->recalculateBounds();
  return m;
}

// ---- layout ----------------------------------------------------------------------------------

template <class R> SceneObject* pick(const R& record) {
  // Weighted draw; an entry without a weight counts as 1. With weights 3 and 1 the total is 4:
  // rolls 0 to 2 fall below zero at the first entry, and roll 3 becomes 0, then −1, and takes the
  // second. The record must hold at least one building, because the fallback takes the last
  // element.
  int total = 0;
  for (size_t i = 0; i < record.buildings.size(); ++i) total += i < record.changes.size() ? record.changes[i] : 1;
  int roll = Random::range(0, total);
  for (size_t i = 0; i < record.buildings.size(); ++i) {
    roll -= i < record.changes.size() ? record.changes[i] : 1;
    if (roll < 0) return &record.buildings[i]->sceneObject();
  }
  return &record.buildings.back()->sceneObject();
}

// Makes a copy and leaves the piece itself alone, so one kit piece serves many places. The parents
// used here stand unrotated at the origin, so `at` can be read as a world position.
SceneObject* place(Kit& k, const SceneObject& piece, SceneObject* parent, Vec3 at, float yaw) {
  return k.engine.instantiate(piece, Pose{at, math::euler(0, yaw, 0)}, parent);
}

// Bends a path object's Bezier through the given anchors with handles at a third of each span.
void throughAnchors(Bezier& b, const std::vector<Vec3>& anchors) {
  // Each handle is a sixth of the distance between an anchor's two neighbours, so the handles on
  // both sides of an anchor line up and the curve has no kink. At the ends the missing neighbour
  // is mirrored: anchors 0, 40, 80 give 0, 13.3, 26.7, 40, 53.3, 66.7, 80. Shared ends are stored
  // once, making 3n + 1 points; fewer than two anchors leave the path empty.
  b.points.clear();
  for (size_t i = 0; i + 1 < anchors.size(); ++i) {
    const Vec3 a = anchors[i], c = anchors[i + 1];
    const Vec3 before = i > 0 ? anchors[i - 1] : a - (c - a);
    const Vec3 after = i + 2 < anchors.size() ? anchors[i + 2] : c + (c - a);
    if (i == 0) b.points.push_back(a);
    b.points.push_back(a + (c - before) / 6.0f);
    b.points.push_back(c - (after - a) / 6.0f);
    b.points.push_back(c);
  }
}

// Only describes the path; its mesh comes from the bake near the end of `generate`.
SceneObject* pathObject(Kit& k, SceneObject* parent, const std::string& name, const std::shared_ptr<Mesh>& base,
                        const std::string& material, const std::vector<Vec3>& anchors, bool collider) {
  SceneObject* o = k.node(name, parent);
  auto* po = o->addComponent<PathObject>();
  po->mesh = base;
  po->material = k.mat(material);
  po->UseMeshCollider = collider;
  throughAnchors(po->bezier, anchors);
  // One flag per segment, so this has to come after the curve is set.
  po->editorData.foldOutSegmentDataInInspector.assign(po->bezier.NumSegments(), false);
  return o;
}

// The line's centre: straight through the town's frontage, easing north at both ends.
std::vector<Vec3> lineAnchors(float side) {
  // Nine anchors, 40 m apart. Up to 80 m from the middle they lie on a straight line; beyond that
  // z grows by 0.15 per metre, giving 6 m at x = ±120 and 12 m at ±160. `side` shifts the line in
  // z, not at right angles to the curve.
  std::vector<Vec3> a;
  for (float x = -160; x <= 160; x += 40) {
    const float bend = std::fabs(x) > 80 ? (std::fabs(x) - 80) * 0.15f : 0.0f;
    a.push_back({x, 0, kLineZ + side + bend});
  }
  return a;
}

}  // namespace

// On failure it returns false with `error` set, and `out` may already hold part of the result, so
// a caller should drop it.
bool generate(std::uint64_t seed, const std::string& contentDir, Output& out, std::string& error) {
  EngineConfig config;
  config.contentDir = contentDir;
  config.playing = false;
  Engine engine(config);
  // Keeps assets loaded earlier in the same process, perhaps from another content folder, out of
  // this run.
  AssetDatabase::get().clearCache();
  // Must come before the layout's first draw. The draws follow the order of the loops below, so
  // adding or removing one shifts the choices made after it, even under the same seed.
  Random::seed(seed);
  Kit k(engine);

  // Base meshes of the path objects, stored as mesh files the scene names.
  const std::map<std::string, std::shared_ptr<Mesh>> bases = {{"meshes/town/fence_panel.mesh", fencePanel()},
                                                              {"meshes/town/wall_piece.mesh", wallPiece()},
                                                              {"meshes/town/track_bed.mesh", trackBed()},
                                                              {"meshes/town/sleepers.mesh", sleepers()},
                                                              {"meshes/town/rails.mesh", rails()}};
  // The path is set on the shared mesh before any path object uses it, so the scene can refer to
  // the file. The same keys are looked up with at() further down, which throws if one is misspelt.
  for (auto& [path, m] : bases) {
    m->path = path;
    out.meshes[path] = render::encodeMesh(*m);
  }

  // The kit, built once and stored as templates for other scenes.
  SceneObject* kitRoot = engine.createObject("Kit");
  std::map<RoadType, SceneObject*> tiles;
  for (RoadType t : {RoadType::Straight, RoadType::Cross}) tiles[t] = streetTile(k, t);
  SceneObject* normal = buildingBlock(k, BuildingType::Normal, false);
  SceneObject* tall = buildingBlock(k, BuildingType::StreetFront, true);
  SceneObject* park = parkLot(k);
  SceneObject* carKit = car(k);
  // Tested before any template is written, since a failed load has left null materials or meshes
  // in the pieces.
  if (!k.error.empty()) {
    error = k.error;
    return false;
  }
  const std::vector<std::pair<std::string, SceneObject*>> kit = {
      {"street_straight", tiles[RoadType::Straight]}, {"street_cross", tiles[RoadType::Cross]},
      {"building", normal}, {"building_tall", tall}, {"park", park}, {"car", carKit}};
  // Written before anything is placed or set up, so the templates keep all building variants and
  // all street furniture.
  for (auto& [name, piece] : kit) out.files["templates/town/" + name + ".json"] = writeDocument({piece});
  // One common parent lets the whole kit be removed in a single call later.
  for (auto& [name, piece] : kit) piece->transform().setParent(&kitRoot->transform(), false);

  BuildingTemplateProbability buildingChoice;
  buildingChoice.buildings = {normal->getComponent<CGBuilding>(), tall->getComponent<CGBuilding>()};
  // Weights match the list above by position: three ordinary buildings to one tall one on average.
  buildingChoice.changes = {3, 1};
  RemainingTemplateProbability fillerChoice;
  fillerChoice.buildings = {park->getComponent<CGRemaining>()};
  fillerChoice.changes = {1};

  // ---- the scene ----
  SceneObject* camRig = engine.createObject("Camera Rig");
  SceneObject* focus = engine.createObject("Town View");
  focus->transform().setPosition({-4, 0, 40});
  SceneObject* pivot = k.node("Pivot", camRig, {0, 2, 0});
  SceneObject* camObj = k.node("Main Camera", pivot);
  camObj->setTag("MainCamera");
  auto* cam = camObj->addComponent<render::Camera>();
  cam->fieldOfView = 55;
  cam->farClipPlane = 800;
  auto* cc = camRig->addComponent<Quorlis::Characters::BGCharacterConteoller::CameraController>();
  cc->target.reset(&focus->transform());
  cc->pivotPoint.reset(&pivot->transform());
  cc->camera.reset(&camObj->transform());
  // Yaw, pitch and distance are repeated by hand in the transforms below; change both places
  // together.
  cc->mouse3rdPersonVars.yaw = 18;
  cc->mouse3rdPersonVars.pitch = 30;
  cc->mouse3rdPersonVars.distance = -100;
  cc->mouse3rdPersonVars.speed = {1.5f, 1.0f};
  // Placed as the first frame will place it, so the file shows the same view.
  camRig->transform().setPosition(focus->transform().position());
  camRig->transform().setRotation(math::euler(0, 18, 0));
  // Sets the world rotation, so it already includes the rig's 18 degrees and has to follow the
  // rig's own rotation. The other way round, turning the rig would swing the pivot a further 18
  // degrees.
  pivot->transform().setRotation(math::euler(30, 18, 0));
  camObj->transform().setLocalPosition({0, 0, -100});

  SceneObject* sun = k.node("Sun", nullptr, {0, 40, 0}, {48, 150, 0});
  auto* light = sun->addComponent<render::Light>();
  light->type = render::LightType::Directional;
  light->color = {1, 0.95f, 0.86f};
  light->intensity = 1.1f;
  light->shadows = render::LightShadows::Soft;
  auto* settings = engine.createObject("Render Settings")->addComponent<render::RenderSettings>();
  settings->ambientLight = {0.36f, 0.38f, 0.46f};
  settings->skyColor = {0.36f, 0.56f, 0.86f};
  settings->horizonColor = {0.74f, 0.8f, 0.86f};
  settings->fog = true;
  // Same colour as the horizon, so distant ground fades into the sky. The fog ends at 420 m, well
  // before the far clip plane at 800 m.
  settings->fogColor = {0.74f, 0.8f, 0.86f};
  settings->fogStartDistance = 120;
  settings->fogEndDistance = 420;
  SceneObject* ground = k.shape("Ground", nullptr, "plane", {0, 0, 40}, {50, 1, 50}, "demo_ground", Vec3(0.0f), false);
  (void)ground;

  // The line with its fence on the town side and a wall on the far side, all path meshes.
  SceneObject* line = engine.createObject("Railway");
  // Bed, sleepers and rails use the same anchors and stack by the heights in their meshes. Fence
  // and wall are shifted by +6 and −7 m in z, and only those two ask for a collider.
  pathObject(k, line, "Track Bed", bases.at("meshes/town/track_bed.mesh"), "demo_trackbed", lineAnchors(0), false);
  pathObject(k, line, "Sleepers", bases.at("meshes/town/sleepers.mesh"), "town_trunk", lineAnchors(0), false);
  pathObject(k, line, "Rails", bases.at("meshes/town/rails.mesh"), "demo_rail", lineAnchors(0), false);
  pathObject(k, line, "Fence", bases.at("meshes/town/fence_panel.mesh"), "town_fence", lineAnchors(6), true);
  pathObject(k, line, "Wall", bases.at("meshes/town/wall_piece.mesh"), "town_wall", lineAnchors(-7), true);
  // A train standing at the town's halt.
  SceneObject* train = k.node("Standing Train", line, {-30, 0, kLineZ});
  k.shape("Locomotive", train, "cube", {0, 2.4f, 0}, {3, 3.4f, 16}, "town_loco", {0, 90, 0});
  k.shape("Cab Roof", train, "cube", {5.5f, 4.3f, 0}, {3.2f, 0.4f, 4.5f}, "town_roof_flat", {0, 90, 0});
  // Boxes are modelled along z and turned 90 degrees to lie along the track. The locomotive
  // reaches back to −8 and the first wagon covers −10 to −24; a step of 15 for 14 m wagons leaves
  // 1 m between them.
  for (int i = 0; i < 3; ++i)
    k.shape("Wagon", train, "cube", {-17.0f - 15.0f * i, 2.2f, 0}, {2.9f, 3.0f, 14}, "town_wagon", {0, 90, 0});
  // The platform is 3 m deep, so it covers z 2.7 to 5.7: clear of the track bed's edge at 2.2 and
  // of the fence at 6.
  SceneObject* halt = k.node("Halt", line, {-30, 0, kLineZ + 4.2f});
  k.shape("Platform", halt, "cube", {0, 0.5f, 0}, {60, 1, 3}, "town_sidewalk");
  k.shape("Shelter", halt, "cube", {6, 3.2f, 0.6f}, {8, 0.25f, 2.4f}, "town_roof");

  // Streets: a tile at every crossing and two straight tiles on every stretch between.
  SceneObject* town = engine.createObject("Town");
  town->addComponent<CityGenerator>();
  SceneObject* streets = k.node("Streets", town);
  int tileIndex = 0;
  // Works on the placed copy, so the kit tile keeps its full furniture. For straight tiles `&&`
  // stops before the first draw. The running number keeps the names apart.
  auto decorate = [&](SceneObject* tile, bool crossing) {
    auto* st = tile->getComponent<CGStreet>();
    st->SetUpStreet(crossing && Random::value() < 0.7f, Random::value() < 0.85f, Random::value() < 0.6f,
                    Random::value() < 0.55f);
    tile->setName(tile->name() + " " + std::to_string(++tileIndex));
  };
  for (float gx : kGridX)
    for (float gz : kGridZ) decorate(place(k, *tiles[RoadType::Cross], streets, {gx, 0, gz}, 0), true);
  // Straight tiles sit 12 and 24 m past a crossing: from −54 that is −42 and −30, with the next
  // crossing at −18. A half turn keeps the tile along x but swaps its two sides, which varies the
  // furniture.
  for (float gz : kGridZ)
    for (size_t i = 0; i + 1 < std::size(kGridX); ++i)
      for (float f : {kTile, 2 * kTile})
        decorate(place(k, *tiles[RoadType::Straight], streets, {kGridX[i] + f, 0, gz}, Random::value() < 0.5f ? 0 : 180),
                 false);
  // The same along z; 90 or 270 degrees turns the tile's local x into the street's direction.
  for (float gx : kGridX)
    for (size_t i = 0; i + 1 < std::size(kGridZ); ++i)
      for (float f : {kTile, 2 * kTile})
        decorate(place(k, *tiles[RoadType::Straight], streets, {gx, 0, kGridZ[i] + f}, Random::value() < 0.5f ? 90 : 270),
                 false);

  // Blocks: four lots each, a building (weighted between kinds) or now and then a park.
  SceneObject* blocks = k.node("Blocks", town);
  int lotIndex = 0;
  for (size_t i = 0; i + 1 < std::size(kGridX); ++i)
    for (size_t j = 0; j + 1 < std::size(kGridZ); ++j)
      for (float dx : {-kTile / 2, kTile / 2})
        for (float dz : {-kTile / 2, kTile / 2}) {
          // The lot's centre, 6 m either side of the block's centre. In the first block that is x
          // −54 + 18 ∓ 6 = −42 or −30. The streets take 6 m at each side of the 36 m pitch,
          // leaving 24 m, just two 12 m lots.
          const Vec3 at{kGridX[i] + kPitch / 2 + dx, 0, kGridZ[j] + kPitch / 2 + dz};
          // Buildings face the nearer street: their street face is local −z.
          const float yaw = dz < 0 ? 0.0f : 180.0f;
          const bool filler = Random::value() < 0.18f;
          SceneObject* lot = place(k, filler ? *pick(fillerChoice) : *pick(buildingChoice), blocks, at, yaw);
          // Parks have no CGBuilding and are left as they are. Setting up the copy, not the kit
          // piece, lets each building lot be set up on its own.
          if (auto* b = lot->getComponent<CGBuilding>()) b->SetUpBuilding();
          lot->setName(lot->name() + " " + std::to_string(++lotIndex));
        }

  // Traffic: a loop round every block on the right-hand lane, and one round the whole town.
  SceneObject* traffic = k.node("Traffic", town);
  int loopIndex = 0;
  auto loop = [&](float x0, float z0, float x1, float z1, int cars) {
    SceneObject* l = k.node("Loop " + std::to_string(++loopIndex), traffic);
    std::vector<CarWayPoint*> marks;
    // Anticlockwise seen from above keeps the cars on the right of the road.
    const Vec3 corners[] = {{x0, 0, z0}, {x1, 0, z0}, {x1, 0, z1}, {x0, 0, z1}};
    for (int c = 0; c < 4; ++c) {
      SceneObject* w = k.node("Waypoint " + std::to_string(c + 1), l, corners[c]);
      marks.push_back(w->addComponent<CarWayPoint>());
    }
    for (int n = 0; n < cars; ++n) {
      SceneObject* c = place(k, *carKit, l, corners[0], 0);
      c->setName("Car " + std::to_string(n + 1));
      auto* cm = c->getComponent<CarMovement>();
      std::vector<CarWayPoint*> order;
      // Cars are all created at the first corner; the rotated waypoint order is what sets them
      // apart. In loop 1 the two cars get starts 1 and 3, opposite corners. loopIndex has already
      // been raised, so it counts from 1.
      const int start = (n * 2 + loopIndex) % 4;
      for (int m = 0; m < 4; ++m) order.push_back(marks[(start + m) % 4]);
      cm->speed = Random::range(7.0f, 11.0f);
      cm->SetUp(order, loopIndex <= 2, true);
    }
  };
  const float lane = 2.0f;
  // Six block loops with two cars each; the loop round the town adds three, making fifteen cars.
  for (size_t i = 0; i + 1 < std::size(kGridX); ++i)
    for (size_t j = 0; j + 1 < std::size(kGridZ); ++j)
      loop(kGridX[i] + lane, kGridZ[j] - lane, kGridX[i + 1] + lane, kGridZ[j + 1] - lane, 2);
  loop(kGridX[0] - lane, kGridZ[0] - lane, kGridX[3] - lane, kGridZ[2] - lane, 3);

  // The kit has to go before the bake and before the roots are collected, or its pieces would end
  // up in the scene file. From here on `tiles`, `carKit` and the choice records point at destroyed
  // objects and must not be used.
  kitRoot->setActive(false);
  engine.destroyImmediate(kitRoot);

  // Runs once all path objects exist, and before the scene is written, so the document is made
  // from the baked state. The mesh folder is derived from the scene's path, so the same path must
  // be used for the output file below.
  pathbaker::MeshFiles baked;
  if (!pathbaker::bakePathObjects(engine, pathbaker::meshFolderFor("scenes/demo_town.json"), baked, error)) return false;
  for (auto& [path, bytes] : baked) out.meshes[path] = bytes;

  // Takes whatever roots are left, so any new root object made above goes into the scene without
  // being listed here.
  std::vector<const SceneObject*> roots;
  for (auto& root : engine.scene().roots()) roots.push_back(root.get());
  out.files["scenes/demo_town.json"] = writeDocument(roots);
  // The town alone (streets, blocks, traffic), for placing beside another line with one template entry.
  out.files["templates/town/town.json"] = writeDocument({town});
  return true;
}

}  // namespace towngen
