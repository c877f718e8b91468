/*
 * Turns the centre line of a branch into a turnout's meshes and the scene object that shows them.
 * makeTurnout moves the line into the turnout's own frame, has three levels of detail built from
 * it, stores their encoded bytes by path and describes the hierarchy in JSON. The blade ids it
 * leaves in the content are what wireToSwitch adds to a switch, so that call belongs after a
 * successful build. sampleBezierChain works on its own and can supply the branch line beforehand.
 */
#include "Turnout.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "platform/core/Math.h"
#include "platform/render/Mesh.h"
#include "world/Bezier.h"

namespace turnout {

using platform::json;
using platform::detail::floatJson;

namespace {

json vec(const Vec3& v) { return json::array({floatJson(v.x), floatJson(v.y), floatJson(v.z)}); }
json ref(int id) { return json{{"ref", id}}; }

// "Siding 1 turnout" becomes "siding_1_turnout". Names that differ only in case or punctuation
// give the same result, so turnouts sharing a mesh folder need names that differ in more than
// that.
std::string fileName(const std::string& s) {
  std::string out;
  for (char c : s) out += std::isalnum(static_cast<unsigned char>(c)) ? static_cast<char>(std::tolower(c)) : '_';
  return out;
}

// Screen heights at which the levels hand over, as the track's own level-of-detail groups have.
constexpr float kTransition[3] = {1.0f / 1.5f, 1.0f / 2.5f, 0.05f};

}  // namespace

// Both failures return before an id is taken, so `nextId` is unchanged then, though `out` has
// already been cleared. A success uses 21 ids: the root, two blade sets, and an object and a
// renderer for each of three parts at three levels.
bool makeTurnout(const TurnoutPlacement& p, const std::string& meshFolder, int& nextId, TurnoutContent& out,
                 std::string& error) {
  out = TurnoutContent{};
  const Vec3 forward = platform::math::normalized(Vec3(p.heading.x, 0.0f, p.heading.z));
  if (forward == Vec3(0.0f)) return error = p.name + ": the heading is not horizontal", false;
  // For heading (0, 0, -1) this is (-1, 0, 0). A branch point 1 m towards +x then measures -1 to
  // the right, and side -1 turns it into +1, so the branch lies at positive y in the turnout's
  // frame on either side.
  const Vec3 right(forward.z, 0.0f, -forward.x);
  const float side = p.side < 0 ? -1.0f : 1.0f;

  turnoutmeshes::TurnoutGeometry& g = out.geometry;
  g.side = static_cast<int>(side);
  g.mainLength = p.mainLength;
  // Samples behind the points (a baked centre line runs on past its ends) are left out; the
  // line then starts where it crosses the points.
  platform::Vec2 behind(0.0f);
  bool wasBehind = false;
  for (const Vec3& w : p.branch) {
    const Vec3 d = w - p.points;
    const platform::Vec2 s(glm::dot(d, forward), side * glm::dot(d, right));
    if (s.x < 0.0f) {
      // Once the line has begun, a sample that falls behind the points is dropped and no longer
      // affects the start.
      behind = s;
      wasBehind = g.branch.empty();
      continue;
    }
    // Interpolates to x = 0: from (-1, 0) to (3, 0.4) the factor is 1 / 4, which gives (0, 0.1). A
    // first sample within 0.1 mm of the points serves as the start itself, which avoids two nearly
    // equal points.
    if (wasBehind && g.branch.empty() && s.x > 1e-4f) g.branch.push_back(behind + (s - behind) * (-behind.x / (s.x - behind.x)));
    g.branch.push_back(s);
  }
  std::string why;
  if (!g.valid(why)) return error = p.name + ": " + why, false;

  const std::string base = meshFolder + "/" + fileName(p.name);
  // Stores the encoded mesh as well as returning its path. The prefix is cut so that
  // "turnout_lod0" gives "siding_1_turnout_lod0.mesh"; the parts need distinct names, or a later
  // one would replace an earlier one in the map.
  auto meshFile = [&](const platform::render::Mesh& m) {
    std::string part = m.name;  // "turnout_lod0", "turnout_blades_straight_lod0", ...
    if (part.rfind("turnout_", 0) == 0) part = part.substr(8);
    const std::string path = base + "_" + part + ".mesh";
    out.meshes[path] = platform::render::encodeMesh(m);
    return path;
  };
  // Takes the object's id first and the renderer's next, and hands the latter back because the
  // level-of-detail group refers to renderers, not objects.
  auto renderer = [&](const std::string& name, const platform::render::Mesh& m, json materials, int& rendererId) {
    const int objectId = nextId++;
    rendererId = nextId++;
    return json{{"name", name},
                {"id", objectId},
                {"components",
                 json::array({json{{"type", "MeshFilter"}, {"fields", {{"mesh", meshFile(m)}}}},
                              json{{"type", "MeshRenderer"},
                                   {"id", rendererId},
                                   {"fields", {{"materials", std::move(materials)}, {"shadowCastingMode", 1}}}}})}};
  };

  const json trackMaterials = json::array({"track/materials/ballast.json", "track/materials/sleeper.json",
                                           "track/materials/rail.json", "track/materials/point_machine.json"});
  const json steel = json::array({"track/materials/rail.json"});
  const int rootId = nextId++;
  out.straightBlades = nextId++;
  out.divergingBlades = nextId++;
  json children = json::array(), straight = json::array(), diverging = json::array(), lods = json::array();
  platform::render::Bounds bounds;
  for (int lod = 0; lod < 3; ++lod) {
    const turnoutmeshes::TurnoutLevel level = turnoutmeshes::buildLevel(g, lod);
    // The group's centre and size come from the fixed track at the finest level; the blades are
    // not counted.
    if (lod == 0) bounds = level.fixed->bounds;
    int r[3];
    children.push_back(renderer("Track LOD" + std::to_string(lod), *level.fixed, trackMaterials, r[0]));
    straight.push_back(renderer("LOD" + std::to_string(lod), *level.straightBlades, steel, r[1]));
    diverging.push_back(renderer("LOD" + std::to_string(lod), *level.divergingBlades, steel, r[2]));
    // Both blade sets are listed at every level, since the group only picks the detail. Which set
    // shows depends on the active flags of their parents below.
    lods.push_back({{"screenRelativeTransitionHeight", floatJson(kTransition[lod])},
                    {"renderers", json::array({ref(r[0]), ref(r[1]), ref(r[2])})}});
  }
  // The two flags must start opposite: a throw inverts both, so equal ones would show both sets or
  // neither.
  children.push_back({{"name", "Blades straight"}, {"id", out.straightBlades}, {"active", !p.diverging},
                      {"children", straight}});
  children.push_back({{"name", "Blades diverging"}, {"id", out.divergingBlades}, {"active", p.diverging},
                      {"children", diverging}});
  const Vec3 size = bounds.size();
  // Measured from +z, the frame's forward axis: heading +z gives 0 degrees, +x gives 90 and -z
  // gives 180.
  const float yaw = glm::degrees(std::atan2(forward.x, forward.z));
  out.object = {{"name", p.name},
                {"id", rootId},
                {"position", vec(p.points)},
                {"rotation", vec(Vec3(0.0f, yaw, 0.0f))},
                {"components", json::array({json{{"type", "LODGroup"},
                                                 {"fields",
                                                  {{"lods", lods},
                                                   {"localReferencePoint", vec(bounds.center)},
                                                   {"size", floatJson(std::max({size.x, size.y, size.z}))}}}}})},
                {"children", children}};
  return true;
}

void wireToSwitch(json& switchFields, const TurnoutContent& t) {
  json& list = switchFields["_railsColliders"];
  // A missing list reads as null and becomes an empty array, while entries already present are
  // kept. Call this once for each turnout, as a set listed twice would be inverted twice by a
  // throw and stay as it was.
  if (!list.is_array()) list = json::array();
  list.push_back(ref(t.straightBlades));
  list.push_back(ref(t.divergingBlades));
}

// Neighbouring curves share an end point, so 7 control points make two curves, starting at 0 and
// 3. Fewer than four make none, and only the first and last points are returned; an empty chain
// gives an empty result.
std::vector<Vec3> sampleBezierChain(const std::vector<Vec3>& c, float spacing) {
  std::vector<Vec3> out;
  if (c.empty()) return out;
  out.push_back(c.front());
  // A spacing of zero would divide by zero below and keep the inner loop from ending.
  spacing = std::max(spacing, 0.01f);
  for (size_t i = 0; i + 3 < c.size(); i += 3) {
    // Fine steps along the curve; where one passes `spacing` from the last point kept, the point
    // at that distance is found between it and the step before.
    const float hull = glm::distance(c[i], c[i + 1]) + glm::distance(c[i + 1], c[i + 2]) + glm::distance(c[i + 2], c[i + 3]);
    // The control polygon is at least as long as the curve, so steps average at most a twentieth
    // of `spacing`: 10 m at 0.5 m gives 400.
    const int steps = std::max(8, static_cast<int>(std::ceil(hull / spacing * 20.0f)));
    Vec3 prev = c[i];
    for (int k = 1; k <= steps; ++k) {
      const Vec3 q = Varnock::Splines::Bezier::GetPoint(c[i], c[i + 1], c[i + 2], c[i + 3], float(k) / steps);
      // The distance runs from the last point kept, even one on the previous curve, so the spacing
      // carries on across joints.
      while (glm::distance(q, out.back()) >= spacing) {
        const float a = glm::distance(prev, out.back()), b = glm::distance(q, out.back());
        // With spacing 1, a = 0.95 and b = 1.05 the factor is 0.5, halfway along the step.
        const float f = b > a ? (spacing - a) / (b - a) : 1.0f;
        out.push_back(prev + (q - prev) * std::clamp(f, 0.0f, 1.0f));
        prev = out.back();
      }
      prev = q;
    }
  }
  if (glm::distance(c.back(), out.back()) > 1e-4f) {
    // A remainder under half the spacing moves the last point to the end instead of leaving a tiny
    // piece: at spacing 1, 0.3 stretches the last gap to about 1.3, while 0.7 gets its own point.
    // The size test keeps the start of a very short chain from being overwritten.
    if (out.size() > 1 && glm::distance(c.back(), out.back()) < 0.5f * spacing) out.back() = c.back();
    else out.push_back(c.back());
  }
  return out;
}

}  // namespace turnout
