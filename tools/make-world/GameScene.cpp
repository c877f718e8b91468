/*
 * Builds the driving scene as JSON from the baked world: switchable rails, track zones, driver
 * panel, cameras and train. Rails are cut first, because the switches refer to the cut pieces by
 * id. Objects point at one another through integer ids from separate ranges, so a new id must stay
 * clear of the others. Positions come from the plan, and MainLine turns distances along the loop
 * into points on it. Parts are assembled separately and copied into one list, which the later add
 * and compose steps extend. The scene text is stored at the very end.
 */
#include "GameScene.h"

#include "LocalLine.h"
#include "SplineLine.h"
#include "TurntableYard.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "CabView.h"
#include "CargoPoints.h"
#include "ContentIds.h"
#include "GameModes.h"
#include "PhotoAndFreeLook.h"
#include "SceneJson.h"
#include "Services.h"
#include "Turnout.h"
#include "WagonPanel.h"
#include "platform/core/Content.h"
#include "world/Bezier.h"

namespace worldgen {

using platform::json;
using platform::Vec3;

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr int kExt = 6;        // samples the baked centre lines run past a strip's ends (3 m)
constexpr int kThrown = 88;    // samples of a switch's own pieces past its points (44 m)
constexpr int kMapLayer = 12;  // the baker's minimap strips
constexpr int kWorldIds = 1000000;  // the world's ids move up here, clear of the game's own
constexpr float kRideHeight = 0.6f + 1.5f;  // running surface above the spline, templates' origin above it
constexpr float kFarClip = 1400.0f;  // past the fog's end, so the world's edge is never seen

using namespace tools::scene;

// Yaw in degrees from +z towards +x: (0,0,1) gives 0 and (1,0,0) gives 90, the yaw the train is
// placed with. The y part is ignored, so a graded tangent gives the same yaw as a level one.
float yawOf(Vec3 t) { return std::atan2(t.x, t.z) * 180.0f / kPi; }

// ---- the driver panel --------------------------------------------------------------------------

const json BL = {0, 0}, BR = {1, 0}, TL = {0, 1}, TR = {1, 1}, BC = {0.5, 0};
const json kButtonColour = {0.16, 0.2, 0.27, 0.9};

json label(const char* name, json anchor, json pos, json size, const std::string& caption, int fontSize, bool bold = false,
           int id = 0) {
  json o = {{"name", name}, {"components", {pinned(anchor, pos, size), text(caption, fontSize, {.bold = bold})}}};
  if (id) o["id"] = id;
  return o;
}

json button(const std::string& name, json anchor, json pos, json size, const std::string& caption, json calls) {
  return tools::scene::button(name, pinned(anchor, pos, size), image(kButtonColour), calls, labelChild(caption, 24));
}

// Takes two ids from `nextId` for the fill and the handle, because the Slider points at them
// through refs; `id` belongs to the slider itself. The throttle keeps whole steps from 0 to 8,
// while the brake passes false to take values between 0 and 1.
json vslider(const char* name, int id, int& nextId, json anchor, json pos, json size, float lo, float hi, float value,
             json colour, bool whole = true) {
  const int fill = nextId++, handle = nextId++;
  return {{"name", name},
          {"id", id},
          {"components",
           {pinned(anchor, pos, size), image({0.12, 0.14, 0.18, 0.9}),
            {{"type", "Slider"},
             {"fields",
              {{"direction", 2}, {"minValue", lo}, {"maxValue", hi}, {"wholeNumbers", whole}, {"value", value},
               {"fillRect", {{"ref", fill}}}, {"handleRect", {{"ref", handle}}}}}}}},
          {"children",
           {{{"name", "Fill"}, {"id", fill}, {"components", {rect({0, 0}, {1, 0}, {0.5, 0.5}, {0, 0}, {0, 0}), image(colour, false)}}},
            {{"name", "Handle"},
             {"id", handle},
             {"components", {rect({0, 0}, {1, 0}, {0.5, 0.5}, {0, 0}, {16, 12}), image(kWhite, false)}}}}}};
}

// Ids of the game's own objects (the world's sit above kWorldIds).
enum : int {
  // The blocks are packed: the ten names from THROTTLE fill 910 to 919, and an eleventh would
  // collide with CHASE. Derived ids are taken as well: 940 upwards for the wagon choices, SPAWNER
  // + 50 = 953 for the locomotive's start, and several names plus 100.
  CAMS = 900, PANEL, WAGON_PANEL, SPAWNER, KEYSWITCH,
  THROTTLE = 910, REVERSER, BRAKE, AUTO, SPEED, LIMIT, WEIGHT, POWER, SLOPE, NEEDLE,
  CHASE = 920, ORBIT, SIDE, FRONT,
  MAIN_CAMERA = 990, MAP_CAMERA, MAP_VIEW, SWITCH_BUTTONS, MAP_TOGGLE,
};

// ---- the main line, by distance from the loop's start ----------------------------------------

struct MainLine {
  struct Sample {
    Vec3 p, t;
    // Running sum of the straight chords between samples, from the loop's start. It never falls,
    // which the binary search in at() relies on.
    float s;
  };
  std::vector<Sample> samples;
  // Index i means the same curve here, in `curved` and in plan.curves; the speed limits rely on
  // that.
  std::vector<std::pair<float, float>> pieces;  // each track piece's start and end
  std::vector<bool> curved;
  explicit MainLine(const Plan& plan) {
    float s = 0;
    for (auto& c : plan.curves) {
      const float from = s;
      Vec3 prev = c[0];
      // Curves after the first skip i = 0, which is the last point of the curve before, so two
      // curves give 101 + 100 = 201 samples. The curves must join up: a gap between them would not
      // be counted in `s`.
      for (int i = samples.empty() ? 0 : 1; i <= 100; ++i) {
        float u = float(i) / 100;
        Vec3 q = Varnock::Splines::Bezier::GetPoint(c[0], c[1], c[2], c[3], u);
        Vec3 d = Varnock::Splines::Bezier::GetFirstDerivative(c[0], c[1], c[2], c[3], u);
        s += glm::length(q - prev);
        prev = q;
        // Dropping y before normalising makes `t` a pure heading. A sample with no horizontal
        // derivative would give NaN, so a curve's end must not coincide with the control point
        // next to it.
        samples.push_back({q, glm::normalize(Vec3(d.x, 0, d.z)), s});
      }
      pieces.push_back({from, s});
      // In plan: a graded straight is still straight.
      const Vec3 a = glm::normalize(Vec3(c[1].x - c[0].x, 0, c[1].z - c[0].z));
      const Vec3 b = glm::normalize(Vec3(c[3].x - c[2].x, 0, c[3].z - c[2].z));
      // 0.9999 is the cosine of about 0.8 degrees, so a piece whose ends differ by more counts as
      // curved. A piece that bends out and back to its first heading counts as straight.
      curved.push_back(glm::dot(a, b) < 0.9999f);
    }
  }
  float length() const { return samples.back().s; }
  Sample at(float s) const {
    // fmod keeps the sign of `s`, so the length is added and wrapped once more: on a 2000 m loop
    // -10 becomes 1990 and 2010 becomes 10. The result is the first sample at or beyond that
    // distance, without interpolation.
    s = std::fmod(std::fmod(s, length()) + length(), length());
    auto it = std::lower_bound(samples.begin(), samples.end(), s, [](const Sample& a, float v) { return a.s < v; });
    return it == samples.end() ? samples.back() : *it;
  }
};

// ---- rail collider pieces ----------------------------------------------------------------------

struct Centre {
  // Both pointers look into the scene's JSON and own nothing. `object` is an element of the
  // track's children array and must not be used once that array has grown; `fields` lies deeper,
  // inside the components, and survives that.
  json* object = nullptr;  // the baked collider object
  const json* fields = nullptr;
  int count() const { return int((*fields)["positions"].size()); }
  Vec3 position(int i) const {
    auto& p = (*fields)["positions"][i];
    return Vec3(p[0].get<float>(), p[1].get<float>(), p[2].get<float>());
  }
  Vec3 tangent(int i) const {
    auto& p = (*fields)["tangents"][i];
    return Vec3(p[0].get<float>(), p[1].get<float>(), p[2].get<float>());
  }
};

// The baked rail collider under a track object.
bool colliderOf(json& track, Centre& out) {
  // Settles on the first RailCollider among the direct children: if that one is malformed the
  // answer is false, even when a later child holds a good one. `out` is written only on success.
  if (!track.is_object() || !track.contains("children")) return false;
  if (!track["children"].is_array()) return false;
  for (auto& c : track["children"]) {
    if (!c.is_object() || !c.contains("components") || !c["components"].is_array()) continue;
    for (auto& comp : c["components"])
      if (comp.value("type", "") == "RailCollider") {
        // A centre line to cut: positions, tangents and ups, one each per sample.
        const json& f = comp["fields"];
        if (!f.is_object()) return false;
        // `positions` has to come first in this list, so that its presence is checked before its
        // size is used to measure the others. Equal lengths let one index serve all three arrays
        // when pieces are cut.
        for (const char* k : {"positions", "tangents", "ups"})
          if (!f.contains(k) || !f[k].is_array() || f[k].size() != f["positions"].size()) return false;
        for (const auto& q : f["positions"])
          if (!q.is_array() || q.size() != 3) return false;
        for (const auto& q : f["tangents"])
          if (!q.is_array() || q.size() != 3) return false;
        out.object = &c;
        out.fields = &f;
        return true;
      }
  }
  return false;
}

// The turnout at a junction's points, drawn from the branch's centre line up to where the
// branch's own track resumes.
bool placeTurnout(const Plan& plan, const Junction& j, const std::string& name, int& nextId, turnout::TurnoutContent& out,
                  std::string& error) {
  const Branch* br = nullptr;
  for (const Branch& b : plan.branches)
    if (b.name == j.branch) br = &b;
  if (!br || br->points.size() < 4) return error = j.name + ": no branch " + j.branch, false;
  // A chain of n cubic pieces shares its joints and has 3n + 1 points, so 7 points give 2, the
  // chain's end in the same units as `branchCut`.
  const float pieces = float((br->points.size() - 1) / 3);
  auto line = turnout::sampleBezierChain(j.branchEnd ? subChain(br->points, j.branchCut, pieces)
                                                     : subChain(br->points, 0.0f, j.branchCut), 0.5f);
  // A branch that ends at this junction runs towards the points. Reversing it makes the line start
  // at the points in both cases, so line.back() below is the far end.
  if (j.branchEnd) std::reverse(line.begin(), line.end());
  turnout::TurnoutPlacement p;
  p.name = name;
  p.points = j.points;
  p.heading = j.towardsFrog();
  const Vec3 right(p.heading.z, 0.0f, -p.heading.x);
  // The sign of the dot product tells on which side the far end lies: for a heading of +z, `right`
  // is +x, so a far end with larger x gives 1. One exactly in line gives -1.
  p.side = glm::dot(line.back() - j.points, right) > 0 ? 1 : -1;
  p.branch = line;
  p.mainLength = j.turnoutLength;
  return turnout::makeTurnout(p, "track/turnouts/game", nextId, out, error);
}

}  // namespace

// Returns false at the first failing step, with the reason in `error`. By then `out` may already
// hold locomotive templates and turnout meshes but no game scene, so a caller has to treat it as
// incomplete.
bool composeGameScene(const std::string& contentDir, const Plan& plan, const json& worldDoc, Output& out,
                      std::string& error) {
  // ---- the locomotives: the stock templates with keyboard driving and a door controller
  for (auto [src, dst] : {std::pair{"templates/locomotive.json", "templates/game_locomotive.json"},
                          std::pair{"templates/electric_locomotive.json", "templates/game_electric_locomotive.json"},
                          std::pair{"templates/steam_locomotive.json", "templates/game_steam_locomotive.json"}}) {
    json doc;
    if (!platform::readJsonFile(contentDir + "/" + src, doc, error)) return false;
    // A template is either a document with an `objects` list, whose first entry is the locomotive,
    // or the bare object. The reference makes the edits below reach `doc` in both cases.
    json& root = doc.contains("objects") ? doc["objects"][0] : doc;
    root["components"].push_back(
        {{"type", "TrainPlayerInput"}, {"fields", {{"enablePlayerInput", false}, {"inputSettings", "settings/train_input.json"}}}});
    root["components"].push_back({{"type", "TrainDoorsController"}});
    for (auto& c : root["components"])
      if (c["type"] == "TrainController_v3") c["fields"]["enginesOn"] = true;  // a newcomer can drive off at once
    // addGameModes looks up the steam template in `out.files` and fails without it, so the
    // templates must be stored before it runs.
    out.files[dst] = doc.dump(1) + "\n";
  }

  // ---- the world, without its own view
  json world = worldDoc;
  tools::renumberIds(world, kWorldIds);
  json objects = json::array();
  json* railway = nullptr;
  for (auto& o : world["objects"]) {
    if (o.value("name", "") == "Main Camera") continue;
    objects.push_back(o);
  }
  // A second pass, because a pointer taken while `objects` was still growing could be left
  // dangling by a later push_back.
  for (auto& o : objects)
    if (o.value("name", "") == "Railway") railway = &o;
  if (!railway) {
    error = "the world scene has no Railway";
    return false;
  }

  // ---- the yard's switches: cut the rail colliders so each switch makes solid only its branch
  int nextId = 3000;
  // Copies samples `from` to `to`, both included, into a new rail collider with an id of its own.
  // Pieces cut at the same sample both contain it, so 0..200 and 200..400 meet without a gap. The
  // baked arrays stay unchanged.
  auto piece = [&](const std::string& name, const Centre& c, int from, int to, bool active) {
    json f = {{"positions", json::array()}, {"tangents", json::array()}, {"ups", json::array()}, {"width", (*c.fields).value("width", 3.2)}};
    for (int i = from; i <= to; ++i)
      for (const char* k : {"positions", "tangents", "ups"}) f[k].push_back((*c.fields)[k][i]);
    return json{{"name", name}, {"id", nextId++}, {"active", active}, {"components", {{{"type", "RailCollider"}, {"fields", f}}}}};
  };
  // Pointers into the Railway's children, sorted by name, so `Track 10` comes before `Track 2`.
  // That array must not be resized while they are in use, which is one reason the main line's
  // pieces go into an object of their own.
  std::map<std::string, json*> tracks;
  if (!(*railway)["children"].is_array()) {
    error = "the world's Railway holds no tracks";
    return false;
  }
  for (auto& t : (*railway)["children"])
    if (t.is_object()) tracks[t.value("name", "")] = &t;
  // The short stretches of visible track between and beyond the turnouts, and the turnouts, change
  // level with the main line's pieces around them, so none drops its sleepers nearer than those.
  const float lodSize = glm::distance(plan.curves.front().front(), plan.curves.front().back());
  auto sizeLods = [&](json& o) {
    for (auto& c : o["components"])
      if (c.value("type", "") == "LODGroup" && c["fields"].is_object())
        c["fields"]["size"] = std::max(c["fields"].value("size", 0.0f), lodSize);
  };
  for (auto& [name, track] : tracks)
    if (name.rfind("Main bed ", 0) == 0 || (name.size() > 4 && name.compare(name.size() - 4, 4, " bed") == 0)) sizeLods(*track);

  struct Span {
    // First and last sample of the stretch a switch controls, its points at one end: at `lo` when
    // the branch side lies ahead in track order, at `hi` otherwise. The kExt overlap is added
    // later.
    int lo, hi;
    const Junction* junction;
  };
  std::map<std::string, std::vector<Span>> cuts;  // by main-line track piece
  std::map<std::string, std::string> throughOf;   // junction -> the name of its main-line piece
  for (const Junction& j : plan.junctions) {
    bool placed = false;
    for (auto& [name, track] : tracks) {
      if (name.rfind("Track ", 0) != 0) continue;
      Centre c;
      if (!colliderOf(*track, c)) continue;
      int best = -1;
      // Samples lie 0.5 m apart, so points on this line are at most about 0.25 m from one; 0.3
      // leaves some slack and rejects tracks that merely pass nearby. The loop skips the outer
      // kExt samples, which run past the strip's own ends.
      float bestD = 0.3f;
      for (int i = kExt; i < c.count() - kExt; ++i) {
        Vec3 q = c.position(i);
        float d = glm::length(glm::vec2(q.x - j.points.x, q.z - j.points.z));
        if (d < bestD) bestD = d, best = i;
      }
      if (best < 0) continue;
      Vec3 lt = c.tangent(best);
      // With the points at sample 200, a branch side ahead gives the span 200..288, and one behind
      // gives 112..200. `branchEnd` flips the test because such a branch lies against the
      // junction's heading.
      const bool ahead = (glm::dot(lt, j.heading) > 0) == !j.branchEnd;  // the branch side, in track order
      Span sp{ahead ? best : best - kThrown, ahead ? best + kThrown : best, &j};
      // The through piece reaches kExt samples beyond the span on both sides. On a track of 300
      // samples, points with the branch ahead can be at 205 at most: 205 + 88 + 6 = 299.
      if (sp.lo - kExt < 0 || sp.hi + kExt > c.count() - 1) continue;  // try the neighbouring piece
      cuts[name].push_back(sp);
      placed = true;
      break;
    }
    if (!placed) {
      error = j.name + ": no single track piece holds its points and the 44 m past them";
      return false;
    }
  }
  json mainRails = {{"name", "Main line rails"}, {"children", json::array()}};
  std::map<std::string, int> throughId;
  for (auto& [name, spans] : cuts) {
    Centre c;
    colliderOf(*tracks[name], c);
    (*c.object)["active"] = false;  // replaced by the pieces below
    // `cursor` moves forward through the track, so the spans have to come in track order. They
    // must not overlap either, or the plain rails between them would have no samples.
    std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.lo < b.lo; });
    int cursor = 0, k = 1;
    // For 700 samples and one span 200..288 this makes rails 0..200 and through rails 194..294,
    // and the piece after the loop takes 288..699. The 6 shared samples on either side carry solid
    // rail across the joints.
    for (const Span& sp : spans) {
      mainRails["children"].push_back(piece(name + " rails " + std::to_string(k++), c, cursor, sp.lo, true));
      json through = piece(sp.junction->name + " through rails", c, sp.lo - kExt, sp.hi + kExt, true);
      throughId[sp.junction->name] = through["id"];
      mainRails["children"].push_back(through);
      cursor = sp.hi;
    }
    mainRails["children"].push_back(piece(name + " rails " + std::to_string(k), c, cursor, c.count() - 1, true));
  }
  // Each branch: its own rails, and at each end that meets a switch a piece that the switch throws.
  std::map<std::string, int> divergingId;
  for (const Branch& br : plan.branches) {
    auto it = tracks.find(br.name);
    Centre c;
    if (it == tracks.end() || !colliderOf(*it->second, c)) {
      error = br.name + ": the world has no baked rail collider for this branch";
      return false;
    }
    (*c.object)["active"] = false;
    const int m = c.count();
    bool start = false, end = false;
    for (auto& j : plan.junctions)
      if (j.branch == br.name) (j.branchEnd ? end : start) = true;
    // With 400 samples and switches at both ends: points rails 0..100, plain rails 94..305, far
    // points rails 299..399. Such a branch needs at least 189 samples, or `hi` falls below `lo`.
    const int lo = start ? kThrown + kExt : 0, hi = end ? m - 1 - kThrown - kExt : m - 1;
    // Adding to this array can move the baked object that c.object points at, which is why that
    // object is switched off before the first push.
    json& kids = (*it->second)["children"];
    if (start) {
      // Starts inactive because the switches start unthrown; otherwise both ways would be solid at
      // the points. Its id is kept under the branch name plus `/start`, a key the junction loop
      // below rebuilds.
      kids.push_back(piece(br.name + " points rails", c, 0, lo + kExt, false));
      divergingId[br.name + "/start"] = kids.back()["id"];
    }
    kids.push_back(piece(br.name + " rails", c, lo, hi, true));
    if (end) {
      kids.push_back(piece(br.name + " far points rails", c, hi - kExt, m - 1, false));
      divergingId[br.name + "/end"] = kids.back()["id"];
    }
  }
  // Growing `objects` may move the Railway, so the `railway` pointer is not to be used from here
  // on.
  objects.push_back(mainRails);

  auto cube = [&](const char* name, Vec3 pos, Vec3 scale, const char* material, float yaw) {
    return json{{"name", name},
                {"position", vec(pos)},
                {"rotation", {0, yaw, 0}},
                {"scale", vec(scale)},
                {"components",
                 {{{"type", "MeshFilter"}, {"fields", {{"mesh", "primitives/cube"}}}},
                  {{"type", "MeshRenderer"}, {"fields", {{"materials", {material}}, {"shadowCastingMode", 1}}}}}}};
  };
  // A trigger box standing on the formation at `at`, its length along `heading`.
  auto trigger = [&](const std::string& name, Vec3 at, Vec3 heading, Vec3 size, json comps, float lift = 2.1f) {
    // The collider comes first and the components that react to it follow. `lift` raises the
    // centre by 2.1 m, so a box 4 m high reaches from 0.1 m to 4.1 m above `at`.
    json c = json::array({{{"type", "BoxCollider"}, {"fields", {{"size", vec(size)}, {"isTrigger", true}}}}});
    for (auto& x : comps) c.push_back(x);
    return json{{"name", name}, {"id", nextId++}, {"position", vec(at + Vec3(0, lift, 0))}, {"rotation", {0, yawOf(heading), 0}},
                {"components", c}};
  };

  // Turnout parts count from 8000, clear of `nextId` from 3000, the panel from 5000 and the game
  // modes from 6600 and 6700.
  int turnoutIds = 8000;
  for (const Junction& j : plan.junctions) {
    const int sw = nextId++;
    // The lookup yields 0 for a branch the plan does not hold; placeTurnout then fails for the
    // same reason, so the 0 never reaches the finished scene.
    const int diverging = divergingId[j.branch + (j.branchEnd ? "/end" : "/start")];
    const Vec3 t = j.heading, side(-t.z, 0, t.x);  // to the right of the direction of travel
    // The sign stands beside the points on the side trains meet them from.
    const Vec3 sign = j.points + side * 4.0f + t * (j.branchEnd ? 6.0f : -6.0f);
    // Puts the occupancy box on the branch's side of the points. Its centre is 14 m along and it
    // is 34 m long, so it covers from 3 m before the points to 31 m past them.
    const float along = j.branchEnd ? -1.0f : 1.0f;
    const std::string stem = j.name.substr(0, j.name.rfind(" switch"));
    turnout::TurnoutContent turnoutContent;
    if (!placeTurnout(plan, j, stem + " turnout", turnoutIds, turnoutContent, error)) return false;
    out.binary.insert(turnoutContent.meshes.begin(), turnoutContent.meshes.end());
    sizeLods(turnoutContent.object);
    // First the through rails, which start active, then the diverging rails, which start inactive,
    // so the colliders agree with Activated being false before the switch is first thrown. The
    // turnout's wiring must be added before the push_back below copies these fields.
    json switchFields = {{"Activated", false}, {"_railsColliders", {{{"ref", throughId[j.name]}}, {{"ref", diverging}}}}};
    turnout::wireToSwitch(switchFields, turnoutContent);
    objects.push_back(
        {{"name", stem + " junction"},
         {"children",
          {{{"name", "Switch"},
            {"id", sw},
            {"components", {{{"type", "RailroadSwitch_v3"}, {"fields", switchFields}}}}},
           turnoutContent.object,
           {{"name", "Sign"},
            {"position", vec(sign)},
            {"rotation", {0, yawOf(t), 0}},
            {"components", {{{"type", "TrackSwitchSignPos"}, {"fields", {{"railroadSwitch", {{"ref", sw}}}}}}}},
            {"children",
             {cube("Post", {0, 1.5f, 0}, {0.2f, 3, 0.2f}, "materials/demo_white.json", 0),
              cube("Plate", {0, 3.1f, 0}, {0.9f, 0.6f, 0.08f}, "materials/demo_yellow.json", 0)}}},
           trigger("Occupancy", j.points + t * (14 * along), t, {9, 4, 34},
                   {{{"type", "TrackSwitchCkecker"}, {"fields", {{"pSwitch", {{"ref", sw}}}}}}})}}});
  }
  for (const BufferStop& b : plan.bufferStops) {
    // The stopper box ends 1.5 m past `at` and the buffer's near face stands at 4.5 m, so 3 m lie
    // between the trigger and the visible block.
    const Vec3 t = b.heading;
    objects.push_back({{"name", b.branch + " buffer stop"},
                       {"children",
                        {trigger("Stopper", b.at, t, {4, 4, 3}, {{{"type", "TrainStopperBox"}}}),
                         cube("Buffer", b.at + t * 5.0f + Vec3(0, 1.2f, 0), {3.2f, 1.6f, 1}, "materials/demo_yellow.json", yawOf(t)),
                         cube("Buffer beam", b.at + t * 5.6f + Vec3(0, 0.5f, 0), {3.6f, 1.0f, 0.3f},
                              "materials/world/girder.json", yawOf(t))}}});
  }

  // ---- track zones: speed limits before curves and the yard, horns before the bridge and the
  // yard, the bell through the platform
  const MainLine line(plan);
  json zones = {{"name", "Track zones"}, {"children", json::array()}};
  auto zone = [&](const std::string& name, float s, json comps) {
    auto q = line.at(s);
    zones["children"].push_back(trigger(name, q.p, q.t, {4, 4, 3}, comps));
  };
  auto limit = [&](float s, int kph) {
    zone("Speed limit " + std::to_string(kph), s,
         {{{"type", "SpeedLimitBox"}, {"fields", {{"speedLimit", kph}, {"realLimit", kph}}}}});
  };
  const float yardEnd = 560;  // the yard's pieces lie on the first 520 m of the loop
  // Neighbouring curved pieces form one bend: its first piece is handled here, the rest are
  // skipped, and `k` runs on to the last of them.
  for (std::size_t i = 0; i < line.pieces.size(); ++i) {
    if (!line.curved[i] || (i > 0 && line.curved[i - 1])) continue;
    std::size_t k = i;
    while (k + 1 < line.pieces.size() && line.curved[k + 1]) ++k;
    const auto& c = plan.curves[i];
    const Vec3 a = c[1] - c[0], b = c[3] - c[2];
    // Rounding can push the dot product of two unit vectors just over 1, where acos gives NaN; the
    // clamp prevents that.
    const float turn = std::acos(std::clamp(glm::dot(glm::normalize(Vec3(a.x, 0, a.z)), glm::normalize(Vec3(b.x, 0, b.z))), -1.0f, 1.0f));
    // Radius is arc length over turning angle, taken from the bend's first piece alone: 300 m
    // through 90 degrees is 300 / 1.571 = 191 m and gives 50, while 400 m gives 255 m and 60. The
    // lower bound keeps the division finite.
    const float radius = (line.pieces[i].second - line.pieces[i].first) / std::max(turn, 1e-3f);
    const int kph = radius < 200 ? 50 : radius < 300 ? 60 : 70;
    // One limit stands 50 m outside either end, so a train meets it whichever way it runs.
    // Positions inside the yard or past the end of the lap are left out, as the yard has limits of
    // its own.
    const float before = line.pieces[i].first - 50, after = line.pieces[k].second + 50;
    if (before > yardEnd) limit(before, kph);
    if (after < line.length()) limit(after, kph);
  }
  limit(40, 40);  // into the yard from the west and from the east
  limit(yardEnd, 40);
  for (float s : {line.length() - 150, yardEnd + 90, plan.bridgeFrom - 150, plan.bridgeTo + 150})
    zone("Horn zone", s, {{{"type", "HonkZone_v3"}}});
  // The zones mirror each other, so both directions work: for a platform from 100 to 200 the off
  // zones are at 10 and 290, the on zones at 70 and 230. A train crosses off, on, on, off.
  for (auto [x, on] : {std::pair{plan.platformFrom - 30, true}, std::pair{plan.platformFrom - 90, false},
                       std::pair{plan.platformTo + 30, true}, std::pair{plan.platformTo + 90, false}})
    zone(on ? "Bell zone" : "Bell off zone", x, {{{"type", "BellZone"}, {"fields", {{"_triggerType", on ? 0 : 1}}}}});
  objects.push_back(zones);
  objects.push_back(cargoPoints(plan, nextId, out));

  // ---- the town, on the level ground shaped for it behind the platform
  objects.push_back({{"name", "Town"}, {"template", "templates/town/town.json"}, {"position", vec(plan.townAt)}});

  // ---- the panel
  json panel = json::array();
  // Children draw in order, so this backdrop has to come before the labels that lie on it.
  panel.push_back({{"name", "Gauges"},
                   {"components",
                    {rect(TL, TL, {0, 1}, {16, -16}, {330, 250}), image({0.05, 0.06, 0.08, 0.72})}}});
  panel.push_back(label("Speed", TL, {130, -70}, {220, 90}, "00.0", 72, true, SPEED));
  panel.push_back(label("Speed unit", TL, {285, -88}, {80, 40}, "km/h", 24));
  panel.push_back(label("Limit label", TL, {80, -140}, {130, 34}, "LIMIT", 22));
  panel.push_back(label("Limit", TL, {190, -140}, {90, 34}, "40", 28, true, LIMIT));
  panel.push_back(label("Weight label", TL, {80, -176}, {130, 30}, "WEIGHT t", 20));
  panel.push_back(label("Weight", TL, {210, -176}, {130, 30}, "0", 22, false, WEIGHT));
  panel.push_back(label("Power label", TL, {80, -206}, {130, 30}, "POWER", 20));
  panel.push_back(label("Power", TL, {210, -206}, {130, 30}, "0", 22, false, POWER));
  panel.push_back(label("Slope label", TL, {80, -236}, {130, 30}, "SLOPE", 20));
  panel.push_back(label("Slope", TL, {200, -236}, {110, 30}, "0.00\u00b0", 22, false, SLOPE));
  panel.push_back({{"name", "Slope needle"},
                   {"id", NEEDLE},
                   {"components", {pinned(TL, {300, -236}, {50, 6}), image({1, 0.8, 0.2, 1})}}});
  int uiIds = 5000;
  panel.push_back(label("Throttle label", BL, {90, 386}, {150, 34}, "THROTTLE", 22, true));
  panel.push_back(vslider("Throttle", THROTTLE, uiIds, BL, {90, 210}, {80, 300}, 0, 8, 0, {0.2, 0.8, 0.3, 1}));
  panel.push_back(label("Reverser label", BL, {215, 310}, {130, 34}, "FWD", 22, true));
  panel.push_back(vslider("Reverser", REVERSER, uiIds, BL, {215, 210}, {80, 160}, -1, 1, 1, {0.3, 0.6, 1.0, 1}));
  panel.push_back(label("Reverser back label", BL, {215, 110}, {130, 34}, "REV", 22, true));
  panel.push_back(label("Brake label", BR, {-90, 382}, {150, 34}, "BRAKE", 22, true));
  panel.push_back(vslider("Brake", BRAKE, uiIds, BR, {-90, 210}, {80, 300}, 0, 1, 0, {0.9, 0.25, 0.2, 1}, false));
  json autoBrakes = toggle("Automatic brakes", BR, {-250, 120}, AUTO + 100, true, "AUTO BRAKE", nullptr);
  autoBrakes["id"] = AUTO;
  panel.push_back(autoBrakes);
  // Starts off, in step with `enablePlayerInput` being false in the locomotive templates.
  panel.push_back(toggle("Keyboard driving", BR, {-250, 200}, KEYSWITCH + 100, false, "KEYBOARD",
                         {dynamicCall(KEYSWITCH, "KeyboardDrivingSwitch", "SetKeyboard")}));
  // Bottom centre: the cab's one-shot actions.
  const std::pair<const char*, const char*> actions[] = {
      {"ENGINE", "ToggleEngine"}, {"LIGHTS", "ToggleLights"}, {"HORN", "Honk"}, {"BELL", "ToggleBell"}, {"DOOR", "CabinDoor"}};
  // The count has to match `actions`. The centres run -300, -150, 0, 150, 300, and at 136 wide the
  // buttons leave gaps of 14.
  for (int i = 0; i < 5; ++i) {
    std::string title = actions[i].first;
    std::transform(title.begin() + 1, title.end(), title.begin() + 1, [](char ch) { return char(std::tolower(ch)); });
    panel.push_back(button(title + " button", BC, {-300 + 150 * i, 50}, {136, 70}, actions[i].first,
                           {call(PANEL, "DemoUI_v3", actions[i].second)}));
  }
  // Top right: cameras and the vehicle they follow.
  const std::pair<const char*, const char*> camButtons[] = {{"CAM \u25c0", "NextCam"}, {"CAM \u25b6", "PreviousCam"}};
  for (int i = 0; i < 2; ++i)
    panel.push_back(button(std::string(camButtons[i].second) + " button", TR, {-230 + 150 * i, -50}, {136, 70},
                           camButtons[i].first,
                           {call(CAMS, "CamController", camButtons[i].second), call(CAMS, "CamController", "SetCam")}));
  const std::pair<const char*, const char*> carButtons[] = {{"CAR \u25c0", "NextWagon"}, {"CAR \u25b6", "PreviousWagon"}};
  for (int i = 0; i < 2; ++i)
    panel.push_back(button(std::string(carButtons[i].second) + " button", TR, {-230 + 150 * i, -130}, {136, 70},
                           carButtons[i].first, {call(CAMS, "CamController", carButtons[i].second)}));
  const WagonPanelContent wagonColumn = wagonPanel(uiIds, out.files);
  for (const json& o : wagonColumn.screen) panel.push_back(o);
  // The map view under everything else, and the switch buttons over it.
  Vec3 lo(1e9f), hi(-1e9f);
  // A cubic Bezier curve stays within the hull of its control points, so a box round those also
  // holds the track, without sampling it.
  for (auto& c : plan.curves)
    for (auto& q : c) lo = glm::min(lo, q), hi = glm::max(hi, q);
  const Vec3 mid = (lo + hi) * 0.5f;
  // Half of the longer side plus a margin of 60: an extent of 800 by 400 gives 460. It is both the
  // map camera's size and the widest zoom, so the two stay in step.
  const float half = std::max(hi.x - lo.x, hi.z - lo.z) * 0.5f + 60;
  // Both inserts go to the front, so the later one, the map, ends up first and is drawn beneath
  // the switch buttons and the rest.
  panel.insert(panel.begin(),
               json{{"name", "Switch Buttons"}, {"id", SWITCH_BUTTONS}, {"components", {filling()}}});
  panel.insert(panel.begin(),
               json{{"name", "Map"},
                {"id", MAP_VIEW},
                {"active", false},
                {"components",
                 {filling(),
                  {{"type", "RawImage"}, {"fields", {{"texture", "ui/map_view.json"}}}},
                  {{"type", "PinchZoom"},
                   {"fields",
                    {{"_camera", {{"ref", MAP_CAMERA}}}, {"_renderTexture", "ui/map_view.json"}, {"followTarget", false},
                     {"_minZoom", 40}, {"_maxZoom", half}, {"_xMinLimit", lo.x - 60}, {"_xMaxLimit", hi.x + 60},
                     {"_zMinLimit", lo.z - 60}, {"_zMaxLimit", hi.z + 60}}}}}}});
  panel.push_back(button("Map button", TR, {-80, -210}, {136, 70}, "MAP", {call(MAP_TOGGLE, "MapViewToggle", "ToggleMap")}));

  // The canvas takes a copy of `panel`; later additions, such as the pause button, have to go to
  // the canvas's own children.
  json canvas = {{"name", "Canvas"},
                 {"components",
                  {{{"type", "Canvas"}, {"fields", {{"referenceResolution", {1280, 720}}, {"matchWidthOrHeight", 1.0}, {"sortOrder", 0},
                                                       {"fitReferenceInside", true}}}},
                   {{"type", "RectTransform"}}}},
                 {"children", panel}};
  // Stands at the scene's root and reaches the sliders and texts on the canvas through refs, so an
  // id must change in both places. The limit of 40 equals the text first shown beside LIMIT.
  json panelObj = {{"name", "Driver panel"},
                   {"id", PANEL},
                   {"components",
                    {{{"type", "DemoUI_v3"},
                      {"fields",
                       {{"accelerationSlider", {{"ref", THROTTLE}}}, {"directionSlider", {{"ref", REVERSER}}},
                        {"brakeSlider", {{"ref", BRAKE}}}, {"automaticBrakes", {{"ref", AUTO}}}, {"speedText", {{"ref", SPEED}}},
                        {"cam", {{"ref", CAMS}}}, {"speedLimit", 40}, {"txtSpeedLimit", {{"ref", LIMIT}}},
                        {"txtTrainWeight", {{"ref", WEIGHT}}}, {"txtTrainPower", {{"ref", POWER}}},
                        {"txtTrainSlope", {{"ref", SLOPE}}}, {"trainSlopeNeedle", {{"ref", NEEDLE}}}}}}}}};

  // ---- cameras: every rig looks at the vehicle it follows
  const json lens = {{"fieldOfView", 55}, {"farClipPlane", kFarClip}};
  json lens50 = lens;
  lens50["fieldOfView"] = 50;
  // All four share priority 10 and three start inactive, so the chase rig gives the opening view.
  // A new rig also has to be listed in the CamController below.
  json rigs = json::array(
      {{{"name", "Chase rig"},
        {"id", CHASE},
        {"components",
         {{{"type", "VirtualCamera"}, {"fields", {{"priority", 10}, {"followOffset", {6, 6, -26}}, {"damping", {0.3, 0.3, 0.6}}, {"lens", lens}}}}}}},
       {{"name", "Orbit rig"},
        {"id", ORBIT},
        {"active", false},
        {"components",
         {{{"type", "FreeLookCamera"},
           {"fields",
            {{"priority", 10}, {"lowOrbit", {{"height", 1.5}, {"radius", 14}}}, {"middleOrbit", {{"height", 7}, {"radius", 24}}},
             {"highOrbit", {{"height", 20}, {"radius", 18}}},
             {"verticalAxis", {{"value", 0.5}, {"maxSpeed", 0.7}, {"inputName", "Mouse Y"}}},
             {"horizontalAxis", {{"value", 30}, {"maxSpeed", 100}, {"inputName", "Mouse X"}}}, {"lens", lens}}}}}}},
       {{"name", "Side rig"},
        {"id", SIDE},
        {"active", false},
        {"components",
         {{{"type", "VirtualCamera"}, {"fields", {{"priority", 10}, {"followOffset", {18, 3.5, 4}}, {"damping", {0.2, 0.2, 0.2}}, {"lens", lens50}}}}}}},
       {{"name", "Front rig"},
        {"id", FRONT},
        {"active", false},
        {"components",
         {{{"type", "VirtualCamera"}, {"fields", {{"priority", 10}, {"followOffset", {-4, 5, 32}}, {"damping", {0.2, 0.2, 0.2}}, {"lens", lens50}}}}}}}});
  json cameras = {{"name", "Cameras"},
                  {"id", CAMS},
                  {"components",
                   {{{"type", "CamController"},
                     {"fields",
                      {{"cams", {{{"ref", CHASE}}, {{"ref", ORBIT}}, {{"ref", SIDE}}, {{"ref", FRONT}}}},
                       {"freeLook", {{{"ref", ORBIT}}}},
                       {"vcs", {{{"ref", CHASE}}}}}}},
                    {{"type", "CameraManager"}}}}};
  const Vec3 start = plan.trainStart;
  // The object has id 1090 and its Camera component 990. The switch overlay refers to the
  // component and the map toggle to the object, so the two must not be swapped.
  json mainCamera = {{"name", "Main Camera"},
                     {"id", MAIN_CAMERA + 100},
                     {"tag", "MainCamera"},
                     {"position", vec(start + Vec3(-22, 8, 0))},
                     {"components",
                      {{{"type", "Camera"},
                        {"id", MAIN_CAMERA},
                        // Everything but the map's strips, which only the map camera draws.
                        {"fields", {{"fieldOfView", 55}, {"nearClipPlane", 0.3}, {"farClipPlane", kFarClip}, {"clearFlags", 0},
                                    {"cullingMask", ~(1 << kMapLayer)}}}},
                       {{"type", "CameraBrain"}, {"fields", {{"defaultBlend", {{"style", 1}, {"duration", 1.0}}}}}},
                       {{"type", "AudioListener"}}}}};
  // Looks straight down from y = 600 with its far plane at 1000, so it draws what lies above y =
  // -400. It starts inactive, as the map view does, and MapViewToggle refers to both.
  json mapCamera = {{"name", "Map Camera"},
                    {"id", MAP_CAMERA + 100},
                    {"active", false},
                    {"position", {mid.x, 600, mid.z}},
                    {"rotation", {90, 0, 0}},
                    {"components",
                     {{{"type", "Camera"},
                       {"id", MAP_CAMERA},
                       {"fields",
                        {{"orthographic", true}, {"orthographicSize", half}, {"farClipPlane", 1000}, {"cullingMask", 1 << kMapLayer},
                         {"clearFlags", 1}, {"backgroundColor", {0.16, 0.2, 0.16, 1}}, {"targetTexture", "ui/map_view.json"}}}}}}};
  json mapToggle = {{"name", "Map toggle"},
                    {"id", MAP_TOGGLE},
                    {"components",
                     {{{"type", "MapViewToggle"},
                       {"fields", {{"mapView", {{"ref", MAP_VIEW}}}, {"mapCamera", {{"ref", MAP_CAMERA + 100}}}, {"mainCamera", {{"ref", MAIN_CAMERA + 100}}}}}}}}};
  json overlay = {{"name", "Switch Overlay"},
                  {"components",
                   {{{"type", "TrackSwitchUIManager"},
                     {"fields",
                      {{"camMain", {{"ref", MAIN_CAMERA}}}, {"camMap", {{"ref", MAP_CAMERA}}}, {"camMaoZoomMultiplyier", 360},
                       {"radius", 120}, {"btnTemplate", "templates/switch_button.json"}, {"uiParent", {{"ref", SWITCH_BUTTONS}}}}}}}}};

  // ---- the train: the locomotive at the platform heading along the loop, the wagon choices of
  // each segment behind it (couplers 18 m and 14 m apart)
  const std::vector<std::vector<std::string>> segments = {
      {"templates/box_wagon.json", "templates/tank_wagon.json", "templates/hopper_wagon.json"},
      {"templates/tank_wagon.json", "templates/hopper_wagon.json", "templates/box_wagon.json"},
      {"templates/coach.json", "templates/box_wagon.json", "templates/hopper_wagon.json"},
      {"templates/coach.json", "templates/diesel_unit.json"}};
  // The diesel unit is 4 m longer than the 14 m wagons: it stands 2 m further back to meet them.
  auto tailOffset = [](const std::string& t) { return t == "templates/diesel_unit.json" ? 2.0f : 0.0f; };
  const json heading = {0, 90, 0};  // the templates face +z; the yard runs along +x
  json holders = json::array(), wagonSegments = json::array();
  for (std::size_t i = 0; i < segments.size(); ++i) {
    json refs = json::array();
    for (std::size_t k = 0; k < segments[i].size(); ++k) {
      // Segment 2, variant 1 gets 961. Segment 1 has room for variants 0 to 2 only, as 953 is the
      // locomotive's start.
      const int id = 940 + 10 * int(i) + int(k);
      refs.push_back({{"ref", id}});
      // The train faces +x, so the places behind it are at -16, -30, -44 and -58 from the start,
      // or -60 for the diesel unit. The first follows from the locomotive's rear coupler at -9 and
      // half a wagon, 7 m.
      holders.push_back({{"name", "Segment " + std::to_string(i) + " variant " + std::to_string(k)},
                         {"id", id},
                         {"template", segments[i][k]},
                         {"position", vec(start + Vec3(-16.0f - 14.0f * float(i) - tailOffset(segments[i][k]), kRideHeight, 0))},
                         {"rotation", heading}});
    }
    wagonSegments.push_back({{"variantTemplates", refs}});
  }
  // addGameModes finds this object and its component by name, appends the steam locomotive and
  // writes a wagon offset for each entry, so both names must stay as they are.
  json spawner = {{"name", "Train build spawner"},
                  {"id", SPAWNER},
                  {"components",
                   {{{"type", "TrainBuildSpawner"},
                     {"fields",
                      {{"demoUI", {{"ref", PANEL}}},
                       {"locomotives", {"templates/game_locomotive.json", "templates/game_electric_locomotive.json"}},
                       {"locoPos", {{"ref", SPAWNER + 50}}},
                       {"wagonSegments", wagonSegments}}}}}}};

  // Works on the separate parts, so it has to run before they are copied into `scene`; changes
  // made to them later would be lost.
  if (!addCabView(mainCamera, cameras, rigs, canvas, error)) return false;

  json scene = json::array({mainCamera, mapCamera});
  for (auto& o : objects) scene.push_back(o);
  scene.push_back(cameras);
  for (auto& r : rigs) scene.push_back(r);
  // `Wagon choices` is inactive, which keeps the variants under it out of the running scene; the
  // spawner refers to them by id.
  for (json o : {panelObj,
                 json{{"name", "Keyboard switch"}, {"id", KEYSWITCH}, {"components", {{{"type", "KeyboardDrivingSwitch"}}}}},
                 canvas, overlay, json{{"name", "Routes"}, {"components", {{{"type", "RouteManager"}}}}}, mapToggle,
                 wagonColumn.manager,
                 json{{"name", "Task manager"}, {"components", {{{"type", "TaskManager"}}}}},
                 json{{"name", "Locomotive start"}, {"id", SPAWNER + 50}, {"position", vec(start + Vec3(0, kRideHeight, 0))},
                      {"rotation", heading}},
                 json{{"name", "Wagon choices"}, {"active", false}, {"children", holders}}, spawner})
    scene.push_back(o);
  // Needs the canvas and the spawner already in `scene`, because it looks them up by name and
  // fails without them.
  if (!addGameModes(scene, out, error)) return false;
  if (!addPhotoAndFreeLook(scene, error)) return false;
  if (!addServices(contentDir, plan, scene, out, error)) return false;
  // Runs left to right and stops at the first failure, so later steps see what earlier ones added
  // and `error` belongs to the step that failed.
  if (!composeTurntableYard(plan, scene, out.files, error) || !composeLocalLine(contentDir, plan, scene, out.files, error) ||
      !composeSplineLine(contentDir, plan, scene, out.files, error) || !addPassengerDoorButtons(scene, error))
    return false;
  out.files[kGameScene] = json{{"objects", scene}}.dump(1) + "\n";
  return true;
}

}  // namespace worldgen
