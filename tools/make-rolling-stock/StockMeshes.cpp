#include "StockMeshes.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "Cabs.h"
#include "MeshKit.h"

namespace stock {

namespace {

using D = Dimensions;
constexpr float kPi = 3.14159265358979f;

// A roof arc from (-w, y0) over (0, y0 + rise) to (w, y0), with `n` segments, plus the eaves.
// The x range of a part on side s (±1) of a surface at x, reaching `in` inwards and `out` outwards.
std::pair<float, float> span(float x, float s, float in, float out) {
  const float a = x - s * in, b = x + s * out;
  return {std::min(a, b), std::max(a, b)};
}
void sideBox(MeshKit& k, int sub, float x, float s, float in, float out, float y0, float y1, float z0, float z1) {
  const auto [lo, hi] = span(x, s, in, out);
  k.box(sub, {lo, y0, z0}, {hi, y1, z1});
}

std::vector<Vec2> roofOutline(float w, float y0, float rise, int n, float eave = 0.0f) {
  std::vector<Vec2> o = {{-w, y0 - eave}, {w, y0 - eave}};
  for (int i = 0; i <= n; ++i) {
    const float t = kPi * i / n;  // right eave to left eave
    o.emplace_back(w * std::cos(t), y0 + rise * std::sin(t));
  }
  return o;
}

// ---- running gear -------------------------------------------------------------------------------

// A wheelset about its axle (along x): two flanged wheels, the axle, and ribs that show it turning.
// Driving wheels (`spokes` > 0) are larger, spoked, with a crank boss and a counterweight.
std::shared_ptr<platform::render::Mesh> wheelset(int lod, int& tris, float r = D::kWheelRadius, int spokes = 0) {
  MeshKit k(spokes ? "driver" : "wheelset", 1);
  const int seg = lod == 0 ? (spokes ? 32 : 24) : (spokes ? 16 : 12);
  const float in = D::kBackToBack / 2, fl = in + D::kFlange;
  for (float side : {1.0f, -1.0f}) {
    std::vector<Vec2> p = {{in, 0.1f},        {in, r + 0.03f},    {in + 0.012f, r + 0.035f}, {fl, r + 0.01f},
                           {fl + 0.012f, r},   {in + 0.135f, r - 0.006f}, {in + 0.135f, r - 0.07f},
                           {in + 0.07f, r - 0.09f}, {in + 0.07f, 0.15f}, {in + 0.11f, 0.13f}, {in + 0.11f, 0.1f}};
    if (spokes) {  // an open rim: the spokes carry it
      p = {{in + 0.02f, r - 0.09f}, {in, r + 0.03f}, {in + 0.012f, r + 0.035f}, {fl, r + 0.01f}, {fl + 0.012f, r},
           {in + 0.135f, r - 0.006f}, {in + 0.135f, r - 0.09f}};
      k.cylinder(0, {side * (in + 0.08f), 0, 0}, 0, 0.2f, 0.06f, lod == 0 ? 16 : 8);  // hub
    }
    if (side < 0)
      for (auto& q : p) q.x = -q.x;
    if (side < 0) std::reverse(p.begin(), p.end());
    k.revolve(0, p, Vec3(0.0f), 0, seg);
    for (int i = 0; i < spokes; ++i) {
      const float a = 360.0f * i / spokes;
      const Quat q = platform::math::angleAxis(a, {1, 0, 0});
      k.box(0, q * Vec3(side * (in + 0.08f), 0.5f * (r - 0.06f), 0), Vec3(0.025f, 0.5f * (r - 0.28f), 0.035f), q);
    }
    if (spokes) {  // the right-hand crank leads the left by a quarter turn, as the rods expect
      const Vec3 crank = side > 0 ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
      const Quat toCrank = side > 0 ? platform::math::angleAxis(90.0f, {1, 0, 0}) : platform::math::kIdentity;
      k.box(0, Vec3(side * (in + 0.08f), 0, 0) - 0.62f * r * crank, Vec3(0.04f, 0.12f, 0.3f), toCrank);  // counterweight
      k.cylinder(0, Vec3(side * D::kCrankPinX, 0, 0) + D::kCrankRadius * crank, 0, 0.07f, D::kCrankPinHalf, 8);  // crank pin
    }
    if (lod == 0 && !spokes)
      for (int i = 0; i < 3; ++i) {  // ribs on the outer face of the wheel centre
        const float a = 2 * kPi * i / 3;
        const Quat q = platform::math::angleAxis(a * 180 / kPi, {1, 0, 0});
        k.box(0, q * Vec3(side * (in + 0.075f), 0.25f, 0), Vec3(0.012f, 0.14f, 0.03f), q);
      }
  }
  k.cylinder(0, Vec3(0.0f), 0, 0.085f, in + 0.23f, lod == 0 ? 12 : 8);
  tris = k.triangles();
  return std::make_shared<platform::render::Mesh>(k.mesh());
}

// The steam locomotive's rods, each about its pivot with the rod along +z: the coupling rod from
// the rear driving wheel's crank pin to the leading one's, bosses round all three pins; the
// connecting rod from the main crank pin to the crosshead; the crosshead with its piston rod,
// which runs forward into the cylinder.
std::shared_ptr<platform::render::Mesh> couplingRod(int& tris) {
  MeshKit k("coupling_rod", 1);
  const float pitch = 1.8f;  // between the driving wheels
  k.box(0, {-0.025f, -0.055f, 0}, {0.025f, 0.055f, 2 * pitch});
  for (int i = 0; i < 3; ++i) k.cylinder(0, {0, 0, i * pitch}, 0, 0.1f, 0.03f, 12);
  tris = k.triangles();
  return std::make_shared<platform::render::Mesh>(k.mesh());
}
std::shared_ptr<platform::render::Mesh> connectingRod(int& tris) {
  MeshKit k("connecting_rod", 1);
  const float L = D::kConnectingRod;
  k.prismX(0, {{0, -0.075f}, {L, -0.045f}, {L, 0.045f}, {0, 0.075f}}, -0.02f, 0.02f);  // tapering to the small end
  k.cylinder(0, {0, 0, 0}, 0, 0.13f, 0.03f, 14);  // big end round the crank pin
  k.cylinder(0, {0, 0, L}, 0, 0.075f, 0.03f, 10);
  tris = k.triangles();
  return std::make_shared<platform::render::Mesh>(k.mesh());
}
std::shared_ptr<platform::render::Mesh> crosshead(int& tris) {
  MeshKit k("crosshead", 1);
  k.box(0, {-0.06f, -0.13f, -0.16f}, {0.06f, 0.13f, 0.16f});
  k.cylinder(0, {0, 0, 0.8f}, 2, 0.045f, 0.64f, 10);  // piston rod
  tris = k.triangles();
  return std::make_shared<platform::render::Mesh>(k.mesh());
}

// A two-axle bogie frame about its pivot (rail-top height), wheels at z = ±1.
std::shared_ptr<platform::render::Mesh> bogieFrame(bool powered, int lod, int& tris) {
  MeshKit k(powered ? "bogie_powered" : "bogie", 1);
  for (float s : {1.0f, -1.0f}) {
    const float x = s * 1.06f;
    k.box(0, {x - 0.06f, 0.58f, -1.55f}, {x + 0.06f, 0.78f, 1.55f});  // side frame top chord
    k.prismX(0, {{-0.55f, 0.58f}, {0.55f, 0.58f}, {0.35f, 0.36f}, {-0.35f, 0.36f}}, x - 0.05f, x + 0.05f);  // belly
    for (float z : {-1.0f, 1.0f}) {
      k.box(0, {x - 0.1f, 0.36f, z - 0.17f}, {x + 0.1f, 0.6f, z + 0.17f});  // axle box
      if (lod == 0) {
        k.cylinder(0, {x, 0.69f, z - 0.1f}, 1, 0.075f, 0.09f, 8);  // coil springs
        k.cylinder(0, {x, 0.69f, z + 0.1f}, 1, 0.075f, 0.09f, 8);
        k.cylinder(0, {s * 1.17f, 0.48f, z}, 0, 0.09f, 0.03f, 10);  // axle box cover
      }
      for (float e : {-1.0f, 1.0f})  // brake shoes against the treads
        k.box(0, {s * 0.79f - 0.05f, 0.32f, z + e * 0.5f - 0.05f}, {s * 0.79f + 0.05f, 0.62f, z + e * 0.5f + 0.05f});
    }
    if (lod == 0) k.cylinder(0, {s * 1.15f, 0.62f, 0.35f}, 2, 0.05f, 0.22f, 8);  // damper
  }
  k.box(0, {-1.0f, 0.6f, -0.28f}, {1.0f, 0.82f, 0.28f});   // bolster
  k.box(0, {-1.0f, 0.62f, -1.45f}, {1.0f, 0.72f, -1.35f}); // end transoms
  k.box(0, {-1.0f, 0.62f, 1.35f}, {1.0f, 0.72f, 1.45f});
  k.cylinder(0, {0, 0.86f, 0}, 1, 0.3f, 0.04f, lod == 0 ? 16 : 8);  // centre pivot
  if (powered)
    for (float z : {-0.58f, 0.58f}) k.cylinder(0, {0.05f, 0.5f, z}, 0, 0.25f, 0.5f, lod == 0 ? 14 : 8);  // traction motors
  tris = k.triangles();
  return std::make_shared<platform::render::Mesh>(k.mesh());
}

// Buffers, draw hook and screw coupling of one vehicle end about the coupling point (the buffer
// faces' plane at buffer height); the vehicle lies towards -z. A hanging link when not `linked`.
std::shared_ptr<platform::render::Mesh> couplingGear(bool linked, int& tris) {
  MeshKit k(linked ? "gear_linked" : "gear", 1);
  const float L = D::kBufferLength;
  for (float s : {1.0f, -1.0f}) {
    const float x = s * D::kBufferSpacing / 2;
    k.box(0, {x - 0.21f, -0.21f, -L}, {x + 0.21f, 0.21f, -L + 0.03f});  // mounting plate
    k.cylinder(0, {x, 0, -L + 0.18f}, 2, 0.16f, 0.16f, 14);            // casing
    k.cylinder(0, {x, 0, -0.18f}, 2, 0.1f, 0.12f, 12);                 // plunger
    k.revolve(0, {{-0.06f, 0}, {-0.06f, 0.22f}, {-0.02f, 0.225f}, {-0.005f, 0.2f}, {-0.005f, 0}}, {x, 0, 0}, 2, 18);  // head
  }
  k.box(0, {-0.06f, -0.08f, -L}, {0.06f, 0.08f, -0.3f});         // draw hook shank
  k.box(0, {-0.05f, -0.02f, -0.34f}, {0.05f, 0.16f, -0.22f});    // hook tip
  const float reach = 0.28f;  // the link reaches over the neighbour's hook
  if (linked) {
    for (float s : {1.0f, -1.0f}) k.beam(0, {s * 0.075f, 0.03f, -0.3f}, {s * 0.075f, 0.03f, reach}, 0.025f);
    k.beam(0, {-0.09f, 0.03f, reach}, {0.09f, 0.03f, reach}, 0.03f);
    k.cylinder(0, {0, 0.03f, -0.01f}, 2, 0.035f, 0.12f, 8);  // screw
  } else {
    for (float s : {1.0f, -1.0f}) k.beam(0, {s * 0.075f, 0.0f, -0.3f}, {s * 0.075f, -0.5f, -0.2f}, 0.025f);
    k.beam(0, {-0.09f, -0.5f, -0.2f}, {0.09f, -0.5f, -0.2f}, 0.03f);
  }
  // Brake hoses hanging from the headstock.
  for (float s : {1.0f, -1.0f}) k.beam(0, {s * 0.35f, -0.1f, -L + 0.02f}, {s * 0.32f, -0.42f, -0.3f}, 0.05f);
  tris = k.triangles();
  return std::make_shared<platform::render::Mesh>(k.mesh());
}

// ---- bodies --------------------------------------------------------------------------------------

struct Body {
  MeshKit paint{"paint", 1};
  MeshKit detail{"detail", kDetailCount};
  MeshKit headLamps{"head_lamps", 1};
  MeshKit tailLamps{"tail_lamps", 1};
  MeshKit cabinLamps{"cabin_lamps", 1};
};

// Wagon underframe between headstocks at ±h: solebars, floor, headstocks, brake gear, steps.
void wagonFrame(Body& b, float h, int lod, float floorY = 1.25f) {
  MeshKit& d = b.detail;
  if (lod == 2) {
    d.box(kDark, {-1.4f, 0.85f, -h}, {1.4f, floorY, h});
    for (float z : {-4.5f, 4.5f}) d.box(kDark, {-1.15f, 0.05f, z - 1.5f}, {1.15f, 0.85f, z + 1.5f});
    return;
  }
  for (float s : {1.0f, -1.0f}) d.box(kDark, {s * 1.3f - 0.06f, floorY - 0.32f, -h + 0.2f}, {s * 1.3f + 0.06f, floorY, h - 0.2f});
  d.box(kDark, {-1.24f, floorY - 0.1f, -h + 0.2f}, {1.24f, floorY, h - 0.2f});
  for (float e : {1.0f, -1.0f}) d.box(kDark, {-1.45f, 0.82f, e > 0 ? h - 0.2f : -h}, {1.45f, 1.3f, e > 0 ? h : -h + 0.2f});
  if (lod > 0) return;
  d.cylinder(kDark, {0, 0.78f, 1.6f}, 0, 0.15f, 0.28f, 12);   // brake cylinder
  d.cylinder(kDark, {0.55f, 0.75f, -1.2f}, 2, 0.2f, 0.7f, 12);  // air reservoir
  d.beam(kDark, {-1.0f, 0.95f, -2.5f}, {1.0f, 0.95f, 2.5f}, 0.05f);  // brake rigging
  d.beam(kDark, {1.0f, 0.95f, -2.5f}, {-1.0f, 0.95f, 2.5f}, 0.05f);
  for (float e : {1.0f, -1.0f})
    for (float s : {1.0f, -1.0f}) {
      const float z = e * (h - 0.35f), x = s * 1.36f;
      d.box(kSteel, {x - 0.06f, 0.52f, z - 0.22f}, {x + 0.06f, 0.56f, z + 0.22f});  // step
      d.beam(kDark, {x, 0.54f, z - 0.2f}, {x, floorY - 0.3f, z - 0.2f}, 0.03f);
      d.beam(kDark, {x, 0.54f, z + 0.2f}, {x, floorY - 0.3f, z + 0.2f}, 0.03f);
      d.beam(kSteel, {s * 1.42f, 1.45f, z}, {s * 1.42f, 2.45f, z}, 0.035f);  // corner grab rail
    }
}

void boxWagon(Body& b, int lod) {
  const float h = 6.4f, top = 3.55f;
  wagonFrame(b, h, lod);
  b.paint.box(0, {-1.45f, 1.25f, -h + 0.05f}, {1.45f, top, h - 0.05f});
  b.detail.prismZ(kRoof, roofOutline(1.5f, top, 0.42f, lod == 0 ? 8 : lod == 1 ? 4 : 2, 0.05f), -h, h);
  if (lod == 2) return;
  for (float s : {1.0f, -1.0f}) {
    const float x = s * 1.45f;
    sideBox(b.paint, 0, x, s, 0.03f, 0.04f, 1.35f, 3.4f, -1.1f, 1.1f);  // sliding door
    sideBox(b.detail, kDark, x, s, 0.02f, 0.07f, 3.4f, 3.48f, -2.4f, 2.4f);  // door rails
    sideBox(b.detail, kDark, x, s, 0.02f, 0.07f, 1.26f, 1.34f, -2.4f, 2.4f);
    if (lod == 0) {
      for (float z = -5.6f; z <= 5.7f; z += 1.4f) {  // side stanchions
        if (std::fabs(z) < 1.3f) continue;
        sideBox(b.paint, 0, x, s, 0.03f, 0.05f, 1.25f, top, z - 0.05f, z + 0.05f);
      }
      sideBox(b.detail, kSteel, x, s, -0.03f, 0.07f, 2.1f, 2.5f, 0.7f, 0.76f);  // handle
      sideBox(b.detail, kSteel, x, s, 0.01f, 0.02f, 2.8f, 3.1f, -h + 0.3f, -h + 0.9f);  // label plate
    }
  }
  if (lod == 0)
    for (float e : {1.0f, -1.0f})
      for (float y = 1.8f; y < top; y += 0.6f) b.paint.box(0, {-1.45f, y, e * (h - 0.05f) - 0.04f}, {1.45f, y + 0.08f, e * (h - 0.05f) + 0.04f});
}

void tankWagon(Body& b, int lod) {
  const float h = 6.4f, cy = 2.75f, r = 1.3f, half = 5.55f;
  wagonFrame(b, h, lod);
  const int seg = lod == 0 ? 28 : lod == 1 ? 16 : 8;
  std::vector<Vec2> p = {{-half - 0.6f, 0}, {-half - 0.5f, 0.55f}, {-half - 0.25f, 1.05f}, {-half, r}, {half, r},
                         {half + 0.25f, 1.05f}, {half + 0.5f, 0.55f}, {half + 0.6f, 0}};
  b.paint.revolve(0, p, {0, cy, 0}, 2, seg);
  for (float z : {-3.6f, 3.6f}) b.detail.box(kDark, {-1.0f, 1.25f, z - 0.3f}, {1.0f, cy - 0.9f, z + 0.3f});  // saddles
  b.detail.cylinder(kDark, {0, cy + r + 0.12f, 0}, 1, 0.42f, 0.16f, seg / 2);  // dome
  if (lod == 2) return;
  b.detail.cylinder(kSteel, {0, cy + r + 0.3f, 0}, 1, 0.46f, 0.03f, seg / 2);
  if (lod > 0) return;
  for (float z : {-3.6f, -1.2f, 1.2f, 3.6f}) b.detail.revolve(kDark, {{z - 0.04f, r + 0.012f}, {z + 0.04f, r + 0.012f}}, {0, cy, 0}, 2, seg);
  b.detail.box(kSteel, {-0.9f, cy + r - 0.02f, -1.1f}, {0.9f, cy + r + 0.03f, -0.55f});  // walkways beside the dome
  b.detail.box(kSteel, {-0.9f, cy + r - 0.02f, 0.55f}, {0.9f, cy + r + 0.03f, 1.1f});
  for (float s : {1.0f, -1.0f}) {
    for (float z : {-1.1f, 1.1f}) b.detail.beam(kSteel, {s * 0.9f, cy + r, z}, {s * 0.9f, cy + r + 0.9f, z}, 0.035f);
    b.detail.beam(kSteel, {s * 0.9f, cy + r + 0.9f, -1.1f}, {s * 0.9f, cy + r + 0.9f, 1.1f}, 0.035f);
    // Ladder up the side to the walkway.
    for (float z : {-0.22f, 0.22f}) b.detail.beam(kSteel, {s * 1.42f, 1.3f, z}, {s * 0.95f, cy + r + 0.05f, z}, 0.035f);
    for (float t = 0.1f; t < 1.0f; t += 0.14f) {
      const Vec3 a = glm::mix(Vec3(s * 1.42f, 1.3f, -0.22f), Vec3(s * 0.95f, cy + r + 0.05f, -0.22f), t);
      b.detail.beam(kSteel, a, a + Vec3(0, 0, 0.44f), 0.025f);
    }
  }
  b.detail.cylinder(kDark, {0, cy - r - 0.1f, 0}, 1, 0.12f, 0.15f, 10);  // outlet valve
}

// Open wagon with hopper chutes between the bogies.
void hopperWagon(Body& b, int lod) {
  const float h = 6.4f, top = 3.1f, t = 0.07f;
  wagonFrame(b, h, lod);
  MeshKit& p = b.paint;
  for (float s : {1.0f, -1.0f}) p.box(0, {s > 0 ? 1.45f - t : -1.45f, 1.25f, -h + 0.05f}, {s > 0 ? 1.45f : -1.45f + t, top, h - 0.05f});
  for (float e : {1.0f, -1.0f}) p.box(0, {-1.45f + t, 1.25f, e > 0 ? h - 0.05f - t : -h + 0.05f}, {1.45f - t, top, e > 0 ? h - 0.05f : -h + 0.05f + t});
  b.detail.box(kDark, {-1.38f, 1.25f, -h + 0.12f}, {1.38f, 1.3f, h - 0.12f});  // inside floor
  for (float z : {-1.7f, 1.7f})  // chutes
    p.prismX(0, {{z - 1.45f, 1.2f}, {z + 1.45f, 1.2f}, {z + 0.45f, 0.5f}, {z - 0.45f, 0.5f}}, -1.1f, 1.1f);
  if (lod == 2) return;
  for (float z : {-1.7f, 1.7f}) b.detail.box(kDark, {-0.5f, 0.42f, z - 0.5f}, {0.5f, 0.5f, z + 0.5f});  // discharge doors
  for (float s : {1.0f, -1.0f}) p.box(0, {s * 1.42f - 0.05f, top - 0.06f, -h + 0.05f}, {s * 1.42f + 0.05f, top + 0.02f, h - 0.05f});  // top rim
  if (lod > 0) return;
  for (float s : {1.0f, -1.0f}) {
    const float x = s * 1.45f;
    for (float z = -5.4f; z <= 5.5f; z += 1.35f) sideBox(p, 0, x, s, 0.02f, 0.05f, 1.25f, top, z - 0.05f, z + 0.05f);
    sideBox(b.detail, kSteel, x, s, 0.01f, 0.02f, 2.4f, 2.75f, -h + 0.4f, -h + 1.1f);
  }
  for (float e : {1.0f, -1.0f})
    for (float x : {-0.8f, 0.0f, 0.8f}) p.box(0, {x - 0.05f, 1.25f, e * (h - 0.05f) - 0.04f}, {x + 0.05f, top, e * (h - 0.05f) + 0.04f});
}

// Passenger coach: windows, entrance doorways at both ends (the leaves are their own meshes),
// seats and ceiling lamps inside, gangways at the ends.
void coach(Body& b, int lod) {
  const float h = 6.4f, y0 = 1.1f, top = 3.6f, w = 1.45f;
  wagonFrame(b, h, lod, y0 + 0.1f);
  MeshKit& p = b.paint;
  MeshKit& d = b.detail;
  d.prismZ(kRoof, roofOutline(w + 0.02f, top, 0.45f, lod == 0 ? 8 : lod == 1 ? 4 : 2, 0.06f), -h - 0.02f, h + 0.02f);
  if (lod == 2) {
    p.box(0, {-w, y0, -h}, {w, top, h});
    for (float s : {1.0f, -1.0f}) d.box(kGlass, {s * w - 0.01f, 2.05f, -4.6f}, {s * w + 0.01f, 2.95f, 4.6f});
    return;
  }
  std::vector<Opening> side;
  for (int i = -2; i <= 2; ++i) side.push_back({1.85f * i - 0.72f, 1.85f * i + 0.72f, 2.05f, 2.95f, true});
  for (float e : {1.0f, -1.0f}) side.push_back({e > 0 ? 5.05f : -5.95f, e > 0 ? 5.95f : -5.05f, y0 + 0.05f, 3.3f, false});
  const float depth = 0.08f;
  for (float s : {1.0f, -1.0f}) {
    p.wallX(0, -1, s * w, s, -h, h, y0, top, side, depth, 0.05f);
    d.wallX(-1, kGlass, s * w, s, -h, h, y0, top, side, depth, 0.05f);
    d.wallX(kInterior, -1, s * (w - depth), -s, -h, h, y0, top, side, 0.0f, 0.0f);
    sideBox(d, kDark, s * w, s, 0.01f, 0.02f, top - 0.08f, top, -h, h);  // cant rail
  }
  for (float e : {1.0f, -1.0f}) {
    const std::vector<Opening> door = {{-0.4f, 0.4f, y0 + 0.1f, 3.2f, false}};
    p.wallZ(0, -1, e * h, e, -w, w, y0, top, door, 0.0f, 0.0f);
    d.wallZ(kInterior, -1, e * (h - depth), -e, -w, w, y0, top, door, 0.0f, 0.0f);
    d.box(kDark, {-0.55f, y0 + 0.25f, e > 0 ? h : -h - 0.44f}, {0.55f, 3.3f, e > 0 ? h + 0.44f : -h});  // gangway bellows
    d.box(kSteel, {-0.62f, y0 + 0.2f, e > 0 ? h + 0.44f : -h - 0.48f}, {0.62f, 3.35f, e > 0 ? h + 0.48f : -h - 0.44f});
  }
  d.box(kInterior, {-w + depth, y0 + 0.05f, -h + depth}, {w - depth, y0 + 0.12f, h - depth});  // floor
  d.box(kInterior, {-w + depth, top - 0.04f, -h + depth}, {w - depth, top, h - depth});        // ceiling
  if (lod > 0) return;
  for (int i = -2; i <= 2; ++i)
    for (float s : {1.0f, -1.0f})
      for (float e : {-0.5f, 0.5f}) {
        const float z = 1.85f * i + e * 1.0f, x = s * 0.8f;
        d.box(kDark, {x - 0.5f, y0 + 0.12f, z - 0.25f}, {x + 0.5f, y0 + 0.6f, z + 0.25f});  // seat
        d.box(kDark, {x - 0.5f, y0 + 0.6f, z + e * 0.3f - 0.06f}, {x + 0.5f, y0 + 1.35f, z + e * 0.3f + 0.06f});  // back
      }
  for (float z : {-3.0f, 0.0f, 3.0f}) b.cabinLamps.box(0, {-0.12f, top - 0.07f, z - 1.2f}, {0.12f, top - 0.04f, z + 1.2f});
  for (float s : {1.0f, -1.0f})
    for (float e : {1.0f, -1.0f}) {
      d.beam(kSteel, {s * (w + 0.05f), y0 + 0.2f, e * 5.0f}, {s * (w + 0.05f), 2.9f, e * 5.0f}, 0.03f);  // door grab rails
      d.beam(kSteel, {s * (w + 0.05f), y0 + 0.2f, e * 6.0f}, {s * (w + 0.05f), 2.9f, e * 6.0f}, 0.03f);
      b.tailLamps.box(0, {s * 1.1f - 0.07f, 1.55f, e * h - 0.03f}, {s * 1.1f + 0.07f, 1.69f, e * h + 0.03f});  // tail lamp
    }
  for (float z : {-4.0f, 0.0f, 4.0f}) d.box(kDark, {-0.3f, top + 0.42f, z - 0.3f}, {0.3f, top + 0.52f, z + 0.3f});  // roof vents
}

// The locomotives' deck: frame, headstocks, walkway, steps, fuel tank.
void locoFrame(Body& b, int lod, bool walkway) {
  const float h = 8.4f;
  MeshKit& d = b.detail;
  b.paint.box(0, {-1.5f, 1.22f, -h + 0.2f}, {1.5f, 1.48f, h - 0.2f});  // sole bar and deck edge
  for (float e : {1.0f, -1.0f}) b.paint.box(0, {-1.5f, 0.82f, e > 0 ? h - 0.2f : -h}, {1.5f, 1.48f, e > 0 ? h : -h + 0.2f});
  if (lod == 2) {
    for (float z : {-6.0f, 6.0f}) d.box(kDark, {-1.15f, 0.05f, z - 1.5f}, {1.15f, 0.9f, z + 1.5f});
    d.box(kDark, {-1.2f, 0.5f, -2.8f}, {1.2f, 1.22f, 2.8f});
    return;
  }
  d.prismZ(kDark, {{-1.2f, 1.22f}, {1.2f, 1.22f}, {1.2f, 0.65f}, {1.0f, 0.45f}, {-1.0f, 0.45f}, {-1.2f, 0.65f}}, -2.8f, 2.8f);  // fuel tank / batteries
  d.box(kDark, {-1.3f, 1.0f, -h + 0.2f}, {1.3f, 1.22f, h - 0.2f});
  if (lod > 0) return;
  for (float s : {1.0f, -1.0f}) d.cylinder(kDark, {s * 0.85f, 0.8f, 3.6f}, 2, 0.2f, 0.55f, 12);  // air tanks
  for (float e : {1.0f, -1.0f})
    for (float s : {1.0f, -1.0f}) {
      const float z = e * (h - 0.6f), x = s * 1.42f;
      for (float y : {0.55f, 0.9f}) d.box(kSteel, {x - 0.08f, y - 0.02f, z - 0.25f}, {x + 0.08f, y + 0.02f, z + 0.25f});
      d.beam(kDark, {x, 0.5f, z - 0.26f}, {x, 1.22f, z - 0.26f}, 0.03f);
      d.beam(kDark, {x, 0.5f, z + 0.26f}, {x, 1.22f, z + 0.26f}, 0.03f);
    }
  if (!walkway) return;
  // Handrails along the walkways on stanchions.
  for (float s : {1.0f, -1.0f}) {
    const float x = s * 1.44f;
    auto rail = [&](float z0, float z1) {
      d.beam(kSteel, {x, 2.45f, z0}, {x, 2.45f, z1}, 0.04f);
      for (float z = z0; z <= z1 + 0.01f; z += (z1 - z0) / std::max(1.0f, std::round((z1 - z0) / 2.0f)))
        d.beam(kSteel, {x, 1.48f, z}, {x, 2.47f, z}, 0.035f);
    };
    rail(-8.1f, 3.6f);
    rail(6.8f, 8.1f);
  }
  for (float e : {1.0f, -1.0f}) d.beam(kSteel, {-1.44f, 2.45f, e * 8.15f}, {1.44f, 2.45f, e * 8.15f}, 0.04f);
}

// Lamps of one end: two headlights high and two tail lamps low. The front end (+z) shows its
// headlights lit, the back end its tail lamps, as the lights of the templates do.
void lamps(Body& b, float z, float facing, float yHigh, float xHigh, int lod) {
  const int seg = lod == 0 ? 14 : 8;
  const bool front = facing > 0;
  MeshKit& d = b.detail;
  for (float s : {1.0f, -1.0f}) {
    d.cylinder(kDark, {s * xHigh, yHigh, z + facing * 0.04f}, 2, 0.16f, 0.04f, seg);
    const Vec3 head(s * xHigh, yHigh, z + facing * 0.085f), tail(s * 1.05f, 1.7f, z + facing * 0.03f);
    if (front) {
      b.headLamps.cylinder(0, head, 2, 0.12f, 0.01f, seg);
      d.cylinder(kDark, tail, 2, 0.09f, 0.03f, seg);
    } else {
      d.cylinder(kSteel, head, 2, 0.12f, 0.01f, seg);
      b.tailLamps.cylinder(0, tail, 2, 0.09f, 0.03f, seg);
    }
  }
}

void dieselLoco(Body& b, int lod) {
  locoFrame(b, lod, true);
  MeshKit& p = b.paint;
  MeshKit& d = b.detail;
  const float deck = 1.48f;
  // Long hood from the rear to the cab, short hood ahead of it.
  p.prismZ(0, {{-1.1f, deck}, {1.1f, deck}, {1.1f, 3.72f}, {0.92f, 3.9f}, {-0.92f, 3.9f}, {-1.1f, 3.72f}}, -8.1f, 3.8f);
  p.prismZ(0, {{-1.0f, deck}, {1.0f, deck}, {1.0f, 3.15f}, {0.8f, 3.32f}, {-0.8f, 3.32f}, {-1.0f, 3.15f}}, 6.6f, 8.1f);
  // Cab with windows all round.
  const float c0 = 3.8f, c1 = 6.6f, cw = 1.45f, ctop = 4.2f;  // tall enough to see over the short hood
  if (lod == 2) {
    p.box(0, {-cw, deck, c0}, {cw, ctop, c1});
    d.box(kGlass, {-1.2f, 3.38f, c1}, {1.2f, 4.05f, c1 + 0.01f});
  } else {
    const std::vector<Opening> sideWin = {{4.0f, 4.85f, 2.75f, 3.9f, true}, {5.05f, 6.35f, 2.75f, 3.9f, true}};
    for (float s : {1.0f, -1.0f}) p.wallX(0, -1, s * cw, s, c0, c1, deck, ctop, sideWin, 0.06f, 0.04f);
    for (float s : {1.0f, -1.0f}) d.wallX(-1, kGlass, s * cw, s, c0, c1, deck, ctop, sideWin, 0.06f, 0.04f);
    const std::vector<Opening> frontWin = {{-1.25f, -0.1f, 3.38f, 4.05f, true}, {0.1f, 1.25f, 3.38f, 4.05f, true}};
    p.wallZ(0, -1, c1, 1, -cw, cw, deck, ctop, frontWin, 0.06f, 0.04f);
    d.wallZ(-1, kGlass, c1, 1, -cw, cw, deck, ctop, frontWin, 0.06f, 0.04f);
    p.wallZ(0, -1, c0, -1, -cw, cw, deck, ctop, {}, 0.0f, 0.0f);
    d.box(kInterior, {-cw + 0.08f, deck, c0 + 0.08f}, {cw - 0.08f, ctop - 0.02f, c1 - 0.08f});  // dark cab inside
  }
  d.prismZ(kRoof, roofOutline(1.5f, ctop, 0.3f, lod == 0 ? 6 : 3, 0.04f), c0 - 0.08f, c1 + 0.08f);
  if (lod < 2) {
    lamps(b, 8.1f, 1, 2.85f, 0.42f, lod);
    lamps(b, -8.1f, -1, 3.4f, 0.42f, lod);
  }
  d.cylinder(kDark, {0, 4.02f, 2.6f}, 1, 0.2f, 0.14f, lod == 0 ? 12 : 6);  // exhaust stack
  for (float z : {-4.0f, -2.0f}) {  // radiator fan shrouds; the fans turn in them
    d.cylinder(kDark, {0, 3.93f, z}, 1, 0.55f, 0.04f, lod == 0 ? 20 : 10);
  }
  if (lod > 0) return;
  for (float s : {1.0f, -1.0f}) {
    const float x = s * 1.105f;
    for (float z : {-7.2f, -5.4f, -0.6f, 1.3f}) d.box(kDark, {x - 0.01f, 2.1f, z}, {x + 0.01f, 3.4f, z + 1.3f});  // louvres
    for (float z = -7.4f; z < 3.4f; z += 1.0f) d.box(kDark, {x - 0.005f, 1.6f, z}, {x + 0.005f, 3.6f, z + 0.015f});  // door seams
    d.box(kDark, {s * 1.0f - 0.005f, 1.8f, 6.8f}, {s * 1.0f + 0.005f, 3.0f, 7.9f});
  }
  d.cylinder(kSteel, {0.5f, 4.58f, 5.2f}, 2, 0.05f, 0.25f, 8);  // horn
  d.cylinder(kSteel, {-0.5f, 4.58f, 5.2f}, 2, 0.04f, 0.18f, 8);
  d.box(kDark, {-0.45f, 3.35f, 7.6f}, {0.45f, 3.38f, 7.9f});   // number box
}

void electricLoco(Body& b, int lod) {
  locoFrame(b, lod, false);
  MeshKit& p = b.paint;
  MeshKit& d = b.detail;
  const float deck = 1.48f, w = 1.45f, nose = 7.35f, end = 8.2f, top = 3.55f;
  p.prismZ(0, {{-w, deck}, {w, deck}, {w, top}, {-w, top}}, -nose, nose);
  d.prismZ(kRoof, roofOutline(w, top, 0.32f, lod == 0 ? 8 : lod == 1 ? 4 : 2, 0.0f), -nose, nose);
  for (float e : {1.0f, -1.0f}) {
    // Raked cab ends with the windscreen in the slope.
    std::vector<Vec2> prof = {{e * nose, deck}, {e * end, deck}, {e * end, 2.45f}, {e * (nose + 0.25f), top + 0.25f}, {e * nose, top + 0.25f}};
    p.prismX(0, prof, -w + 0.03f, w - 0.03f);
    const Vec3 a(0, 2.45f, e * end), c(0, top + 0.25f, e * (nose + 0.25f));
    const Vec3 n = glm::normalize(Vec3(0, (end - nose - 0.25f), e * (top + 0.25f - 2.45f)));
    const Vec3 lo = glm::mix(a, c, 0.12f) + n * 0.012f, hi = glm::mix(a, c, 0.85f) + n * 0.012f;
    d.quad(kGlass, {-1.2f, lo.y, lo.z}, {1.2f, lo.y, lo.z}, {1.2f, hi.y, hi.z}, {-1.2f, hi.y, hi.z}, n);
    if (lod < 2) lamps(b, e * end, e, 2.15f, 0.95f, lod);
  }
  // The faces where the body meets its raked ends are inside the shell: seen only from the cab,
  // where they would stand across the windscreen.
  auto& t = p.mesh().subMeshes[0];
  const auto& v = p.mesh().vertices;
  for (size_t q = 0; q < t.size();) {
    const float z = v[t[q]].z;
    if (std::fabs(std::fabs(z) - nose) < 1e-4f && v[t[q + 1]].z == z && v[t[q + 2]].z == z) t.erase(t.begin() + q, t.begin() + q + 3);
    else q += 3;
  }
  if (lod == 2) return;
  for (float s : {1.0f, -1.0f}) {
    const float x = s * (w + 0.006f);
    for (float e : {1.0f, -1.0f}) {
      d.quad(kGlass, {x, 2.7f, e * 6.4f}, {x, 2.7f, e * 7.2f}, {x, 3.35f, e * 7.2f}, {x, 3.35f, e * 6.4f}, {s, 0, 0});  // cab side window
      d.quad(kDark, {x, 1.6f, e * 5.5f}, {x, 1.6f, e * 6.25f}, {x, 3.35f, e * 6.25f}, {x, 3.35f, e * 5.5f}, {s, 0, 0});  // cab door
    }
    for (float z : {-4.4f, -2.2f, 0.0f, 2.2f, 4.4f})  // machine-room grilles
      d.quad(kDark, {x, 2.4f, z - 0.85f}, {x, 2.4f, z + 0.85f}, {x, 3.3f, z + 0.85f}, {x, 3.3f, z - 0.85f}, {s, 0, 0});
  }
  // Pantographs: the leading one raised to the wire, the other lowered.
  for (float e : {1.0f, -1.0f}) {
    const float z = e * 4.6f, base = top + 0.32f;
    d.box(kDark, {-0.7f, base + 0.18f, z - 0.6f}, {0.7f, base + 0.24f, z + 0.6f});
    for (float sx : {-0.55f, 0.55f})
      for (float sz : {-0.45f, 0.45f}) d.cylinder(kSteel, {sx, base + 0.09f, z + sz}, 1, 0.05f, 0.09f, 8);
    const bool up = e > 0;
    const Vec3 hinge(0, base + 0.26f, z + 0.5f), knee = up ? Vec3(0, base + 1.0f, z - 0.9f) : Vec3(0, base + 0.36f, z - 1.1f),
               head = up ? Vec3(0, base + 1.75f, z + 0.1f) : Vec3(0, base + 0.46f, z + 0.3f);
    if (lod == 0) {
      d.beam(kSteel, hinge, knee, 0.07f);
      d.beam(kSteel, knee, head, 0.045f);
      d.box(kSteel, head - Vec3(0.85f, 0.02f, 0.12f), head + Vec3(0.85f, 0.02f, 0.12f));
    }
  }
  if (lod > 0) return;
  d.cylinder(kSteel, {0, top + 0.5f, 0}, 2, 0.035f, 4.4f, 6);  // roof line between the pantographs
  d.cylinder(kDark, {0, top + 0.45f, 0.9f}, 1, 0.14f, 0.14f, 10);  // main breaker
  for (float s : {1.0f, -1.0f})
    for (float e : {1.0f, -1.0f}) {
      d.beam(kSteel, {s * (w + 0.06f), 1.7f, e * 5.45f}, {s * (w + 0.06f), 3.2f, e * 5.45f}, 0.03f);
      d.beam(kSteel, {s * (w + 0.06f), 1.7f, e * 6.3f}, {s * (w + 0.06f), 3.2f, e * 6.3f}, 0.03f);
    }
}

// Steam locomotive: smokebox, boiler, firebox and cab on a frame with running boards, cylinders
// ahead of the driving wheels (their own meshes), a leading and a trailing truck in the bogies.
constexpr float kBoilerY = 2.75f, kBoilerR = 0.85f;
void steamLoco(Body& b, int lod) {
  MeshKit& p = b.paint;
  MeshKit& d = b.detail;
  const float h = 8.4f, board = 1.55f;
  const int seg = lod == 0 ? 24 : lod == 1 ? 14 : 8;
  // Frame plates, buffer beams and running boards.
  for (float s : {1.0f, -1.0f}) d.box(kDark, {s * 0.62f - 0.04f, 0.75f, -h + 0.2f}, {s * 0.62f + 0.04f, 1.45f, h - 0.2f});
  for (float e : {1.0f, -1.0f}) p.box(0, {-1.45f, 0.82f, e > 0 ? h - 0.2f : -h}, {1.45f, 1.48f, e > 0 ? h : -h + 0.2f});
  for (float s : {1.0f, -1.0f}) {
    d.box(kDark, {s > 0 ? 0.95f : -1.45f, board - 0.05f, -4.0f}, {s > 0 ? 1.45f : -0.95f, board, h - 0.2f});
    p.box(0, {s * 1.45f - 0.03f, board - 0.25f, -4.0f}, {s * 1.45f + 0.03f, board, h - 0.2f});  // valance
  }
  d.box(kDark, {-1.45f, board - 0.05f, -h + 0.2f}, {1.45f, board, -4.0f});  // cab floor and fall plate
  // Smokebox with its door, boiler with bands, firebox.
  d.cylinder(kDark, {0, kBoilerY, 6.2f}, 2, kBoilerR + 0.05f, 1.0f, seg);
  d.cylinder(kDark, {0, kBoilerY, 7.25f}, 2, kBoilerR - 0.1f, 0.05f, seg);
  d.box(kDark, {-0.7f, 1.5f, 5.4f}, {0.7f, kBoilerY, 7.0f});  // smokebox saddle
  p.cylinder(0, {0, kBoilerY, 1.95f}, 2, kBoilerR, 3.25f, seg);
  if (lod < 2)
    for (float z : {-0.8f, 1.0f, 2.8f, 4.6f}) d.cylinder(kSteel, {0, kBoilerY, z}, 2, kBoilerR + 0.012f, 0.04f, seg);
  p.prismZ(0, {{-0.95f, board}, {0.95f, board}, {0.95f, 3.3f}, {0.75f, 3.55f}, {-0.75f, 3.55f}, {-0.95f, 3.3f}}, -3.6f, -1.3f);
  // Chimney, dome and safety valves on the boiler's top.
  d.cylinder(kDark, {0, kBoilerY + 1.15f, 6.3f}, 1, 0.26f, 0.45f, lod == 0 ? 14 : 8);
  d.cylinder(kDark, {0, kBoilerY + 1.55f, 6.3f}, 1, 0.33f, 0.06f, lod == 0 ? 14 : 8);
  p.cylinder(0, {0, kBoilerY + 0.9f, 2.4f}, 1, 0.42f, 0.3f, lod == 0 ? 14 : 8);
  d.cylinder(kSteel, {0, kBoilerY + 1.23f, 2.4f}, 1, 0.3f, 0.04f, lod == 0 ? 14 : 8);
  // Cab with windows front and sides, its roof.
  const float c0 = -6.6f, c1 = -3.6f, cw = 1.42f, ctop = 4.05f;
  if (lod == 2) {
    p.box(0, {-cw, board, c0}, {cw, ctop, c1});
  } else {
    const std::vector<Opening> sideWin = {{-5.3f, -4.1f, 2.75f, 3.55f, true}, {-6.45f, -5.6f, board + 0.1f, 3.6f, false}};
    for (float s : {1.0f, -1.0f}) {
      p.wallX(0, -1, s * cw, s, c0, c1, board, ctop, sideWin, 0.05f, 0.03f);
      d.wallX(-1, kGlass, s * cw, s, c0, c1, board, ctop, sideWin, 0.05f, 0.03f);
    }
    const std::vector<Opening> frontWin = {{-1.3f, -0.98f, 2.95f, 3.75f, true}, {0.98f, 1.3f, 2.95f, 3.75f, true}};
    p.wallZ(0, -1, c1, 1, -cw, cw, board, ctop, frontWin, 0.05f, 0.03f);
    d.wallZ(-1, kGlass, c1, 1, -cw, cw, board, ctop, frontWin, 0.05f, 0.03f);
    d.box(kInterior, {-cw + 0.06f, board, c0 + 0.06f}, {cw - 0.06f, ctop - 0.02f, c1 - 0.06f});
  }
  d.prismZ(kRoof, roofOutline(1.55f, ctop, 0.22f, lod == 0 ? 6 : 3, 0.04f), c0 - 0.15f, c1 + 0.1f);
  // Cylinders and steam chests ahead of the driving wheels.
  for (float s : {1.0f, -1.0f}) {
    d.cylinder(kDark, {s * 1.12f, 1.05f, 5.9f}, 2, 0.32f, 0.55f, lod == 0 ? 16 : 8);
    if (lod < 2) d.box(kDark, {s * 1.12f - 0.2f, 1.35f, 5.45f}, {s * 1.12f + 0.2f, 1.7f, 6.35f});
  }
  if (lod < 2) {
    lamps(b, h, 1, 1.95f, 0.6f, lod);
    lamps(b, -h, -1, 2.2f, 0.6f, lod);
  }
  if (lod > 0) return;
  // Handrails along the boiler, steps and the whistle.
  for (float s : {1.0f, -1.0f}) {
    d.beam(kSteel, {s * (kBoilerR + 0.1f), kBoilerY + 0.3f, -1.2f}, {s * (kBoilerR + 0.1f), kBoilerY + 0.3f, 5.4f}, 0.035f);
    for (float z : {-1.2f, 1.9f, 5.4f}) d.beam(kSteel, {s * (kBoilerR - 0.02f), kBoilerY + 0.3f, z}, {s * (kBoilerR + 0.12f), kBoilerY + 0.3f, z}, 0.03f);
    for (float z : {-6.9f, -3.3f, 7.6f})
      for (float y : {0.55f, 0.95f}) d.box(kSteel, {s * 1.42f - 0.08f, y - 0.02f, z - 0.22f}, {s * 1.42f + 0.08f, y + 0.02f, z + 0.22f});
    d.beam(kSteel, {s * 1.46f, board, -3.7f}, {s * 1.46f, 3.5f, -3.7f}, 0.035f);  // cab grab rails
    d.beam(kSteel, {s * 1.46f, board, -6.5f}, {s * 1.46f, 3.5f, -6.5f}, 0.035f);
    for (float dy : {-0.2f, 0.2f})  // slide bars either side of the crosshead's path
      d.box(kDark, {s * D::kCylinderX - 0.03f, D::kCylinderY + dy - 0.025f, 3.9f},
            {s * D::kCylinderX + 0.03f, D::kCylinderY + dy + 0.025f, 5.4f});
  }
  d.cylinder(kSteel, {0.3f, kBoilerY + 1.3f, -1.0f}, 1, 0.07f, 0.2f, 8);  // safety valves
  d.cylinder(kSteel, {-0.3f, kBoilerY + 1.3f, -1.0f}, 1, 0.07f, 0.2f, 8);
  d.cylinder(kSteel, {0, kBoilerY + 1.1f, 0.3f}, 1, 0.05f, 0.28f, 8);    // whistle
}

// The steam locomotive's tender: water tank with the coal space on top at the front (the coal is
// the load, its own mesh), tool boxes and a filler at the back.
void tender(Body& b, int lod) {
  const float h = 6.4f, top = 3.0f, w = 1.42f;
  wagonFrame(b, h, lod);
  MeshKit& p = b.paint;
  MeshKit& d = b.detail;
  p.box(0, {-w, 1.25f, -h + 0.1f}, {w, top, h - 0.6f});  // tank
  d.box(kDark, {-w + 0.05f, top, -h + 0.2f}, {w - 0.05f, top + 0.03f, h - 0.7f});  // tank top
  for (float s : {1.0f, -1.0f})  // flared coal boards along the top of the sides
    p.prismX(0, {{-0.4f, top}, {h - 0.6f, top}, {h - 0.6f, top + 0.55f}, {-0.4f, top + 0.55f}}, s > 0 ? w - 0.06f : -w, s > 0 ? w : -w + 0.06f);
  p.box(0, {-w, top, -0.46f}, {w, top + 0.55f, -0.4f});  // the coal space's back plate
  if (lod == 2) return;
  p.box(0, {-w, 1.25f, h - 0.6f}, {w, 2.0f, h - 0.2f});  // shovelling plate
  d.cylinder(kDark, {0, top + 0.15f, -4.8f}, 1, 0.35f, 0.15f, lod == 0 ? 14 : 8);  // water filler
  if (lod < 2) lamps(b, -h, -1, 2.4f, 0.55f, lod);
  if (lod > 0) return;
  for (float s : {1.0f, -1.0f}) {
    d.box(kDark, {s * 0.9f - 0.25f, top + 0.03f, -3.2f}, {s * 0.9f + 0.25f, top + 0.35f, -1.8f});  // tool boxes
    d.beam(kSteel, {s * (w + 0.04f), 1.4f, -h + 0.3f}, {s * (w + 0.04f), 2.9f, -h + 0.3f}, 0.03f);
    d.beam(kSteel, {s * (w + 0.04f), 1.4f, h - 0.7f}, {s * (w + 0.04f), 2.9f, h - 0.7f}, 0.03f);
  }
  for (float x = -1.0f; x <= 1.01f; x += 0.5f) d.beam(kSteel, {x, 2.0f, -h + 0.05f}, {x, 2.9f, -h + 0.05f}, 0.03f);  // ladder
}

// The tender's coal: a heap filling the coal space.
std::shared_ptr<platform::render::Mesh> tenderCoal(int& tris) {
  MeshKit k("tender_coal", 1);
  const float hx = 1.36f, z0 = -0.4f, z1 = 5.8f;
  std::vector<Vec2> o;
  const int n = 10;
  for (int i = 0; i <= n; ++i) {  // a low ridge along the middle
    const float x = -hx + 2 * hx * i / n;
    o.emplace_back(x, 3.45f + 0.4f * (1.0f - (x / hx) * (x / hx)));
  }
  o.emplace_back(hx, 3.0f);
  o.emplace_back(-hx, 3.0f);
  k.prismZ(0, o, z0 + 0.05f, z1);
  tris = k.triangles();
  return std::make_shared<platform::render::Mesh>(k.mesh());
}

// The load of the open wagon: a heap of ballast filling it to above the sides.
std::shared_ptr<platform::render::Mesh> hopperLoad(int& tris) {
  MeshKit k("hopper_load", 1);
  const int nx = 8, nz = 24;
  const float hx = 1.37f, hz = 6.27f;
  auto height = [&](float x, float z) {
    const float ex = 1.0f - std::pow(std::fabs(x) / hx, 2.0f);
    return 2.6f + 0.55f * ex + 0.1f * std::sin(z * 1.7f) * ex;
  };
  std::vector<std::uint32_t> idx;
  auto& m = k.mesh();
  for (int j = 0; j <= nz; ++j)
    for (int i = 0; i <= nx; ++i) {
      const float x = -hx + 2 * hx * i / nx, z = -hz + 2 * hz * j / nz;
      const float e = 0.01f;
      const Vec3 n = glm::normalize(Vec3(height(x - e, z) - height(x + e, z), 2 * e, height(x, z - e) - height(x, z + e)));
      m.vertices.emplace_back(x, height(x, z), z);
      m.normals.push_back(n);
      m.uv.emplace_back(x, z);
    }
  for (int j = 0; j < nz; ++j)
    for (int i = 0; i < nx; ++i) {
      const std::uint32_t a = j * (nx + 1) + i, b = a + 1, c = a + nx + 1, d = c + 1;
      // seen from above (+y), clockwise in this left-handed frame
      m.subMeshes[0].insert(m.subMeshes[0].end(), {a, c, b, b, c, d});
    }
  auto& t = m.subMeshes[0];
  for (size_t q = 0; q < t.size(); q += 3) {  // wind every triangle towards its normal
    const Vec3 &pa = m.vertices[t[q]], &pb = m.vertices[t[q + 1]], &pc = m.vertices[t[q + 2]];
    if (glm::dot(glm::cross(pb - pa, pc - pa), m.normals[t[q]]) < 0) std::swap(t[q + 1], t[q + 2]);
  }
  tris = k.triangles();
  return std::make_shared<platform::render::Mesh>(m);
}

// A coach door leaf about its closed position's outer face, window in the upper half; the leaf
// faces +x (the template turns the right-hand ones round).
std::shared_ptr<platform::render::Mesh> doorLeaf(int& tris) {
  MeshKit k("coach_door", 2);  // 0 paint, 1 glass
  k.box(0, {-0.04f, 0.0f, -0.44f}, {0.0f, 0.85f, 0.44f});
  k.box(0, {-0.04f, 1.8f, -0.44f}, {0.0f, 2.15f, 0.44f});
  k.box(0, {-0.04f, 0.85f, -0.44f}, {0.0f, 1.8f, -0.3f});
  k.box(0, {-0.04f, 0.85f, 0.3f}, {0.0f, 1.8f, 0.44f});
  k.quad(1, {-0.02f, 0.85f, -0.3f}, {-0.02f, 0.85f, 0.3f}, {-0.02f, 1.8f, 0.3f}, {-0.02f, 1.8f, -0.3f}, {1, 0, 0});
  k.quad(1, {-0.02f, 0.85f, -0.3f}, {-0.02f, 0.85f, 0.3f}, {-0.02f, 1.8f, 0.3f}, {-0.02f, 1.8f, -0.3f}, {-1, 0, 0});
  tris = k.triangles();
  return std::make_shared<platform::render::Mesh>(k.mesh());
}

// A radiator fan's blades about its hub.
std::shared_ptr<platform::render::Mesh> fanBlades(int& tris) {
  MeshKit k("fan", 1);
  for (int i = 0; i < 6; ++i) {
    const Quat q = platform::math::angleAxis(60.0f * i, {0, 1, 0}) * platform::math::angleAxis(20.0f, {0, 0, 1});
    k.box(0, platform::math::angleAxis(60.0f * i, {0, 1, 0}) * Vec3(0.27f, 0, 0), Vec3(0.22f, 0.008f, 0.07f), q);
  }
  k.cylinder(0, Vec3(0.0f), 1, 0.08f, 0.03f, 10);
  tris = k.triangles();
  return std::make_shared<platform::render::Mesh>(k.mesh());
}

// Flat convex outlines in the x/z plane (outline points as (x, z)) facing up, one fan each.
std::shared_ptr<platform::render::Mesh> flatShape(const char* name, const std::vector<std::vector<Vec2>>& outlines,
                                                  int& tris) {
  MeshKit k(name, 1);
  auto& m = k.mesh();
  for (auto& o : outlines) {
    const auto first = static_cast<std::uint32_t>(m.vertices.size());
    for (auto& p : o) {
      m.vertices.emplace_back(p.x, 0.0f, p.y);
      m.normals.emplace_back(0.0f, 1.0f, 0.0f);
      m.uv.push_back(p);
    }
    for (std::uint32_t i = 1; i + 1 < o.size(); ++i) {
      std::uint32_t a = first, b = first + i, c = first + i + 1;
      // front faces towards the normal, whichever way the outline runs
      if (glm::dot(glm::cross(m.vertices[b] - m.vertices[a], m.vertices[c] - m.vertices[a]), Vec3(0, 1, 0)) < 0) std::swap(b, c);
      m.subMeshes[0].insert(m.subMeshes[0].end(), {a, b, c});
    }
  }
  tris = k.triangles();
  return std::make_shared<platform::render::Mesh>(m);
}

}  // namespace

std::vector<NamedMesh> allMeshes() {
  std::vector<NamedMesh> out;
  auto add = [&](const std::string& file, std::shared_ptr<platform::render::Mesh> m, int tris) {
    m->name = file;
    m->recalculateBounds();
    out.push_back({file, std::move(m), tris});
  };
  int t = 0;
  for (int lod = 0; lod < 2; ++lod) {
    auto w = wheelset(lod, t);
    add("wheelset_lod" + std::to_string(lod) + ".mesh", w, t);
    auto bf = bogieFrame(false, lod, t);
    add("bogie_lod" + std::to_string(lod) + ".mesh", bf, t);
    auto bp = bogieFrame(true, lod, t);
    add("bogie_powered_lod" + std::to_string(lod) + ".mesh", bp, t);
  }
  auto g = couplingGear(true, t);
  add("gear_linked.mesh", g, t);
  auto gh = couplingGear(false, t);
  add("gear_hanging.mesh", gh, t);
  const std::vector<std::pair<std::string, std::function<void(Body&, int)>>> bodies = {
      {"diesel", dieselLoco}, {"electric", electricLoco}, {"box_wagon", boxWagon},
      {"tank_wagon", tankWagon}, {"hopper_wagon", hopperWagon}, {"coach", coach}, {"steam", steamLoco},
      {"tender", tender}};
  for (auto& [name, build] : bodies)
    for (int lod = 0; lod < 3; ++lod) {
      Body b;
      build(b, lod);
      const std::string suffix = "_lod" + std::to_string(lod) + ".mesh";
      add(name + "_paint" + suffix, std::make_shared<platform::render::Mesh>(b.paint.mesh()), b.paint.triangles());
      auto detail = std::make_shared<platform::render::Mesh>(b.detail.mesh());
      if (lod == 2) {  // far away the details are one grey: one draw instead of one per material
        std::vector<std::uint32_t> all;
        for (auto& sub : detail->subMeshes) all.insert(all.end(), sub.begin(), sub.end());
        detail->setSubMeshCount(1);
        detail->subMeshes[0] = std::move(all);
      }
      add(name + "_detail" + suffix, detail, b.detail.triangles());
      MeshKit* lampKits[] = {&b.headLamps, &b.tailLamps, &b.cabinLamps};
      for (int k = 0; k < 3; ++k)
        if (lampKits[k]->triangles() > 0)
          add(name + "_" + kLampKinds[k] + suffix, std::make_shared<platform::render::Mesh>(lampKits[k]->mesh()),
              lampKits[k]->triangles());
    }
  auto hl = hopperLoad(t);
  add("hopper_load.mesh", hl, t);
  auto coal = tenderCoal(t);
  add("tender_coal.mesh", coal, t);
  for (int lod = 0; lod < 2; ++lod) {
    auto dw = wheelset(lod, t, D::kDriverRadius, lod == 0 ? 14 : 8);
    add("driver_lod" + std::to_string(lod) + ".mesh", dw, t);
  }
  auto cr = couplingRod(t);
  add("coupling_rod.mesh", cr, t);
  auto mr = connectingRod(t);
  add("connecting_rod.mesh", mr, t);
  auto xh = crosshead(t);
  add("crosshead.mesh", xh, t);
  auto dl = doorLeaf(t);
  add("coach_door.mesh", dl, t);
  auto fb = fanBlades(t);
  add("fan.mesh", fb, t);
  // Map markers: an arrow over each locomotive pointing the way it faces, a plain block over each
  // wagon, seen from above by the map camera.
  auto arrow = flatShape("map_arrow", {{{-3.5f, 1.0f}, {0.0f, 7.5f}, {3.5f, 1.0f}}, {{-1.5f, -7.0f}, {-1.5f, 1.0f}, {1.5f, 1.0f}, {1.5f, -7.0f}}}, t);
  add("map_arrow.mesh", arrow, t);
  auto car = flatShape("map_car", {{{-1.3f, -6.3f}, {-1.3f, 6.3f}, {1.3f, 6.3f}, {1.3f, -6.3f}}}, t);
  add("map_car.mesh", car, t);
  for (auto& m : cabMeshes()) out.push_back(std::move(m));
  return out;
}

}  // namespace stock
