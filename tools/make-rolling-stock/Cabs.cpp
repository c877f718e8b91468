#include "Cabs.h"

#include <cmath>
#include <functional>
#include <set>
#include <stdexcept>

#include "MeshKit.h"
#include "platform/core/Math.h"

namespace stock {

namespace {

using Json = nlohmann::ordered_json;
using platform::math::euler;
constexpr float kPi = 3.14159265358979f;

// ---- what each cab shows, shared by its meshes and its template -----------------------------------

// The values and motions of CabInstrument, as the content stores them.
enum Value { kThrottle = 0, kBrake = 1, kReverser = 2, kSpeedKph = 3, kEngineOn = 5, kLights = 6, kAutoBrakes = 7 };
enum Motion { kRotate = 0, kTranslate = 1, kLamp = 2 };

// A dial's face, in its own frame: the viewer looks along +z at it, +y up the face.
struct Dial {
  Vec3 centre, tilt;       // tilt: Euler degrees of the dial's frame
  float radius;
  int marks;               // major marks from the needle's start to its end
  int top;                 // the reading at the last mark; the major marks are numbered
  float sweep = 135.0f;    // the needle's ends, degrees either side of straight up
};

// A moving part: its mesh, pose (its own frame at rest), and what it follows.
struct Part {
  std::string name, mesh;
  Vec3 position, tilt;
  float scale;
  int value, motion;
  float valueFrom, valueTo, from, to;
  Vec3 axis;
  std::vector<std::string> materials;  // a lamp: lit, then dark
  float smoothTime = 0.0f;
};

struct Layout {
  Vec3 eye;
  float eyeYaw = 0;  // degrees right of the locomotive's heading that the seat faces
  float minYaw, maxYaw, restPitch;
  std::vector<Dial> dials;
  std::vector<Part> parts;
};

// A needle over a dial: from the start mark at valueFrom to the end mark at valueTo.
Part needle(const std::string& name, const Dial& d, int value, float top, float smooth = 0.0f) {
  const Quat q = euler(d.tilt);
  return {name, "cab_needle", d.centre + q * Vec3(0, 0, -0.006f), d.tilt, d.radius, value, kRotate, 0, top,
          d.sweep, -d.sweep, {0, 0, 1}, {"cab_needle", "cab_knob"}, smooth};
}
// A lamp on a panel: a lens that shows lit or dark.
Part lamp(const std::string& name, Vec3 at, Vec3 tilt, int value, const char* colour) {
  return {name, "cab_lamp", at, tilt, 1.0f, value, kLamp, 0, 1, 0, 0, {0, 0, 1},
          {std::string("lamp_") + colour, std::string("lamp_") + colour + "_off"}};
}

// Driving desks face the driver; their top slopes up to the windscreen.
constexpr float kDeskSlope = 62.0f;  // the desk panels' frame: +z into the panel, tilted down this far

Layout dieselLayout() {
  Layout l;
  l.eye = {0.6f, 3.68f, 5.3f};
  l.minYaw = -120, l.maxYaw = 120, l.restPitch = 12;
  const Vec3 desk(kDeskSlope, 0, 0);
  auto top = [](float x, float z) { return Vec3(x, 3.02f + (z - 5.82f) * (0.32f / 0.6f), z); };  // on the desk's slope
  const Dial speed{top(0.6f, 6.26f) + Vec3(0, 0.004f, 0), desk, 0.085f, 8, 160};
  const Dial brake{top(0.88f, 6.26f) + Vec3(0, 0.004f, 0), desk, 0.06f, 6, 6};
  l.dials = {speed, brake};
  l.parts = {needle("Speedometer needle", speed, kSpeedKph, 160),
             needle("Brake gauge needle", brake, kBrake, 1.0f / 0.6f, 0.6f),  // 0 … 6 bar, full brake at 3.6
             lamp("Engine lamp", top(0.2f, 6.3f), desk, kEngineOn, "green"),
             lamp("Lights lamp", top(0.29f, 6.3f), desk, kLights, "white"),
             lamp("Automatic brake lamp", top(0.38f, 6.3f), desk, kAutoBrakes, "amber"),
             {"Throttle lever", "cab_lever", top(0.25f, 5.98f), {0, 0, 0}, 1, kThrottle, kRotate, 0, 1, -30, 40, {1, 0, 0}, {"steel", "cab_knob"}},
             {"Reverser", "cab_reverser", top(0.02f, 6.02f), {0, 0, 0}, 1, kReverser, kRotate, -1, 1, -35, 35, {1, 0, 0}, {"steel", "cab_knob"}},
             {"Brake handle", "cab_handle", top(1.0f, 6.0f), {0, 0, 0}, 1, kBrake, kRotate, 0, 1, 0, -80, {0, 1, 0}, {"steel", "cab_knob_red"}}};
  return l;
}

Layout electricLayout() {
  Layout l;
  l.eye = {0.58f, 3.02f, 6.7f};
  l.minYaw = -120, l.maxYaw = 120, l.restPitch = 14;
  const Vec3 desk(kDeskSlope, 0, 0);
  auto top = [](float x, float z) { return Vec3(x, 2.3f + (z - 7.32f) * (0.3f / 0.66f), z); };
  const Dial speed{top(0.58f, 7.8f) + Vec3(0, 0.004f, 0), desk, 0.085f, 8, 160};
  const Dial brake{top(0.86f, 7.8f) + Vec3(0, 0.004f, 0), desk, 0.06f, 6, 6};
  l.dials = {speed, brake};
  l.parts = {needle("Speedometer needle", speed, kSpeedKph, 160),
             needle("Brake gauge needle", brake, kBrake, 1.0f / 0.6f, 0.6f),
             lamp("Engine lamp", top(0.18f, 7.84f), desk, kEngineOn, "green"),
             lamp("Lights lamp", top(0.27f, 7.84f), desk, kLights, "white"),
             lamp("Automatic brake lamp", top(0.36f, 7.84f), desk, kAutoBrakes, "amber"),
             {"Throttle lever", "cab_lever", top(0.22f, 7.5f), {0, 0, 0}, 1, kThrottle, kRotate, 0, 1, -30, 40, {1, 0, 0}, {"steel", "cab_knob"}},
             {"Reverser", "cab_reverser", top(0.0f, 7.55f), {0, 0, 0}, 1, kReverser, kRotate, -1, 1, -35, 35, {1, 0, 0}, {"steel", "cab_knob"}},
             {"Brake handle", "cab_handle", top(1.0f, 7.52f), {0, 0, 0}, 1, kBrake, kRotate, 0, 1, 0, -80, {0, 1, 0}, {"steel", "cab_knob_red"}}};
  return l;
}

// The steam locomotive's driver sits on the right, looking past the boiler through the spectacle
// glass; the gauges stand on the backhead, the regulator across its top.
constexpr float kBackhead = -3.74f;  // the backhead's face
Layout steamLayout() {
  Layout l;
  l.eye = {1.1f, 3.32f, -4.6f};
  l.eyeYaw = -10;  // half towards the backhead, half through the spectacle
  l.minYaw = -130, l.maxYaw = 120, l.restPitch = 12;
  const Vec3 face(0, 0, 0);
  const Dial speed{{0.66f, 3.0f, kBackhead - 0.02f}, face, 0.085f, 6, 120};
  const Dial brake{{0.84f, 3.3f, kBackhead - 0.02f}, face, 0.055f, 6, 6};
  l.dials = {speed, brake};
  l.parts = {needle("Speedometer needle", speed, kSpeedKph, 120),
             needle("Brake gauge needle", brake, kBrake, 1.0f / 0.6f, 0.6f),
             lamp("Engine lamp", {0.9f, 3.11f, kBackhead - 0.03f}, face, kEngineOn, "green"),
             lamp("Lights lamp", {0.9f, 3.03f, kBackhead - 0.03f}, face, kLights, "white"),
             lamp("Automatic brake lamp", {0.9f, 2.95f, kBackhead - 0.03f}, face, kAutoBrakes, "amber"),
             // The regulator handle swings up across the backhead as it opens.
             {"Regulator", "cab_regulator", {0.2f, 3.1f, kBackhead - 0.08f}, {0, 0, 0}, 1, kThrottle, kRotate, 0, 1, -20, 40, {0, 0, 1}, {"brass", "cab_knob"}},
             // The reverser: a long lever from the floor beside the driver, forward for ahead.
             {"Reverser", "cab_reverser_bar", {1.0f, 1.7f, -3.95f}, {0, 0, 0}, 1, kReverser, kRotate, -1, 1, -22, 22, {1, 0, 0}, {"steel", "cab_knob"}},
             {"Brake handle", "cab_handle", {0.4f, 2.8f, kBackhead - 0.1f}, {0, 0, 0}, 1, kBrake, kRotate, 0, 1, 0, -80, {0, 1, 0}, {"brass", "cab_knob_red"}}};
  return l;
}

Layout layoutOf(const std::string& body) {
  if (body == "electric") return electricLayout();
  if (body == "steam") return steamLayout();
  return dieselLayout();
}

// ---- geometry helpers ----------------------------------------------------------------------------

// Appends `src`, built in its own frame, into `dst` at a pose; sub-meshes keep their numbers.
void place(MeshKit& dst, MeshKit& src, Vec3 at, const Quat& q) {
  auto& d = dst.mesh();
  const auto& s = src.mesh();
  const auto base = static_cast<std::uint32_t>(d.vertices.size());
  for (size_t i = 0; i < s.vertices.size(); ++i) {
    d.vertices.push_back(at + q * s.vertices[i]);
    d.normals.push_back(q * s.normals[i]);
    d.uv.push_back(s.uv[i]);
  }
  for (int k = 0; k < s.subMeshCount() && k < d.subMeshCount(); ++k)
    for (auto idx : s.subMeshes[k]) d.subMeshes[k].push_back(base + idx);
}

// A number in seven-segment figures of height `h` centred on `at`, in the x/y plane, facing −z.
void figures(MeshKit& k, int sub, int n, Vec2 at, float h, float z) {
  // Segments a (top) b c (right, top down) d (bottom) e f (left, bottom up) g (middle) of 0 … 9.
  static const char* const kLit[] = {"abcdef", "bc", "abdeg", "abcdg", "bcfg", "acdfg", "acdefg", "abc", "abcdefg", "abcdfg"};
  const std::string text = std::to_string(n);
  const float w = 0.5f * h, t = 0.13f * h, pitch = 0.75f * h;
  float x = at.x - 0.5f * pitch * float(text.size() - 1);
  for (char ch : text) {
    for (const char* seg = kLit[ch - '0']; *seg; ++seg) {
      Vec2 lo, hi;
      switch (*seg) {
        case 'a': lo = {-w / 2, h / 2 - t}, hi = {w / 2, h / 2}; break;
        case 'd': lo = {-w / 2, -h / 2}, hi = {w / 2, -h / 2 + t}; break;
        case 'g': lo = {-w / 2, -t / 2}, hi = {w / 2, t / 2}; break;
        case 'b': lo = {w / 2 - t, 0}, hi = {w / 2, h / 2}; break;
        case 'c': lo = {w / 2 - t, -h / 2}, hi = {w / 2, 0}; break;
        case 'e': lo = {-w / 2, -h / 2}, hi = {-w / 2 + t, 0}; break;
        default: lo = {-w / 2, 0}, hi = {-w / 2 + t, h / 2}; break;  // f
      }
      k.box(sub, {x + lo.x, at.y + lo.y, z - 0.0006f}, {x + hi.x, at.y + hi.y, z + 0.0006f});
    }
    x += pitch;
  }
}

// A dial: bezel, face, marks and their numbers, the face towards the viewer (−z of its frame).
void dial(MeshKit& k, const Dial& d, int lod) {
  MeshKit local("dial", kCabPartCount);
  const int seg = lod == 0 ? 24 : 12;
  local.cylinder(kCabMetal, {0, 0, 0.012f}, 2, d.radius + 0.012f, 0.01f, seg);
  local.cylinder(kCabFace, {0, 0, 0.0f}, 2, d.radius, 0.002f, seg);
  if (lod == 0)
    for (int i = 0; i <= d.marks * 2; ++i) {
      const float a = d.sweep - (2 * d.sweep) * i / (d.marks * 2);
      const bool major = i % 2 == 0;
      const Quat q = platform::math::angleAxis(a, {0, 0, 1});
      const float r0 = d.radius * (major ? 0.72f : 0.8f), r1 = d.radius * 0.92f;
      local.box(kCabMarks, q * Vec3(0, 0.5f * (r0 + r1), -0.0025f), Vec3(d.radius * (major ? 0.03f : 0.018f), 0.5f * (r1 - r0), 0.0006f), q);
      if (major) {
        const Vec3 at = q * Vec3(0, 0.5f * d.radius, 0);
        figures(local, kCabMarks, d.top * (i / 2) / d.marks, {at.x, at.y}, 0.13f * d.radius, -0.0025f);
      }
    }
  place(k, local, d.centre, euler(d.tilt));
}

// A lamp's housing round where its lens sits.
void lampHousing(MeshKit& k, const Part& p) {
  MeshKit local("lamp", kCabPartCount);
  local.cylinder(kCabMetal, {0, 0, 0.006f}, 2, 0.026f, 0.006f, 12);
  place(k, local, p.position, euler(p.tilt));
}

// The inside walls of a box-shaped cab, facing in, with openings where the body has windows.
struct Room {
  float x, z0, z1, floor, ceiling;  // half-width inside, back and front, floor and ceiling
};
void room(MeshKit& k, const Room& r, const std::vector<Opening>& side, const std::vector<Opening>& front,
          const std::vector<Opening>& back, int lod, bool frontWall = true) {
  const float pane = lod < 2 ? 0.02f : 0.0f;
  for (float s : {1.0f, -1.0f}) k.wallX(kCabWall, lod < 2 ? kCabPane : -1, s * r.x, -s, r.z0, r.z1, r.floor, r.ceiling, side, 0.0f, -pane);
  if (frontWall) k.wallZ(kCabWall, lod < 2 ? kCabPane : -1, r.z1, -1, -r.x, r.x, r.floor, r.ceiling, front, 0.0f, -pane);
  k.wallZ(kCabWall, -1, r.z0, 1, -r.x, r.x, r.floor, r.ceiling, back, 0.0f, 0.0f);
  k.box(kCabDesk, {-r.x, r.floor - 0.05f, r.z0}, {r.x, r.floor, r.z1});      // floor
  k.box(kCabWall, {-r.x, r.ceiling, r.z0}, {r.x, r.ceiling + 0.04f, r.z1});  // roof lining
}

// A seat: cushion, back and pedestal, the driver facing +z.
void seat(MeshKit& k, Vec3 at, float floor, int lod) {
  k.box(kCabSeat, at + Vec3(-0.24f, -0.06f, -0.22f), at + Vec3(0.24f, 0.06f, 0.22f));
  k.box(kCabSeat, at + Vec3(-0.23f, 0.06f, -0.3f), at + Vec3(0.23f, 0.62f, -0.2f));
  if (lod < 2) k.cylinder(kCabMetal, {at.x, 0.5f * (floor + at.y - 0.06f), at.z}, 1, 0.05f, 0.5f * (at.y - 0.06f - floor), 10);
}

// A driving desk across the cab's front: its face towards the driver, its top sloping up to the
// front wall under the windscreen.
void desk(MeshKit& k, float x, float floor, float zFace, float yFace, float zTop, float yTop, float zWall) {
  k.prismX(kCabDesk, {{zFace, floor}, {zWall, floor}, {zWall, yTop}, {zTop, yTop}, {zFace, yFace}}, -x, x);
}

// ---- the three cabs ------------------------------------------------------------------------------

// The diesel's cab sits raised above its deck, behind the short hood, windows all round.
void dieselCab(MeshKit& k, int lod) {
  const Room r{1.37f, 3.88f, 6.52f, 2.3f, 4.12f};
  const std::vector<Opening> side = {{4.0f, 4.85f, 2.75f, 3.9f, true}, {5.05f, 6.35f, 2.75f, 3.9f, true}};
  const std::vector<Opening> front = {{-1.25f, -0.1f, 3.38f, 4.05f, true}, {0.1f, 1.25f, 3.38f, 4.05f, true}};
  room(k, r, side, front, {}, lod);
  desk(k, 1.33f, r.floor, 5.82f, 3.02f, 6.42f, 3.34f, r.z1);
  seat(k, {0.6f, 2.82f, 5.15f}, r.floor, lod);
  if (lod == 2) return;
  k.box(kCabDesk, {-0.45f, r.floor, 3.9f}, {0.45f, 4.0f, 3.95f});  // door to the engine room
  seat(k, {-0.6f, 2.82f, 5.15f}, r.floor, lod);                     // the second man's seat
  k.box(kCabMetal, {-1.3f, 3.95f, 6.3f}, {1.3f, 4.1f, 6.5f});       // sun visor rail
  if (lod == 0) {
    k.box(kCabDesk, {1.1f, 2.3f, 4.1f}, {1.36f, 2.9f, 4.8f});       // locker
    k.beam(kCabMetal, {0.2f, 4.1f, 4.3f}, {0.2f, 4.1f, 6.2f}, 0.03f);  // handrail on the roof
  }
}

// The electric's cab fills the raked end: the windscreen slopes over a wide desk.
void electricCab(MeshKit& k, int lod) {
  const Room r{1.37f, 5.45f, 8.12f, 1.85f, 3.5f};
  const std::vector<Opening> side = {{6.4f, 7.2f, 2.7f, 3.35f, true}};
  room(k, r, side, {}, {}, lod, false);
  // Front: upright below the screen, then the screen's slope up to the roof.
  const Vec3 bottom(0, 2.45f, 8.12f), top(0, r.ceiling, 7.62f);
  k.wallZ(kCabWall, -1, r.z1, -1, -r.x, r.x, r.floor, bottom.y, {}, 0.0f, 0.0f);
  MeshKit screen("screen", kCabPartCount);
  const float len = glm::length(top - bottom);
  const float lo = glm::length(Vec3(0, 2.612f, 8.1f) - bottom) - 0.02f, hi = len - 0.04f;
  screen.wallZ(kCabWall, lod < 2 ? kCabPane : -1, 0.0f, -1, -r.x, r.x, 0.0f, len, {{-1.2f, 1.2f, lo, hi, true}}, 0.0f, -0.02f);
  const float lean = std::atan2(bottom.z - top.z, top.y - bottom.y) * 180.0f / kPi;
  place(k, screen, bottom, platform::math::angleAxis(-lean, {1, 0, 0}));
  for (float s : {1.0f, -1.0f})  // the slope's cheeks between the side walls and the screen
    k.prismX(kCabWall, {{top.z, bottom.y}, {bottom.z, bottom.y}, {top.z, top.y}}, s > 0 ? r.x - 0.02f : -r.x, s > 0 ? r.x : -r.x + 0.02f);
  desk(k, 1.33f, r.floor, 7.32f, 2.3f, 7.98f, 2.6f, r.z1);
  seat(k, {0.58f, 2.32f, 6.6f}, r.floor, lod);
  if (lod == 2) return;
  k.box(kCabDesk, {-0.4f, r.floor, 5.46f}, {0.4f, 3.3f, 5.5f});   // door to the machine room
  for (float s : {1.0f, -1.0f}) k.box(kCabDesk, {s * 1.36f - 0.01f, r.floor, 5.5f}, {s * 1.36f + 0.01f, 3.35f, 6.25f});  // side doors
  seat(k, {-0.58f, 2.32f, 6.6f}, r.floor, lod);
  if (lod == 0) k.box(kCabMetal, {-1.25f, 2.6f, 7.9f}, {1.25f, 2.64f, 8.0f});  // screen's lower frame rail
}

// The steam cab: an open-backed box round the firebox's end, the backhead with its door, gauges
// and fittings, a seat on each side.
void steamCab(MeshKit& k, int lod) {
  const Room r{1.34f, -6.52f, -3.68f, 1.65f, 3.98f};
  const std::vector<Opening> side = {{-5.3f, -4.1f, 2.75f, 3.55f, true}, {-6.45f, -5.6f, 1.75f, 3.6f, false}};
  const std::vector<Opening> front = {{-1.3f, -0.98f, 2.95f, 3.75f, true}, {0.98f, 1.3f, 2.95f, 3.75f, true}};
  room(k, r, side, front, {{-1.0f, 1.0f, 2.2f, 3.7f, false}}, lod);  // the back looks over the tender
  // The backhead: the firebox's end standing into the cab, rounded on top like the boiler.
  std::vector<Vec2> head;
  for (int i = 0; i <= 8; ++i) {
    const float t = kPi * i / 8;
    head.emplace_back(0.95f * std::cos(t), 3.05f + 0.45f * std::sin(t));
  }
  head.emplace_back(-0.95f, r.floor);
  head.emplace_back(0.95f, r.floor);
  k.prismZ(kCabDesk, head, kBackhead, r.z1);
  // The firebox door with the fire's glow round it.
  k.box(kCabGlow, {-0.27f, 2.02f, kBackhead - 0.01f}, {0.27f, 2.42f, kBackhead});
  k.box(kCabMetal, {-0.25f, 2.04f, kBackhead - 0.05f}, {0.25f, 2.4f, kBackhead - 0.01f});
  k.box(kCabDesk, {-0.95f, r.floor, -4.6f}, {0.95f, 1.75f, kBackhead});  // the footplate step
  seat(k, {1.05f, 2.45f, -4.7f}, r.floor, lod);
  if (lod == 2) return;
  seat(k, {-1.05f, 2.45f, -4.7f}, r.floor, lod);  // the fireman's
  k.beam(kCabMetal, {0.0f, 2.42f, kBackhead - 0.07f}, {0.0f, 2.55f, kBackhead - 0.07f}, 0.03f);  // door handle
  // Pipes along the backhead's top to the fittings, the water gauge glasses.
  k.cylinder(kCabMetal, {0, 3.45f, kBackhead - 0.05f}, 0, 0.035f, 0.7f, lod == 0 ? 10 : 6);
  for (float x : {-0.45f, -0.2f}) {
    k.box(kCabMetal, {x - 0.03f, 2.7f, kBackhead - 0.06f}, {x + 0.03f, 3.2f, kBackhead - 0.02f});
    k.box(kCabPane, {x - 0.015f, 2.75f, kBackhead - 0.07f}, {x + 0.015f, 3.15f, kBackhead - 0.06f});
  }
  if (lod == 0)
    for (float x : {-0.7f, -0.05f, 0.25f}) k.cylinder(kCabMetal, {x, 2.9f, kBackhead - 0.06f}, 2, 0.04f, 0.04f, 10);  // valves
}

// ---- the moving parts, each about its pivot ------------------------------------------------------

std::shared_ptr<platform::render::Mesh> part(const char* name, const std::function<void(MeshKit&)>& build, int& tris) {
  MeshKit k(name, 2);  // 0 the part, 1 its knob
  build(k);
  tris = k.triangles();
  return std::make_shared<platform::render::Mesh>(k.mesh());
}

}  // namespace

std::vector<NamedMesh> cabMeshes() {
  std::vector<NamedMesh> out;
  auto add = [&](const std::string& file, std::shared_ptr<platform::render::Mesh> m, int tris) {
    m->name = file;
    m->recalculateBounds();
    out.push_back({file, std::move(m), tris});
  };
  const std::vector<std::pair<std::string, std::function<void(MeshKit&, int)>>> cabs = {
      {"diesel", dieselCab}, {"electric", electricCab}, {"steam", steamCab}};
  for (auto& [body, build] : cabs)
    for (int lod = 0; lod < 3; ++lod) {
      MeshKit k("cab", kCabPartCount);
      build(k, lod);
      const Layout l = layoutOf(body);
      if (lod < 2) {
        for (const Dial& d : l.dials) dial(k, d, lod);
        for (const Part& p : l.parts)
          if (p.motion == kLamp) lampHousing(k, p);
      }
      add(body + "_cab_lod" + std::to_string(lod) + ".mesh", std::make_shared<platform::render::Mesh>(k.mesh()), k.triangles());
    }
  int t = 0;
  // Needle: up its frame's +y from the pivot, for a dial of radius 1 (the part's scale).
  auto n = part("cab_needle", [](MeshKit& k) {
    k.prismZ(0, {{-0.04f, -0.18f}, {0.04f, -0.18f}, {0.012f, 0.86f}, {-0.012f, 0.86f}}, -0.02f, 0.0f);
    k.cylinder(1, {0, 0, -0.01f}, 2, 0.09f, 0.02f, 10);
  }, t);
  add("cab_needle.mesh", n, t);
  // A throttle lever standing up from its quadrant, knob on top.
  auto lever = part("cab_lever", [](MeshKit& k) {
    k.box(0, {-0.012f, 0.0f, -0.012f}, {0.012f, 0.2f, 0.012f});
    k.cylinder(0, {0, 0, 0}, 0, 0.025f, 0.03f, 10);
    k.revolve(1, {{0.2f, 0.0f}, {0.205f, 0.025f}, {0.235f, 0.03f}, {0.26f, 0.02f}, {0.27f, 0.0f}}, {0, 0, 0}, 1, 12);
  }, t);
  add("cab_lever.mesh", lever, t);
  // A short reverser key with a flat grip.
  auto rev = part("cab_reverser", [](MeshKit& k) {
    k.box(0, {-0.01f, 0.0f, -0.01f}, {0.01f, 0.1f, 0.01f});
    k.cylinder(0, {0, 0, 0}, 0, 0.022f, 0.025f, 10);
    k.box(1, {-0.05f, 0.1f, -0.015f}, {0.05f, 0.14f, 0.015f});
  }, t);
  add("cab_reverser.mesh", rev, t);
  // The brake valve's handle, turning on its post, grip towards the driver (−z).
  auto handle = part("cab_handle", [](MeshKit& k) {
    k.cylinder(0, {0, -0.03f, 0}, 1, 0.035f, 0.03f, 12);
    k.box(0, {-0.012f, 0.0f, -0.2f}, {0.012f, 0.018f, 0.0f});
    k.cylinder(1, {0, 0.04f, -0.2f}, 1, 0.018f, 0.04f, 10);
  }, t);
  add("cab_handle.mesh", handle, t);
  // The regulator: a bar from its pivot across the backhead (+x), handle at the end.
  auto reg = part("cab_regulator", [](MeshKit& k) {
    k.cylinder(0, {0, 0, 0}, 2, 0.04f, 0.03f, 12);
    k.box(0, {0.0f, -0.015f, -0.015f}, {0.3f, 0.015f, 0.015f});
    k.cylinder(1, {0.3f, 0, -0.05f}, 2, 0.02f, 0.06f, 10);
  }, t);
  add("cab_regulator.mesh", reg, t);
  // The reverser lever: a long bar from its floor pivot, the latch grip on top.
  auto bar = part("cab_reverser_bar", [](MeshKit& k) {
    k.box(0, {-0.015f, 0.0f, -0.025f}, {0.015f, 1.05f, 0.025f});
    k.box(0, {-0.06f, -0.05f, -0.15f}, {0.06f, 0.05f, 0.15f});
    k.box(1, {-0.02f, 1.05f, -0.03f}, {0.02f, 1.2f, 0.03f});
  }, t);
  add("cab_reverser_bar.mesh", bar, t);
  // A lamp's lens, facing the viewer.
  MeshKit lens("cab_lamp", 1);
  lens.cylinder(0, {0, 0, -0.002f}, 2, 0.018f, 0.004f, 12);
  add("cab_lamp.mesh", std::make_shared<platform::render::Mesh>(lens.mesh()), lens.triangles());
  return out;
}

namespace {

Json vec(Vec3 v) {
  auto r = [](float x) { return std::round(double(x) * 1e4) / 1e4; };
  return Json::array({r(v.x), r(v.y), r(v.z)});
}
Json mats(const std::vector<std::string>& names) {
  Json m = Json::array();
  for (auto& n : names) m.push_back("materials/stock/" + n + ".json");
  return m;
}
Json filter(const std::string& mesh) { return {{"type", "MeshFilter"}, {"fields", {{"mesh", "meshes/stock/" + mesh + ".mesh"}}}}; }
Json meshRenderer(int id, const std::vector<std::string>& materials, bool enabled = true) {
  Json r = {{"type", "MeshRenderer"}, {"id", id}};
  if (!enabled) r["enabled"] = false;
  // The roof's shadow would leave the whole cab in the dark: it is lit as by the windows.
  r["fields"] = {{"materials", mats(materials)}, {"shadowCastingMode", 0}, {"receiveShadows", false}};
  return r;
}

}  // namespace

void removeCab(Json& root) {
  if (!root.contains("children")) return;
  std::set<int> ids;
  std::function<void(const Json&)> collect = [&](const Json& o) {
    if (o.contains("components"))
      for (auto& c : o["components"])
        if (c.contains("id")) ids.insert(c["id"].get<int>());
    if (o.contains("children"))
      for (auto& ch : o["children"]) collect(ch);
  };
  Json kept = Json::array();
  for (auto& c : root["children"]) {
    if (c.value("name", "") == "Cab") collect(c);
    else kept.push_back(c);
  }
  root["children"] = std::move(kept);
  if (root.contains("components"))
    for (auto& c : root["components"])
      if (c.value("type", "") == "LODGroup")
        for (auto& level : c["fields"]["lods"]) {
          Json refs = Json::array();
          for (auto& r : level["renderers"])
            if (!ids.count(r["ref"].get<int>())) refs.push_back(r);
          level["renderers"] = std::move(refs);
        }
}

void dressCab(Json& root, const std::string& body, double railY) {
  removeCab(root);  // a cab dressed before, or the one of the template it is built on
  const Layout l = layoutOf(body);
  int id = 900;  // clear of the ids of the body's dressing
  std::vector<std::vector<int>> lods(3);
  Json cab = {{"name", "Cab"}, {"layer", kCabLayer}, {"position", Json::array({0, railY, 0})}, {"children", Json::array()}};
  const std::vector<std::string> shell = {"cab_wall", "cab_desk", "cab_seat", "steel", "cab_face", "cab_marks", "cab_glass", "cab_glow"};
  for (int lod = 0; lod < 3; ++lod) {
    const int rid = ++id;
    cab["children"].push_back({{"name", "Cab LOD" + std::to_string(lod)},
                               {"layer", kCabLayer},
                               {"components", Json::array({filter(body + "_cab_lod" + std::to_string(lod)), meshRenderer(rid, shell)})}});
    lods[lod].push_back(rid);
  }
  cab["children"].push_back({{"name", "Driver's eye"},
                             {"position", vec(l.eye)},
                             {"rotation", vec({0, l.eyeYaw, 0})},
                             {"components", Json::array({Json{{"type", "CabSeat"},
                                                              {"fields", {{"minYaw", l.minYaw}, {"maxYaw", l.maxYaw}, {"restPitch", l.restPitch}}}}})}});
  for (const Part& p : l.parts) {
    Json o = {{"name", p.name}, {"layer", kCabLayer}, {"position", vec(p.position)}};
    if (p.tilt != Vec3(0.0f)) o["rotation"] = vec(p.tilt);
    if (p.scale != 1.0f) o["scale"] = vec(Vec3(p.scale));
    Json comps = Json::array({filter(p.mesh)});
    Json f = {{"value", p.value}, {"motion", p.motion}};
    if (p.motion == kLamp) {
      const int lit = ++id, dark = ++id;
      comps.push_back(meshRenderer(lit, {p.materials[0]}));
      comps.push_back(meshRenderer(dark, {p.materials[1]}, false));
      f["litRenderer"] = {{"ref", lit}};
      f["darkRenderer"] = {{"ref", dark}};
      for (int lv : {0, 1}) lods[lv].insert(lods[lv].end(), {lit, dark});
    } else {
      const int rid = ++id;
      comps.push_back(meshRenderer(rid, p.materials));
      f["valueFrom"] = p.valueFrom;
      f["valueTo"] = p.valueTo;
      f["from"] = p.from;
      f["to"] = p.to;
      f["axis"] = vec(p.axis);
      if (p.smoothTime > 0) f["smoothTime"] = p.smoothTime;
      for (int lv : {0, 1}) lods[lv].push_back(rid);
    }
    comps.push_back({{"type", "CabInstrument"}, {"fields", f}});
    o["components"] = std::move(comps);
    cab["children"].push_back(std::move(o));
  }
  // The cab's levels go with the body's: from the driver's seat the nearest is always chosen.
  Json* group = nullptr;
  for (auto& c : root["components"])
    if (c.value("type", "") == "LODGroup") group = &c;
  if (!group) throw std::runtime_error("the locomotive has no LODGroup for its cab");
  for (int i = 0; i < 3; ++i)
    for (int r : lods[i]) (*group)["fields"]["lods"][i]["renderers"].push_back({{"ref", r}});
  root["children"].push_back(std::move(cab));
}

}  // namespace stock
