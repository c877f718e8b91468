#include "WorldGen.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <random>

#include "platform/core/Core.h"
#include "platform/physics/TerrainCollider.h"
#include "platform/render/Camera.h"
#include "platform/render/Image.h"
#include "platform/render/LODGroup.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/Terrain.h"
#include "world/Bezier.h"

using namespace platform;
using render::Mesh;

namespace worldgen {

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kScale = 0.65f;       // the loop's lengths and radii, from a 6.5 km sketch
constexpr float kPieceLength = 150.0f;  // longest spline; keeps each baked mesh under its vertex limit
constexpr float kFlatHalfWidth = 6.5f;  // formation with its ditches; wide enough that no grid
                                        // triangle under the bed reaches a shaped slope
constexpr float kWaterLevel = -5.0f;
constexpr float kLakeHead = 280.0f;  // z where the river's valley begins, inside the loop

// ---- noise ---------------------------------------------------------------------------------

float hash2(int x, int z, int seed) {
  std::uint32_t h = std::uint32_t(x) * 374761393u + std::uint32_t(z) * 668265263u + std::uint32_t(seed) * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return float((h ^ (h >> 16)) & 0xffffff) / float(0xffffff);
}
float smooth(float t) { return t * t * (3 - 2 * t); }
// Value noise in −1 … 1; `period` > 0 wraps the lattice so textures tile.
float valueNoise(float x, float z, int seed, int period = 0) {
  int xi = int(std::floor(x)), zi = int(std::floor(z));
  float fx = smooth(x - float(xi)), fz = smooth(z - float(zi));
  auto h = [&](int a, int b) {
    if (period > 0) a = ((a % period) + period) % period, b = ((b % period) + period) % period;
    return hash2(a, b, seed);
  };
  float v = (h(xi, zi) * (1 - fx) + h(xi + 1, zi) * fx) * (1 - fz) + (h(xi, zi + 1) * (1 - fx) + h(xi + 1, zi + 1) * fx) * fz;
  return v * 2 - 1;
}
float fbm(float x, float z, int seed, int octaves = 4, int period = 0) {
  float sum = 0, amp = 0.5f, f = 1;
  for (int o = 0; o < octaves; ++o, amp *= 0.5f, f *= 2)
    sum += amp * valueNoise(x * f, z * f, seed + o * 17, period ? period * int(f) : 0);
  return sum;
}
float smoothstep(float a, float b, float x) { return smooth(std::clamp((x - a) / (b - a), 0.0f, 1.0f)); }

// ---- the loop ------------------------------------------------------------------------------

struct Segment {
  float radius;  // 0: straight
  float angle;   // degrees, positive turns towards increasing heading
  float length;  // straights
};

// Heights of the formation along the loop, as fractions of its length.
float formationHeight(float f) {
  const float knots[][2] = {{0.0f, 3.0f},  {0.13f, 3.0f}, {0.30f, 12.0f}, {0.48f, 12.0f},
                            {0.60f, 8.0f}, {0.80f, 8.0f}, {0.93f, 3.0f},  {1.0f, 3.0f}};
  for (int i = 0; i + 1 < 8; ++i)
    if (f <= knots[i + 1][0]) {
      float t = (f - knots[i][0]) / (knots[i + 1][0] - knots[i][0]);
      return knots[i][1] + (knots[i + 1][1] - knots[i][1]) * std::clamp(t, 0.0f, 1.0f);
    }
  return knots[7][1];
}

struct Bed {
  std::vector<Vec3> points;  // the curve every metre or so
  std::vector<float> s;      // distance along the loop
};

Bed sampleCurves(const Plan& p) {
  Bed b;
  float s = 0;
  for (auto& c : p.curves) {
    const int n = 200;
    Vec3 prev = c[0];
    for (int i = b.points.empty() ? 0 : 1; i <= n; ++i) {
      Vec3 q = Varnock::Splines::Bezier::GetPoint(c[0], c[1], c[2], c[3], float(i) / n);
      if (!b.points.empty()) s += glm::length(q - prev);
      prev = q;
      b.points.push_back(q);
      b.s.push_back(s);
    }
  }
  return b;
}

// Nearest point of the bed in plan: lateral distance, formation height and distance along.
struct Nearest {
  float lateral = 1e9f, height = 0, s = 0;
};

class BedIndex {
 public:
  // The main line and its branches: each bed is its own polyline.
  explicit BedIndex(std::vector<const Bed*> beds) : beds_(std::move(beds)) {
    for (std::size_t b = 0; b < beds_.size(); ++b)
      for (std::size_t i = 0; i + 1 < beds_[b]->points.size(); ++i)
        cells_[key(beds_[b]->points[i].x, beds_[b]->points[i].z)].push_back({int(b), int(i)});
  }
  Nearest nearest(float x, float z, float reach) const {
    Nearest best;
    int r = int(std::ceil(reach / kCell));
    int cx = int(std::floor(x / kCell)), cz = int(std::floor(z / kCell));
    for (int dz = -r; dz <= r; ++dz)
      for (int dx = -r; dx <= r; ++dx) {
        auto it = cells_.find(pack(cx + dx, cz + dz));
        if (it == cells_.end()) continue;
        for (auto [bi, i] : it->second) {
          const Bed& bed = *beds_[bi];
          const Vec3 &a = bed.points[i], &b = bed.points[i + 1];
          Vec2 ab(b.x - a.x, b.z - a.z), ap(x - a.x, z - a.z);
          float len2 = glm::dot(ab, ab);
          float t = len2 > 0 ? std::clamp(glm::dot(ap, ab) / len2, 0.0f, 1.0f) : 0.0f;
          float d = glm::length(ap - ab * t);
          if (d < best.lateral) best = {d, a.y + (b.y - a.y) * t, bed.s[i] + (bed.s[i + 1] - bed.s[i]) * t};
        }
      }
    return best;
  }

 private:
  static constexpr float kCell = 16.0f;
  static std::int64_t pack(int x, int z) { return (std::int64_t(x) << 32) ^ std::uint32_t(z); }
  static std::int64_t key(float x, float z) { return pack(int(std::floor(x / kCell)), int(std::floor(z / kCell))); }
  std::vector<const Bed*> beds_;
  std::map<std::int64_t, std::vector<std::pair<int, int>>> cells_;
};

// A branch's bed, its distances taken as the main line's abreast of it (the yard's straight runs
// along x from the loop's start), so the yard's widening applies to it as well.
Bed sampleBranch(const Branch& br) {
  Bed b;
  for (std::size_t k = 0; k + 3 < br.points.size(); k += 3) {
    const int n = 60;
    for (int i = b.points.empty() ? 0 : 1; i <= n; ++i) {
      Vec3 q = Varnock::Splines::Bezier::GetPoint(br.points[k], br.points[k + 1], br.points[k + 2], br.points[k + 3],
                                                 float(i) / n);
      b.points.push_back(q);
      b.s.push_back(q.x);
    }
  }
  return b;
}

// ---- meshes --------------------------------------------------------------------------------

struct MeshBuilder {
  std::shared_ptr<Mesh> m = std::make_shared<Mesh>();
  explicit MeshBuilder(int subMeshes) { m->setSubMeshCount(subMeshes); }
  // A cone or prism ring: `sides` around y from radius r0 at y0 to r1 at y1, flat shaded.
  void frustum(int sub, Vec3 at, float r0, float y0, float r1, float y1, int sides, float turn) {
    for (int k = 0; k < sides; ++k) {
      float a0 = turn + 2 * kPi * k / sides, a1 = turn + 2 * kPi * (k + 1) / sides;
      Vec3 p0 = at + Vec3(std::cos(a0) * r0, y0, std::sin(a0) * r0), p1 = at + Vec3(std::cos(a1) * r0, y0, std::sin(a1) * r0);
      Vec3 q0 = at + Vec3(std::cos(a0) * r1, y1, std::sin(a0) * r1), q1 = at + Vec3(std::cos(a1) * r1, y1, std::sin(a1) * r1);
      quad(sub, p0, q0, q1, p1);
    }
  }
  // A low ellipsoid of `sides` × `rings`.
  void blob(int sub, Vec3 c, Vec3 radii, int sides, int rings, float turn) {
    auto pt = [&](int k, int r) {
      float a = turn + 2 * kPi * k / sides, b = -kPi / 2 + kPi * r / rings;
      return c + Vec3(std::cos(a) * std::cos(b) * radii.x, std::sin(b) * radii.y, std::sin(a) * std::cos(b) * radii.z);
    };
    for (int r = 0; r < rings; ++r)
      for (int k = 0; k < sides; ++k) quad(sub, pt(k, r), pt(k, r + 1), pt(k + 1, r + 1), pt(k + 1, r));
  }
  // Clockwise seen from outside (the engine's front faces); degenerate halves are dropped.
  void quad(int sub, Vec3 a, Vec3 b, Vec3 c, Vec3 d) {
    tri(sub, a, b, c);
    tri(sub, a, c, d);
  }
  void tri(int sub, Vec3 a, Vec3 b, Vec3 c) {
    Vec3 n = glm::cross(b - a, c - a);
    if (glm::length(n) < 1e-6f) return;
    n = glm::normalize(n);
    auto base = static_cast<std::uint32_t>(m->vertices.size());
    for (Vec3 p : {a, b, c}) {
      m->vertices.push_back(p);
      m->normals.push_back(n);
      m->uv.push_back(Vec2(p.x * 0.5f, p.y * 0.5f));
    }
    auto& t = m->subMeshes[sub];
    t.insert(t.end(), {base, base + 1, base + 2});
  }
};

struct Tree {
  Vec3 at;
  float size;
  int kind;  // 0 conifer, 1 broadleaf, 2 bush
  float turn;
};

void addTree(MeshBuilder& mb, const Tree& t, bool detailed) {
  const float s = t.size;
  if (t.kind == 0) {
    if (detailed) mb.frustum(0, t.at, 0.25f * s, -0.5f, 0.18f * s, 2.0f * s, 5, t.turn);
    int sides = detailed ? 7 : 4;
    mb.frustum(1, t.at, 2.2f * s, 1.6f * s, 0.0f, 6.5f * s, sides, t.turn);
    if (detailed) mb.frustum(1, t.at, 1.6f * s, 4.2f * s, 0.0f, 8.5f * s, sides, t.turn + 0.4f);
  } else if (t.kind == 1) {
    if (detailed) mb.frustum(0, t.at, 0.3f * s, -0.5f, 0.22f * s, 3.0f * s, 5, t.turn);
    mb.blob(1, t.at + Vec3(0, 4.6f * s, 0), Vec3(2.8f, 2.4f, 2.8f) * s, detailed ? 6 : 4, detailed ? 3 : 2, t.turn);
  } else if (detailed) {
    mb.blob(1, t.at + Vec3(0, 0.35f * s, 0), Vec3(1.3f, 0.9f, 1.3f) * s, 5, 2, t.turn);
  }
}

std::shared_ptr<render::Texture> layerTexture(int seed, Vec3 a, Vec3 b, float streak) {
  const int n = 256;
  auto t = std::make_shared<render::Texture>(n, n);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      float fx = float(x) / n * 8, fy = float(y) / n * 8;
      float v = 0.5f + 0.5f * fbm(fx, fy * (1 + streak * 3), seed, 5, 8);
      float speck = hash2(x, y, seed + 5);
      Vec3 c = a + (b - a) * std::clamp(v * 1.2f - 0.1f, 0.0f, 1.0f);
      c *= 0.9f + 0.2f * speck;
      std::uint8_t* px = &t->pixels[(std::size_t(y) * n + x) * 4];
      for (int i = 0; i < 3; ++i) px[i] = std::uint8_t(std::clamp(c[i], 0.0f, 1.0f) * 255 + 0.5f);
      px[3] = 255;
    }
  return t;
}

std::string materialJson(Vec4 c, float smoothness, const std::string& texture = {}) {
  json j;
  j["color"] = {c.r, c.g, c.b, c.a};
  j["smoothness"] = smoothness;
  if (!texture.empty()) j["texture"] = texture;
  return j.dump(1) + "\n";
}

}  // namespace

// ---- layout --------------------------------------------------------------------------------

namespace {

constexpr float kTurnoutLength = 24.0f;

// Point at chain parameter u (piece k spans k … k + 1).
Vec3 chainPoint(const std::vector<Vec3>& c, float u) {
  const int pieces = int((c.size() - 1) / 3);
  const int k = std::clamp(int(std::floor(u)), 0, pieces - 1);
  const float t = std::clamp(u - float(k), 0.0f, 1.0f);
  return Varnock::Splines::Bezier::GetPoint(c[3 * k], c[3 * k + 1], c[3 * k + 2], c[3 * k + 3], t);
}

// The cubic p0..p3 restricted to t0 … t1, by de Casteljau's construction.
std::array<Vec3, 4> cubicPart(const Vec3* p, float t0, float t1) {
  auto split = [](std::array<Vec3, 4> q, float t, bool keepAfter) {
    const Vec3 a = glm::mix(q[0], q[1], t), b = glm::mix(q[1], q[2], t), c = glm::mix(q[2], q[3], t);
    const Vec3 d = glm::mix(a, b, t), e = glm::mix(b, c, t), f = glm::mix(d, e, t);
    return keepAfter ? std::array<Vec3, 4>{f, e, c, q[3]} : std::array<Vec3, 4>{q[0], a, d, f};
  };
  std::array<Vec3, 4> q{p[0], p[1], p[2], p[3]};
  if (t1 < 1.0f) q = split(q, t1, false);
  if (t0 > 0.0f) q = split(q, t0 / t1, true);
  return q;
}

}  // namespace

std::vector<Vec3> subChain(const std::vector<Vec3>& c, float u0, float u1) {
  const int pieces = int((c.size() - 1) / 3);
  u0 = std::clamp(u0, 0.0f, float(pieces)), u1 = std::clamp(u1, 0.0f, float(pieces));
  std::vector<Vec3> out;
  for (int k = std::min(int(std::floor(u0)), pieces - 1); k < pieces && float(k) < u1; ++k) {
    const float t0 = std::max(u0 - float(k), 0.0f), t1 = std::min(u1 - float(k), 1.0f);
    if (t1 - t0 < 1e-6f) continue;
    const auto q = cubicPart(&c[3 * k], t0, t1);
    for (int i = out.empty() ? 0 : 1; i < 4; ++i) out.push_back(q[i]);
  }
  return out;
}

Plan layout() {
  Plan p;
  // Anticlockwise loop: east along the long straight, north through the cutting, an S-bend,
  // west over the river, south, and back. The west and south legs close the loop.
  const float k = kScale;
  std::vector<Segment> segs = {{0, 0, 1200 * k}, {500 * k, 90, 0},  {0, 0, 250 * k},   {300 * k, 45, 0},
                               {300 * k, -45, 0}, {350 * k, 90, 0}, {0, 0, -1},        {250 * k, 90, 0},
                               {0, 0, -2},        {400 * k, 90, 0}};
  // Where the fixed pieces end up; the two open straights take up what is left.
  auto walk = [&](float west, float south, std::vector<Vec3>* joints, std::vector<float>* headings) {
    Vec2 pos(0.0f);
    float th = 0.0f;
    for (auto& sg : segs) {
      if (sg.radius == 0) {
        float len = sg.length == -1 ? west : sg.length == -2 ? south : sg.length;
        const int pieces = std::max(1, int(std::ceil(len / kPieceLength)));
        for (int i = 0; i < pieces; ++i) {
          if (joints) joints->push_back(Vec3(pos.x, 0, pos.y)), headings->push_back(th);
          pos += Vec2(std::cos(th), std::sin(th)) * (len / pieces);
        }
      } else {
        float phi = sg.angle * kPi / 180, sgn = phi > 0 ? 1.0f : -1.0f;
        const int pieces = std::max(1, int(std::ceil(std::max(std::abs(phi) / (kPi / 4), sg.radius * std::abs(phi) / kPieceLength))));
        Vec2 c = pos + Vec2(-std::sin(th), std::cos(th)) * sgn * sg.radius;
        for (int i = 0; i < pieces; ++i) {
          if (joints) joints->push_back(Vec3(pos.x, sg.radius * sgn, pos.y)), headings->push_back(th);
          th += phi / pieces;
          pos = c + Vec2(std::sin(th), -std::cos(th)) * sgn * sg.radius;
        }
      }
    }
    return pos;
  };
  Vec2 rest = walk(0, 0, nullptr, nullptr);
  std::vector<Vec3> joints;  // x, signed radius (0 straight), z
  std::vector<float> headings;
  walk(rest.x, rest.y, &joints, &headings);
  joints.push_back(Vec3(0, 0, 0));
  headings.push_back(2 * kPi);
  // Piece lengths, then heights by the fraction of the loop.
  std::vector<float> lengths, starts;
  float total = 0;
  for (std::size_t i = 0; i + 1 < joints.size(); ++i) {
    float r = std::abs(joints[i].y);
    float len = r > 0 ? r * std::abs(headings[i + 1] - headings[i])
                      : glm::length(Vec2(joints[i + 1].x - joints[i].x, joints[i + 1].z - joints[i].z));
    starts.push_back(total);
    lengths.push_back(len);
    total += len;
  }
  p.length = total;
  for (std::size_t i = 0; i + 1 < joints.size(); ++i) {
    Vec3 a(joints[i].x, formationHeight(starts[i] / total), joints[i].z);
    Vec3 b(joints[i + 1].x, formationHeight((starts[i] + lengths[i]) / total), joints[i + 1].z);
    float r = std::abs(joints[i].y);
    // Handles along the tangents: a third of the chord on straights, the circle's own length on arcs.
    float h = r > 0 ? 4.0f / 3.0f * std::tan(std::abs(headings[i + 1] - headings[i]) / 4) * r : lengths[i] / 3;
    Vec3 ta(std::cos(headings[i]), 0, std::sin(headings[i])), tb(std::cos(headings[i + 1]), 0, std::sin(headings[i + 1]));
    Vec3 c1 = a + ta * h, c2 = b - tb * h;
    c1.y = a.y + (b.y - a.y) / 3, c2.y = a.y + (b.y - a.y) * 2 / 3;
    p.curves.push_back({a, c1, c2, b});
  }
  // The structures, by distance along the loop: the yard on the long straight, the cutting on the
  // straight after the first curve, the bridge where the west leg crosses the river.
  p.yardFrom = 60, p.yardTo = 620;
  float north0 = 1200 * k + 500 * k * kPi / 2;
  p.cuttingFrom = north0 - 60, p.cuttingTo = north0 + 250 * k + 60;
  // The yard, level at the straight's height: facing the way the loop runs (+x), siding 1 (south)
  // and the passing loop (south); facing back, siding 2 (north). Branches are 4.5 m from the main
  // line, reached by 40 m S-curves, and every switch's pieces stay inside one 130 m track piece.
  const float y = formationHeight(0.0f);
  p.yardHeight = y;
  auto scurve = [&](float x, float dir, float side) {
    return std::vector<Vec3>{{x, y, 0}, {x + dir * 20, y, 0}, {x + dir * 20, y, side * 4.5f}, {x + dir * 40, y, side * 4.5f}};
  };
  auto straightTo = [&](std::vector<Vec3>& pts, Vec3 to) {
    Vec3 a = pts.back();
    for (int k = 1; k <= 3; ++k) pts.push_back(a + (to - a) * (float(k) / 3));
  };
  {
    Branch s1{"Siding 1", scurve(140, 1, -1)};
    straightTo(s1.points, Vec3(250, y, -4.5f));
    Branch loop{"Passing loop", scurve(300, 1, -1)};
    straightTo(loop.points, Vec3(400, y, -4.5f));
    for (Vec3 q : std::vector<Vec3>{{420, y, -4.5f}, {420, y, 0}, {440, y, 0}}) loop.points.push_back(q);
    Branch s2{"Siding 2", scurve(125, -1, 1)};
    straightTo(s2.points, Vec3(18, y, 4.5f));
    p.branches = {s1, loop, s2};
  }
  p.junctions = {{"Siding 1 switch", {140, y, 0}, {1, 0, 0}, "Siding 1", false},
                 {"Loop west switch", {300, y, 0}, {1, 0, 0}, "Passing loop", false},
                 {"Loop east switch", {440, y, 0}, {1, 0, 0}, "Passing loop", true},
                 {"Siding 2 switch", {125, y, 0}, {-1, 0, 0}, "Siding 2", false}};
  layoutTurntableYard(p);
  layoutLocalLine(p);
  layoutSplineLine(p);
  // Each turnout runs 24 m from its points, where the branch lies some 3 m from the main line
  // and clear of its bed's top; there both tracks have their own track again.
  for (Junction& j : p.junctions) {
    const Branch* br = nullptr;
    for (auto& b : p.branches)
      if (b.name == j.branch) br = &b;
    if (!br) continue;
    j.turnoutLength = kTurnoutLength;
    const float n = float((br->points.size() - 1) / 3);
    const Vec3 frog = j.towardsFrog();
    auto along = [&](float u) { return glm::dot(chainPoint(br->points, u) - j.points, frog); };
    // The along-line distance rises from the points outward over the branch's end piece.
    float lo = j.branchEnd ? n : 0.0f, hi = j.branchEnd ? n - 1 : 1.0f;
    for (int it = 0; it < 60; ++it) {
      const float mid = 0.5f * (lo + hi);
      (along(mid) < j.turnoutLength ? lo : hi) = mid;
    }
    j.branchCut = 0.5f * (lo + hi);
  }
  p.bufferStops = {{"Siding 1", {244, y, -4.5f}, {1, 0, 0}}, {"Siding 2", {24, y, 4.5f}, {-1, 0, 0}}};
  p.platformFrom = 150, p.platformTo = 290, p.platformZ = 4.35f;
  p.townAt = Vec3(222, y - kTerrainDrop - 0.02f, 22);  // 2 cm into its level ground, so no edge floats
  p.trainStart = Vec3(280, y, 0);

  Vec3 lo(1e9f), hi(-1e9f);
  for (auto& c : p.curves)
    for (auto& q : c) lo = glm::min(lo, q), hi = glm::max(hi, q);
  const float size = float(p.terrainResolution - 1) * p.cellSize;
  Vec3 mid = (lo + hi) * 0.5f;
  p.terrainOrigin = Vec3(std::round(mid.x - size / 2), 0, std::round(mid.z - size / 2));
  return p;
}

namespace {

// The river runs north–south across the west leg, in a valley cut into the hills.
struct Land {
  const Plan& plan;
  float riverX = 0, westZ = 0, hillX = 0, hillZ = 0;
  explicit Land(const Plan& p) : plan(p) {
    // The west leg is the straight piece(s) with the largest z; the river crosses its middle.
    float bestZ = -1e9f, x0 = 0, x1 = 0;
    for (auto& c : p.curves)
      if (std::abs(c[0].z - c[3].z) < 0.01f && c[0].z > bestZ + 1) bestZ = c[0].z, x0 = c[0].x, x1 = c[3].x;
    for (auto& c : p.curves)
      if (std::abs(c[0].z - bestZ) < 0.01f && std::abs(c[3].z - bestZ) < 0.01f) x0 = std::max(x0, std::max(c[0].x, c[3].x)), x1 = std::min(x1, std::min(c[0].x, c[3].x));
    westZ = bestZ;
    riverX = (x0 + x1) * 0.5f;
    float north = 1200 * kScale + 500 * kScale;  // x of the northbound straight
    hillX = north + 40, hillZ = 500 * kScale + 125 * kScale;
  }
  float riverCentre(float z) const { return riverX + 35 * std::sin((z - westZ) / 160); }
  float natural(float x, float z) const {
    float h = 6 + 18 * fbm(x / 700, z / 700, 3) + 4 * fbm(x / 150, z / 150, 11, 3);
    // A broad hill that the line cuts through.
    float dh = glm::length(Vec2(x - hillX, z - hillZ));
    h += 22 * std::exp(-(dh * dh) / (2 * 140.0f * 140.0f));
    // Hills rise away from the line at the edges of the map.
    Vec3 o = plan.terrainOrigin;
    float size = float(plan.terrainResolution - 1) * plan.cellSize;
    float edge = std::min({x - o.x, z - o.z, o.x + size - x, o.z + size - z});
    h += 30 * (1 - smoothstep(0, 500, edge));
    // The valley, its floor under the water.
    float dx = x - riverCentre(z);
    // The river comes in from the north under the bridge and ends in a lake inside the loop, well
    // short of the yard's straight, which it would otherwise dam.
    float valley = std::exp(-(dx * dx) / (2 * 50.0f * 50.0f)) * smoothstep(kLakeHead, kLakeHead + 180.0f, z);
    h = h * (1 - valley) + (kWaterLevel - 3.0f) * valley;
    return h;
  }
};

}  // namespace

bool generate(const std::string& contentDir, Output& out, std::string& error) {
  EngineConfig config;
  config.contentDir = contentDir;
  config.playing = false;
  Engine engine(config);
  AssetDatabase::get().clearCache();
  Plan plan = layout();
  Land land(plan);
  Bed bed = sampleCurves(plan);
  std::vector<Bed> branchBeds;
  for (auto& br : plan.branches) branchBeds.push_back(sampleBranch(br));
  for (auto& ln : plan.lines) branchBeds.push_back(sampleBranch(ln));
  std::vector<const Bed*> beds{&bed};
  for (auto& b : branchBeds) beds.push_back(&b);
  BedIndex index(beds);

  // The bridge spans where the valley floor drops well below the line, with some room.
  {
    float from = -1, to = -1;
    for (std::size_t i = 0; i < bed.points.size(); ++i) {
      const Vec3& q = bed.points[i];
      if (land.natural(q.x, q.z) < q.y - 4.0f && std::abs(q.z - land.westZ) < 1.0f &&
          std::abs(q.x - land.riverCentre(q.z)) < 110.0f) {
        if (from < 0) from = bed.s[i];
        to = bed.s[i];
      }
    }
    if (from < 0) {
      error = "the river valley does not reach the line; no bridge";
      return false;
    }
    plan.bridgeFrom = from - 12, plan.bridgeTo = to + 12;
  }
  auto onBridge = [&](float s) { return s >= plan.bridgeFrom && s <= plan.bridgeTo; };
  auto flatHalf = [&](float s) {
    return kFlatHalfWidth + 22 * smoothstep(plan.yardFrom - 60, plan.yardFrom, s) * (1 - smoothstep(plan.yardTo, plan.yardTo + 60, s));
  };

  // How far (in plan) a point lies outside the town's footprint; 0 inside it.
  auto outsideTown = [&](float x, float z) {
    float dx = std::max(0.0f, std::abs(x - plan.townAt.x) - plan.townHalfWidth);
    float lz = z - plan.townAt.z, dz = std::max({0.0f, plan.townFrom - lz, lz - plan.townTo});
    return std::sqrt(dx * dx + dz * dz);
  };

  // ---- terrain heights: natural ground cut and filled to meet the bed and the town's level
  auto data = std::make_shared<render::TerrainData>();
  data->resolution = plan.terrainResolution;
  data->cellSize = plan.cellSize;
  data->heights.resize(std::size_t(data->resolution) * data->resolution);
  std::vector<float> lateralOf(data->heights.size());
  const int res = data->resolution;
  for (int z = 0; z < res; ++z)
    for (int x = 0; x < res; ++x) {
      float wx = plan.terrainOrigin.x + x * plan.cellSize, wz = plan.terrainOrigin.z + z * plan.cellSize;
      float h = land.natural(wx, wz);
      const float town = outsideTown(wx, wz), townY = plan.yardHeight - kTerrainDrop;
      h = std::clamp(h, townY - 0.55f * town, townY + 0.75f * town);
      Nearest n = index.nearest(wx, wz, 90);
      lateralOf[std::size_t(z) * res + x] = n.lateral;
      if (n.lateral < 90) {
        float base = n.height - kTerrainDrop, w0 = flatHalf(n.s), d = std::max(0.0f, n.lateral - w0);
        if (onBridge(n.s)) h = std::min(h, base - 5.0f + d * 0.7f);
        else if (n.lateral <= w0) h = base;
        else h = std::clamp(h, base - 0.55f * d, base + 0.75f * d);
      }
      for (const Plan::Pad& pad : plan.pads) {
        const float d = glm::length(Vec2(wx - pad.centre.x, wz - pad.centre.z)) - pad.radius;
        const float base = pad.centre.y - kTerrainDrop;
        if (d <= 0) h = base;
        else if (d < 60) h = std::clamp(h, base - 0.55f * d, base + 0.75f * d);
      }
      data->heights[std::size_t(z) * res + x] = h;
    }
  const std::string terrainPath = "terrain/world.terrain";
  data->path = terrainPath;
  out.binary[terrainPath] = render::encodeTerrainData(*data);
  // The scene reads the terrain back from the file, so it uses the stored (quantised) heights.
  {
    auto& bytes = out.binary[terrainPath];
    auto stored = render::decodeTerrainData(bytes.data(), bytes.size(), terrainPath, error);
    if (!stored) return false;
    data->heights = stored->heights;
  }

  // ---- texture layers and their weights
  const char* layerNames[4] = {"grass", "meadow", "rock", "gravel"};
  const Vec3 layerColours[4][2] = {{{0.22f, 0.36f, 0.13f}, {0.36f, 0.50f, 0.20f}},
                                   {{0.42f, 0.46f, 0.20f}, {0.60f, 0.58f, 0.30f}},
                                   {{0.36f, 0.34f, 0.31f}, {0.58f, 0.56f, 0.52f}},
                                   {{0.33f, 0.30f, 0.27f}, {0.52f, 0.48f, 0.42f}}};
  const float tiles[4] = {9, 14, 7, 4};
  std::vector<render::TerrainLayer> layers;
  for (int i = 0; i < 4; ++i) {
    auto t = layerTexture(40 + i, layerColours[i][0], layerColours[i][1], i == 2 ? 1.0f : 0.0f);
    std::string path = std::string("terrain/") + layerNames[i] + ".png";
    out.binary[path] = render::encodePng(*t);
    std::string e;
    layers.push_back({nullptr, tiles[i]});
    layers.back().texture = t;
    t->path = path;
    t->repeat = true;
  }
  const int sres = 512;
  auto splat = std::make_shared<render::Texture>(sres, sres);
  const float tsize = data->size();
  for (int r = 0; r < sres; ++r)
    for (int c = 0; c < sres; ++c) {
      // Row r covers z = (r + 0.5) / sres of the terrain (the shader samples rows by z).
      float lx = (c + 0.5f) / sres * tsize, lz = (r + 0.5f) / sres * tsize;
      int gx = std::clamp(int(lx / plan.cellSize + 0.5f), 0, res - 1), gz = std::clamp(int(lz / plan.cellSize + 0.5f), 0, res - 1);
      float h = data->heights[std::size_t(gz) * res + gx];
      Vec3 nrm = data->normalAt(gx, gz);
      float lat = lateralOf[std::size_t(gz) * res + gx];
      float wx = plan.terrainOrigin.x + lx, wz = plan.terrainOrigin.z + lz;
      float rock = smoothstep(0.92f, 0.8f, nrm.y);  // cut and fill slopes show stone
      float gravel = std::max(1 - smoothstep(5.0f, 9.0f, lat), 1 - smoothstep(kWaterLevel + 0.5f, kWaterLevel + 2.0f, h));
      float meadow = smoothstep(-0.1f, 0.25f, fbm(wx / 180, wz / 180, 21, 3));
      Vec4 w(1 - meadow, meadow, 0, 0);
      w = w * (1 - rock) + Vec4(0, 0, rock, 0);
      w = w * (1 - gravel) + Vec4(0, 0, 0, gravel);
      std::uint8_t* px = &splat->pixels[(std::size_t(r) * sres + c) * 4];
      for (int i = 0; i < 4; ++i) px[i] = std::uint8_t(std::clamp(w[i], 0.0f, 1.0f) * 255 + 0.5f);
    }
  splat->path = "terrain/world_splat.png";
  out.binary[splat->path] = render::encodePng(*splat);

  // ---- materials of the world's own pieces
  const std::map<std::string, std::string> materials = {
      {"materials/world/water.json", materialJson({0.16f, 0.30f, 0.38f, 1}, 0.85f)},
      {"materials/world/concrete.json", materialJson({0.62f, 0.60f, 0.56f, 1}, 0.1f)},
      {"materials/world/girder.json", materialJson({0.45f, 0.16f, 0.12f, 1}, 0.35f)},
      {"materials/world/trunk.json", materialJson({0.33f, 0.24f, 0.16f, 1}, 0.05f)},
      {"materials/world/foliage.json", materialJson({0.20f, 0.38f, 0.16f, 1}, 0.05f)},
      {"materials/world/platform.json", materialJson({0.55f, 0.53f, 0.50f, 1}, 0.1f)},
      {"materials/world/shelter.json", materialJson({0.62f, 0.42f, 0.30f, 1}, 0.2f)}};
  for (auto& [path, text] : materials) out.files[path] = text;
  // The scene is built in memory before these files exist; its material fields need the paths.
  auto material = [&](const std::string& name) {
    auto m = std::make_shared<render::Material>();
    m->path = "materials/world/" + name + ".json";
    return m;
  };
  auto primitive = [&](const std::string& name) {
    std::string e;
    return AssetDatabase::get().load<Mesh>("primitives/" + name, e);
  };
  auto box = [&](const std::string& name, SceneObject* parent, Vec3 at, Vec3 size, const std::string& mat, float yaw = 0) {
    SceneObject* o = engine.createObject(name, parent);
    o->transform().setLocalPosition(at);
    o->transform().setLocalEulerAngles(Vec3(0, yaw, 0));
    o->transform().setLocalScale(size);
    o->addComponent<render::MeshFilter>()->mesh = primitive("cube");
    o->addComponent<render::MeshRenderer>()->setMaterials({material(mat)});
    return o;
  };

  // ---- sky, sun and view
  auto* settings = engine.createObject("Render Settings")->addComponent<render::RenderSettings>();
  settings->ambientLight = Vec3(0.42f, 0.45f, 0.52f);
  settings->skyColor = Vec3(0.33f, 0.54f, 0.86f);
  settings->horizonColor = Vec3(0.74f, 0.82f, 0.90f);
  settings->fog = true;
  settings->fogColor = Vec3(0.72f, 0.80f, 0.88f);
  settings->fogStartDistance = 250;
  settings->fogEndDistance = 1300;
  SceneObject* sun = engine.createObject("Sun");
  sun->transform().setLocalEulerAngles(Vec3(48, -35, 0));
  auto* light = sun->addComponent<render::Light>();
  light->type = render::LightType::Directional;
  light->color = Vec3(1.0f, 0.95f, 0.86f);
  light->intensity = 1.1f;
  light->shadows = render::LightShadows::Soft;
  light->shadowStrength = 0.8f;

  // The view takes in the bridge from the valley side, with the line running off into the hills.
  Vec3 bridgeMid(land.riverX, formationHeight(0.7f), land.westZ);
  SceneObject* camObj = engine.createObject("Main Camera");
  camObj->setTag("MainCamera");
  camObj->transform().setPosition(bridgeMid + Vec3(-95, 6, -70));
  camObj->transform().lookAt(bridgeMid + Vec3(10, -3, 0));
  auto* cam = camObj->addComponent<render::Camera>();
  cam->farClipPlane = 1400;
  cam->nearClipPlane = 0.5f;

  // ---- terrain
  SceneObject* ground = engine.createObject("Terrain");
  ground->transform().setPosition(plan.terrainOrigin);
  {
    std::string e;
    auto* t = ground->addComponent<render::Terrain>();
    auto fileData = std::make_shared<render::TerrainData>(*data);
    fileData->path = terrainPath;
    t->terrainData = fileData;
    t->splatMap = splat;
    t->layers = layers;
    t->chunkCells = 64;
    ground->addComponent<physics::TerrainCollider>()->terrainData = fileData;
  }

  // ---- river
  SceneObject* river = engine.createObject("River");
  {
    // From inside the valley's head (the ground rises through the water there) to the map's edge.
    const float from = kLakeHead + 40, to = plan.terrainOrigin.z + tsize;
    box("Water", river, Vec3(land.riverX, kWaterLevel - 0.05f, (from + to) / 2), Vec3(220, 0.1f, to - from), "water");
  }
  for (auto* r : river->getComponentsInChildren<render::MeshRenderer>()) r->shadowCastingMode = render::ShadowCastingMode::Off;

  // ---- bridge: spans on piers between two abutments where the west leg crosses the river; each
  // span's deck follows the line, grade included, just under the bed
  {
    SceneObject* br = engine.createObject("Bridge");
    auto pointAt = [&](float s) {
      auto it = std::lower_bound(bed.s.begin(), bed.s.end(), s);
      return bed.points[std::min<std::size_t>(it - bed.s.begin(), bed.points.size() - 1)];
    };
    auto turnAlong = [](Vec3 d) {
      return Vec3(-std::asin(d.y / glm::length(d)) * 180 / kPi, std::atan2(d.x, d.z) * 180 / kPi, 0);
    };
    const float length = plan.bridgeTo - plan.bridgeFrom;
    const int spans = std::max(2, int(std::round(length / 32)));
    for (int k = 0; k < spans; ++k) {
      const Vec3 p0 = pointAt(plan.bridgeFrom + length * k / spans), p1 = pointAt(plan.bridgeFrom + length * (k + 1) / spans);
      SceneObject* span = engine.createObject("Span " + std::to_string(k + 1), br);
      span->transform().setPosition((p0 + p1) * 0.5f);
      span->transform().setLocalEulerAngles(turnAlong(p1 - p0));
      const float len = glm::length(p1 - p0) + 0.05f;  // the spans meet without a slit
      box("Deck", span, Vec3(0, -0.75f, 0), Vec3(6.2f, 1.45f, len), "concrete");
      for (float side : {-1.0f, 1.0f}) {
        box("Girder", span, Vec3(side * 2.4f, -2.3f, 0), Vec3(0.6f, 1.7f, len), "girder");
        box("Parapet", span, Vec3(side * 3.0f, 0.5f, 0), Vec3(0.25f, 1.0f, len), "girder");
      }
      if (k == 0) continue;
      // A pier under each joint, from below the valley floor up to the girders.
      const float floor = land.natural(p0.x, p0.z) - p0.y, top = -3.1f;
      SceneObject* pier = box("Pier", br, Vec3(p0.x, p0.y + (top + floor - 2) / 2, p0.z), Vec3(2.6f, top - floor + 2, 5.0f), "concrete");
      pier->transform().setLocalEulerAngles(Vec3(0, turnAlong(p1 - p0).y + 90, 0));
    }
    for (int end = 0; end < 2; ++end) {
      const float s = end ? plan.bridgeTo : plan.bridgeFrom;
      const Vec3 at = pointAt(s), along = glm::normalize(pointAt(s + 1) - pointAt(s - 1));
      const Vec3 out = along * (end ? 2.0f : -2.0f);
      SceneObject* abutment = box("Abutment", br, Vec3(at.x + out.x, at.y - 4.52f, at.z + out.z), Vec3(8.5f, 9, 7), "concrete");
      abutment->transform().setLocalEulerAngles(Vec3(0, turnAlong(along).y, 0));  // the bed rests on its top
    }
  }

  // ---- station platform and shelter by the yard, north of the long straight
  {
    SceneObject* st = engine.createObject("Station Platform");
    float x0 = plan.platformFrom, x1 = plan.platformTo, y = plan.yardHeight;
    st->transform().setPosition(Vec3((x0 + x1) / 2, y, plan.platformZ));
    box("Platform", st, Vec3(0, 0.45f, 0), Vec3(x1 - x0, 1.5f, 5.0f), "platform");
    box("Shelter", st, Vec3(0, 2.6f, 1.2f), Vec3(14, 2.8f, 2.6f), "shelter");
    box("Shelter Roof", st, Vec3(0, 4.1f, 0.8f), Vec3(16, 0.25f, 4.0f), "concrete");
  }

  // ---- trees and bushes in groves, each grove one mesh per level
  {
    std::mt19937 rng(1234);
    std::uniform_real_distribution<float> U(0, 1);
    constexpr float kGrove = 256, kStep = 19;
    std::map<std::pair<int, int>, std::vector<Tree>> groves;
    for (float z = 0; z < tsize; z += kStep)
      for (float x = 0; x < tsize; x += kStep) {
        float lx = x + U(rng) * kStep, lz = z + U(rng) * kStep;
        float wx = plan.terrainOrigin.x + lx, wz = plan.terrainOrigin.z + lz;
        float forest = fbm(wx / 260, wz / 260, 77, 3);
        float r = U(rng);
        bool inForest = forest > 0.16f, solitary = r < 0.03f;
        if (!inForest && !solitary) continue;
        float h;
        if (!data->sampleHeight(lx, lz, h) || h < kWaterLevel + 1.2f) continue;
        Nearest n = index.nearest(wx, wz, 30);
        if (n.lateral < flatHalf(n.s) + 9 || outsideTown(wx, wz) < 8) continue;
        int gx = std::clamp(int(lx / plan.cellSize), 0, res - 1), gz = std::clamp(int(lz / plan.cellSize), 0, res - 1);
        if (data->normalAt(gx, gz).y < 0.85f) continue;
        Tree t;
        t.at = Vec3(wx, h, wz);
        t.turn = U(rng) * 6.28f;
        float kind = U(rng);
        t.kind = inForest ? (kind < 0.55f ? 0 : kind < 0.85f ? 1 : 2) : (kind < 0.5f ? 1 : 2);
        t.size = 0.75f + 0.5f * U(rng);
        groves[{int(lx / kGrove), int(lz / kGrove)}].push_back(t);
      }
    SceneObject* veg = engine.createObject("Vegetation");
    int g = 0;
    for (auto& [cell, trees] : groves) {
      Vec3 centre(plan.terrainOrigin.x + (cell.first + 0.5f) * kGrove, 0, plan.terrainOrigin.z + (cell.second + 0.5f) * kGrove);
      SceneObject* grove = engine.createObject("Grove " + std::to_string(g), veg);
      grove->transform().setPosition(centre);
      std::vector<render::LOD> lods;
      for (int level = 0; level < 2; ++level) {
        MeshBuilder mb(2);
        for (Tree t : trees) {
          t.at -= centre;
          addTree(mb, t, level == 0);
        }
        mb.m->recalculateBounds();
        std::string path = "meshes/world/grove_" + std::to_string(g) + "_lod" + std::to_string(level) + ".mesh";
        mb.m->path = path;
        out.binary[path] = render::encodeMesh(*mb.m);
        SceneObject* lo = engine.createObject("LOD" + std::to_string(level), grove);
        lo->addComponent<render::MeshFilter>()->mesh = mb.m;
        auto* mr = lo->addComponent<render::MeshRenderer>();
        mr->setMaterials({material("trunk"), material("foliage")});
        if (level == 1) mr->shadowCastingMode = render::ShadowCastingMode::Off;
        lods.push_back({level == 0 ? 0.7f : 0.06f, {Ref<render::MeshRenderer>(mr)}});
      }
      auto* lg = grove->addComponent<render::LODGroup>();
      lg->setLODs(std::move(lods));
      lg->localReferencePoint = Vec3(0, 10, 0);
      lg->size = kGrove;
      ++g;
    }
  }

  // ---- write: the scene's own objects, then the track splines for the baker
  std::vector<const SceneObject*> roots;
  for (auto& root : engine.scene().roots()) roots.push_back(root.get());
  json doc = writeObjects(roots);
  json railway;
  railway["name"] = "Railway";
  railway["id"] = 900000;
  int id = 900001;
  char name[64];
  auto addTrack = [&](const std::string& trackName, const std::vector<Vec3>& c, const char* profile) {
    json spline, renderer, obj;
    int objId = id++, splineId = id++, rendererId = id++;
    const std::size_t knots = (c.size() - 1) / 3 + 1;
    spline["type"] = "Spline";
    spline["id"] = splineId;
    json pts = json::array(), rots = json::array();
    for (auto& q : c) pts.push_back({q.x, q.y, q.z}), rots.push_back({0, 0, 0, 1});
    spline["fields"] = {{"_controlPointsPositions", pts},
                        {"_controlPointsRotations", rots},
                        {"_modes", std::vector<int>(knots, 2)},
                        {"_controlPointsNormals", std::vector<std::vector<float>>(knots, {0, 1, 0})},
                        {"_loop", false}};
    renderer["type"] = "SplineMeshRenderer";
    renderer["id"] = rendererId;
    renderer["fields"] = {{"_spline", {{"ref", splineId}}},
                          {"_meshGenerationProfile", profile},
                          {"_autoSplit", false},
                          {"_startCap", false},
                          {"_endCap", false}};
    obj["name"] = trackName;
    obj["id"] = objId;
    obj["components"] = {spline, renderer};
    railway["children"].push_back(obj);
  };
  // Under each turnout main line and branch are guides only (collider and minimap, the same
  // splines as ever, so guidance is unchanged); their visible track runs beside the turnouts.
  for (std::size_t i = 0; i < plan.curves.size(); ++i) {
    const auto& c = plan.curves[i];
    std::vector<std::pair<float, float>> under;  // curve parameters the turnouts cover
    for (const Junction& j : plan.junctions) {
      // Parameter where the curve passes the point `at` (its along-line position is monotonic).
      auto param = [&](Vec3 at) {
        const Vec3 dir = c[3] - c[0];
        float lo = 0, hi = 1;
        for (int it = 0; it < 60; ++it) {
          const float mid = 0.5f * (lo + hi);
          (glm::dot(chainPoint(c, mid) - at, dir) < 0 ? lo : hi) = mid;
        }
        return 0.5f * (lo + hi);
      };
      const Vec3 frogEnd = j.points + j.towardsFrog() * j.turnoutLength;
      const float t0 = param(j.points), t1 = param(frogEnd);
      if (glm::distance(chainPoint(c, t0), j.points) > 0.3f || glm::distance(chainPoint(c, t1), frogEnd) > 0.3f) continue;
      under.push_back({std::min(t0, t1), std::max(t0, t1)});
    }
    std::snprintf(name, sizeof name, "Track %02zu", i + 1);
    if (under.empty()) {
      addTrack(name, c, kMainProfile);
      continue;
    }
    addTrack(name, c, kGuideProfile);
    std::sort(under.begin(), under.end());
    float from = 0;
    int part = 1;
    under.push_back({1, 1});
    for (auto [t0, t1] : under) {
      if (t0 > from + 1e-4f) {
        std::snprintf(name, sizeof name, "Main bed %02zu.%d", i + 1, part++);
        addTrack(name, subChain(c, from, t0), kVisibleProfile);
      }
      from = t1;
    }
  }
  for (auto& br : plan.branches) {
    addTrack(br.name, br.points, kGuideProfile);
    float u0 = 0, u1 = float((br.points.size() - 1) / 3);
    for (const Junction& j : plan.junctions)
      if (j.branch == br.name) (j.branchEnd ? u1 : u0) = j.branchCut;
    addTrack(br.name + " bed", subChain(br.points, u0, u1), kBranchVisibleProfile);
  }
  for (auto& ln : plan.lines) addTrack(ln.name, ln.points, ln.profile ? ln.profile : kMainProfile);
  doc["objects"].push_back(railway);
  out.files[kScene] = doc.dump(1) + "\n";
  out.plan = plan;
  (void)error;
  return true;
}

}  // namespace worldgen
