/*
 * Builds the switch demo scene as JSON in two passes, with baking of the track between them. The
 * first pass writes only splines: the main line pieces and, for each junction, a straight and a
 * curved way through the turnout plus the branch beyond. The second takes the baked document,
 * finds the junctions in it by name, and adds turnout, switch, sign and occupancy trigger to each
 * before joining everything to the fixed frame. Both passes read the same junction table and the
 * same branch curve, so the turnout geometry lies on the splines that were baked.
 */
#include "SwitchDemo.h"

#include <cmath>
#include <functional>

#include "ContentIds.h"
#include "Turnout.h"
#include "platform/core/Math.h"

namespace switchdemo {

using platform::json;
using platform::Vec3;
using platform::detail::floatJson;

namespace {

// The branch leaves on a 190 m curve; main line and branch have their own track again 34.8 m on
// (29 track segments), where the two are some 3 m apart.
constexpr float kRadius = 190.0f;
// Measured along the track, so it is the arc length on the branch: the curve ends at z = 34.6, a
// little short of the straight's 34.8. The z values in kMainLine are derived from this number by
// hand and must change with it.
constexpr float kTurnoutLength = 34.8f;
constexpr float kBranchOn = 24.0f;

// One row drives both passes. The name is also the key by which composeScene finds the baked
// object again, so renaming a junction means writing and baking the splines anew.
struct Junction {
  const char* name;
  Vec3 points;
  int side;  // +1 branch to the right (+x), -1 to the left
  // The sign's post takes signId + 1, so that number must stay free: Junction A uses 26 for the
  // sign, 27 for the post and 28 for the occupancy trigger.
  int switchId, signId, occupancyId;
  Vec3 sign;
};
// Each sign stands on the side away from its branch: the branch of Junction A leaves towards +x,
// so its sign is at x = -4.
const Junction kJunctions[] = {
    {"Junction A", {0, 0, 0}, 1, 21, 26, 28, {-4, 0, 2}},
    {"Junction B", {0, 0, 60}, -1, 41, 46, 48, {4, 0, 62}},
};
// Main line pieces between and beyond the turnouts: (name, from z, to z), all on x = 0.
struct Piece {
  const char* name;
  float z0, z1;
};
// The gaps are the turnouts: 0 to 34.8 belongs to Junction A and 60 to 94.8 to Junction B. Moving
// a junction or changing kTurnoutLength means changing these ends too, or the main line gets a
// hole or an overlap.
const Piece kMainLine[] = {{"Approach", -30.0f, 0.0f}, {"Middle", 34.8f, 60.0f}, {"Far", 94.8f, 120.0f}};

json vec(const Vec3& v) { return json::array({floatJson(v.x), floatJson(v.y), floatJson(v.z)}); }
json ref(int id) { return json{{"ref", id}}; }

// The branch through the turnout: one cubic close to a circular arc, as control points.
std::vector<Vec3> branchCurve(const Junction& j) {
  // The arc turns through a = 34.8 / 190 = 0.183 rad, about 10.5 degrees. The handle length 4/3 *
  // tan(a/4) * radius is the usual cubic fit to a circular arc and gives k = 11.6 m here.
  const float a = kTurnoutLength / kRadius, k = 4.0f / 3.0f * std::tan(a / 4.0f) * kRadius;
  const float s = static_cast<float>(j.side);
  // Start heading is +z and the centre lies sideways at the radius, so the end is 190 * (1 - cos
  // a) = 3.18 m to the side and 190 * sin a = 34.6 m ahead. Only x takes the sign of the side.
  const Vec3 end = j.points + Vec3(s * kRadius * (1.0f - std::cos(a)), 0.0f, kRadius * std::sin(a));
  const Vec3 t(s * std::sin(a), 0.0f, std::cos(a));
  // Each inner point lies k along the tangent at its end: forwards from the points, backwards from
  // the far end. That keeps the curve tangent to the main line at the start and to t at the end.
  return {j.points, j.points + Vec3(0, 0, k), end - t * k, end};
}

// A straight line as a cubic, with inner points at one and two thirds, so equal steps of the curve
// parameter are equal distances along the line.
std::vector<Vec3> straight(const Vec3& a, const Vec3& b) { return {a, a + (b - a) / 3.0f, a + (b - a) * (2.0f / 3.0f), b}; }

// Takes a chain of cubics as 3n + 1 points, neighbours sharing their end point. It uses up three
// ids, id for the object and the next two for its components, so callers must space their ids by
// at least three.
json splineObject(const std::string& name, int id, const std::vector<Vec3>& pts, const char* profile) {
  json positions = json::array(), rotations = json::array(), normals = json::array(), modes = json::array();
  for (const Vec3& p : pts) {
    positions.push_back(vec(p));
    rotations.push_back({0, 0, 0, 1});
  }
  // Positions and rotations go with every control point, but normals and modes only with the knots
  // between curves: four points make one cubic and therefore two entries.
  for (size_t i = 0; i <= (pts.size() - 1) / 3; ++i) {
    normals.push_back({0, 1, 0});
    modes.push_back(0);
  }
  json o = {{"name", name},
            {"id", id},
            {"components",
             json::array({json{{"type", "Spline"},
                               {"id", id + 1},
                               {"fields",
                                {{"_controlPointsPositions", positions},
                                 {"_controlPointsRotations", rotations},
                                 {"_controlPointsNormals", normals},
                                 {"_modes", modes},
                                 {"_loop", false}}}},
                          json{{"type", "SplineMeshRenderer"},
                               {"id", id + 2},
                               {"fields", {{"_spline", ref(id + 1)}, {"_meshGenerationProfile", profile}}}}})}};
  return o;
}

// The ways through a turnout, straight and diverging, take the guide profile; the main and branch
// profiles are for the track outside it.
constexpr const char* kMainProfile = "track/track_profile.json";
constexpr const char* kGuideProfile = "track/track_guide_profile.json";
constexpr const char* kBranchProfile = "track/track_branch_profile.json";

// Gives the first child of that name, or null when there is none or no children array at all. The
// pointer leads into the array and is good only until something is added to it.
json* child(json& o, const std::string& name) {
  if (!o.contains("children")) return nullptr;
  for (auto& c : o["children"])
    if (c.value("name", "") == name) return &c;
  return nullptr;
}

json cube(const std::string& name, int id, Vec3 pos, Vec3 scale, const char* material) {
  return {{"name", name},
          {"id", id},
          {"position", vec(pos)},
          {"scale", vec(scale)},
          {"components", json::array({json{{"type", "MeshFilter"}, {"fields", {{"mesh", "primitives/cube"}}}},
                                      json{{"type", "MeshRenderer"},
                                           {"fields", {{"materials", {material}}, {"shadowCastingMode", 1}}}}})}};
}

// Cameras, light, ground, the canvas with the map view, the overlay and the route manager.
const char* kFrame = R"({"objects": [
 {"name": "Main Camera", "id": 1, "tag": "MainCamera", "position": [-3.5, 3.5, -4], "rotation": [11.6, 17.8, 0],
  "components": [{"type": "Camera", "id": 101, "fields": {"fieldOfView": 60, "farClipPlane": 1000, "cullingMask": -12289}}]},
 {"name": "Map Camera", "id": 2, "position": [0, 300, 45], "rotation": [90, 0, 0],
  "components": [{"type": "Camera", "id": 102, "fields": {"orthographic": true, "orthographicSize": 50, "farClipPlane": 1000,
   "cullingMask": 12288, "clearFlags": 1, "backgroundColor": [0.16, 0.2, 0.16, 1], "targetTexture": "ui/map_view.json"}}]},
 {"name": "Sun", "id": 3, "position": [0, 20, 0], "rotation": [50, 30, 0],
  "components": [{"type": "Light", "fields": {"type": 0, "color": [1, 0.96, 0.88], "intensity": 1.1, "shadows": 2}}]},
 {"name": "Ground", "id": 4, "position": [0, -0.02, 45], "scale": [12, 1, 12],
  "components": [{"type": "MeshFilter", "fields": {"mesh": "primitives/plane"}},
                 {"type": "MeshRenderer", "fields": {"materials": ["materials/demo_ground.json"], "shadowCastingMode": 0}}]}
], "ui": [
 {"name": "Canvas", "id": 60, "components": [{"type": "Canvas", "fields": {"referenceResolution": [1280, 720], "matchWidthOrHeight": 0.5}}, {"type": "RectTransform"}],
  "children": [
   {"name": "Map", "id": 61, "active": false, "components": [
     {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}},
     {"type": "RawImage", "fields": {"texture": "ui/map_view.json"}},
     {"type": "PinchZoom", "fields": {"_camera": {"ref": 102}, "_renderTexture": "ui/map_view.json", "_minZoom": 15, "_maxZoom": 60,
      "_xMinLimit": -80, "_xMaxLimit": 80, "_zMinLimit": -40, "_zMaxLimit": 130}}]},
   {"name": "Switch Buttons", "id": 62, "components": [{"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}}]}]},
 {"name": "Switch Overlay", "id": 70, "components": [{"type": "TrackSwitchUIManager", "fields": {"camMain": {"ref": 101}, "camMap": {"ref": 102},
   "camMaoZoomMultiplyier": 360, "radius": 500, "btnTemplate": "templates/switch_button.json", "uiParent": {"ref": 62}}}]},
 {"name": "Routes", "id": 80, "components": [{"type": "RouteManager"}]}
]})";

// trackSplines numbers its objects from 100 to 332, a range that overlaps the frame's ids of 1 to
// 102, so the track is renumbered with this offset before the two are joined.
constexpr int kTrackIdOffset = 10000;
constexpr int kTurnoutIds = 30000;

}  // namespace

json trackSplines() {
  json objects = json::array();
  json main = {{"name", "Main line"}, {"id", 100}, {"children", json::array()}};
  int id = 110;
  // The pieces get ids 110, 120 and 130, leaving room for the three that splineObject needs.
  for (const Piece& p : kMainLine) {
    main["children"].push_back(splineObject(p.name, id, straight({0, 0, p.z0}, {0, 0, p.z1}), kMainProfile));
    id += 10;
  }
  objects.push_back(main);
  id = 200;
  for (const Junction& j : kJunctions) {
    const auto curve = branchCurve(j);
    // The last two control points give the direction in which the curve ends, so the straight
    // branch goes on without a kink.
    const Vec3 end = curve.back(), t = platform::math::normalized(curve[3] - curve[2]);
    json o = {{"name", j.name}, {"id", id}, {"children", json::array()}};
    o["children"].push_back(splineObject("Straight", id + 10, straight(j.points, j.points + Vec3(0, 0, kTurnoutLength)),
                                         kGuideProfile));
    o["children"].push_back(splineObject("Diverging", id + 20, curve, kGuideProfile));
    o["children"].push_back(splineObject("Branch", id + 30, straight(end, end + t * kBranchOn), kBranchProfile));
    objects.push_back(o);
    // Junction A has 200 and its pieces 210, 220 and 230; Junction B starts again at 300.
    id += 100;
  }
  return {{"objects", objects}};
}

// Clears `out` first. After a failure the scene text is empty, though meshes of turnouts already
// made may remain in it, so the result is of use only when this returns true.
bool composeScene(const json& bakedTrack, SceneFiles& out, std::string& error) {
  out = SceneFiles{};
  json frame = json::parse(kFrame);
  json objects = frame["objects"];
  json track = bakedTrack.value("objects", json::array());
  tools::renumberIds(track, kTrackIdOffset);
  int nextTurnoutId = kTurnoutIds;
  for (json& o : track) {
    const Junction* j = nullptr;
    for (const Junction& k : kJunctions)
      if (o.value("name", "") == k.name) j = &k;
    // Objects that match no junction, such as the main line, go into the scene as they came from
    // the bake.
    if (!j) {
      objects.push_back(o);
      continue;
    }
    json* straightPiece = child(o, "Straight");
    json* divergingPiece = child(o, "Diverging");
    // splineObject writes no children, so their presence under the diverging piece is the sign
    // that the bake has run. Without this test, raw output of trackSplines would get turnouts but
    // no track.
    if (!straightPiece || !divergingPiece || !divergingPiece->contains("children"))
      return error = std::string(kTrackScene) + ": " + j->name + " is not baked; run bake-track on it", false;

    turnout::TurnoutPlacement p;
    p.name = std::string(j->name) + " turnout";
    p.points = j->points;
    p.heading = {0, 0, 1};
    p.side = j->side;
    p.branch = turnout::sampleBezierChain(branchCurve(*j), 0.5f);
    p.mainLength = kTurnoutLength;
    turnout::TurnoutContent t;
    if (!turnout::makeTurnout(p, kTurnoutFolder, nextTurnoutId, t, error)) return false;
    out.meshes.insert(t.meshes.begin(), t.meshes.end());
    (*divergingPiece)["active"] = false;  // the switch starts set for the main line

    // The switch starts with Activated false, which has to agree with the diverging piece being
    // inactive. The straight piece comes first in the list and the diverging one second.
    json sw = {{"type", "RailroadSwitch_v3"},
               {"fields",
                {{"Activated", false},
                 {"_railsColliders", json::array({ref((*straightPiece)["id"].get<int>()), ref((*divergingPiece)["id"].get<int>())})}}}};
    turnout::wireToSwitch(sw["fields"], t);
    const float s = static_cast<float>(j->side);
    // Adding to this array can move its elements, which leaves straightPiece and divergingPiece
    // dangling. Both are therefore used up above, before the first push_back.
    json& kids = o["children"];
    kids.push_back({{"name", "Switch"}, {"id", j->switchId}, {"components", json::array({sw})}});
    kids.push_back(t.object);
    json sign = {{"name", "Sign"},
                 {"id", j->signId},
                 {"position", vec(j->sign)},
                 {"components", json::array({json{{"type", "TrackSwitchSignPos"},
                                                  {"fields", {{"railroadSwitch", ref(j->switchId)}}}}})},
                 {"children", json::array({cube("Post", j->signId + 1, {0, 1.5f, 0}, {0.2f, 3, 0.2f},
                                                "materials/demo_white.json")})}};
    kids.push_back(sign);
    // Trains anywhere over the blades or the frog hold the switch.
    kids.push_back({{"name", "Occupancy"},
                    {"id", j->occupancyId},
                    {"position", vec(j->points + Vec3(s * 1.5f, 1.5f, 0.5f * kTurnoutLength))},
                    {"components", json::array({json{{"type", "BoxCollider"},
                                                      {"fields", {{"size", vec({7.0f, 3.0f, kTurnoutLength})},
                                                                  {"isTrigger", true}}}},
                                                 json{{"type", "TrackSwitchCkecker"},
                                                      {"fields", {{"pSwitch", ref(j->switchId)}}}}})}});
    objects.push_back(o);
  }
  for (auto& u : frame["ui"]) objects.push_back(u);
  out.sceneText = json{{"objects", objects}}.dump(1) + "\n";
  return true;
}

}  // namespace switchdemo
