/*
 * Builds three playable driving services and fits them into an existing game scene, all as JSON.
 * For each service a fresh ServiceBuilder gathers voice-overs, triggers, markers, vehicles and
 * steps, and its document() turns them into a template stored in the output. Template and scene
 * keep separate ids, so calls that touch scene objects are put aside as numbered action events and
 * later placed in the scene beside a reference to their template. The second half of addServices
 * regroups the canvas, adds the subtitle bar and the end panels, and writes the service list. The
 * scene must already hold the yard's junctions, a Task manager and a Canvas, and failures travel
 * through one shared error string.
 */
#include "Services.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "SceneJson.h"
#include "platform/render/Image.h"
#include "world/Bezier.h"

namespace worldgen {

using platform::json;
using platform::Vec3;

namespace {

using namespace tools::scene;

constexpr float kRide = 2.1f;     // a vehicle template's origin above the spline
constexpr float kMarkerUp = 7.0f;  // a goal marker floats this far above the rails
const json kHeading = {0, 90, 0};  // the yard runs along +x; templates face +z
constexpr const char* kMarkerIcon = "textures/ui/service_marker.png";
constexpr const char* kIconTemplate = "templates/service_marker_icon.json";

// ---- scene panels ------------------------------------------------------------------------------

json centred(json pos, json size) { return pinned({0.5, 0.5}, pos, size); }
// The box is fixed at 220 wide, so buttons in a row need centres further apart than that. The
// finish panel uses steps of 240, which leaves 20 between them and puts the outer edges at 240 +
// 110 = 350, inside the panel box's half width of 360.
json button(const std::string& name, json pos, const std::string& caption, json calls) {
  // The full qualification is needed: this function hides the library's button of the same name,
  // so a bare call would not find the five-argument one.
  return tools::scene::button(name, centred(pos, {220, 72}), image({0.16, 0.2, 0.27, 0.95}, true), calls, labelChild(caption, 24));
}

// Scene ids of the services' own objects, clear of the game scene's.
enum : int {
  // The row counts up from 20000, so ADS is 20009 and the row has to end before 20100, where the
  // services begin. FAILURE + 500 = 20506 is taken as well, by the typewriter component on the
  // failure panel.
  CONTROLS = 20000, MANAGER, GAME_CORE, SUB_BAR, SUB_TEXT, FINISH, FAILURE, FAILURE_TEXT, FAILURE_BUTTONS, ADS,
  SERVICES = 20100,  // + 10 × service
};

// The panels over a finished or failed service: a dimmed screen that takes every tap, a box
// with a title, a line and the buttons.
json panel(const char* name, int id, const char* title, json titleColour, json line, json buttons) {
  // `line` and `buttons` come in as whole child objects so that a caller can give them ids of its
  // own, as the failure panel does. Offsets count from the middle of the box, which reaches 170
  // either way: the title sits at 110, and the callers put their line at 30 and their buttons at
  // -100.
  json box = {{"name", "Box"},
              {"components", {centred({0, 0}, {720, 340}), image({0.06, 0.08, 0.11, 0.94}, true)}},
              {"children",
               {{{"name", "Title"}, {"components", {centred({0, 110}, {680, 60}), text(title, 40, {.colour = titleColour})}}}, line, buttons}}};
  // Starts inactive, so nothing shows until something activates `id`. The dimmer is the root and
  // the box its child, which lets one switch on the root show or hide both.
  return {{"name", name}, {"id", id}, {"active", false}, {"components", {filling(), image({0, 0, 0, 0.45}, true)}}, {"children", {box}}};
}

// ---- pictures ----------------------------------------------------------------------------------

using Paint = std::function<void(int x, int y, std::uint8_t* px)>;
// Calls `paint` once per pixel, row by row, with a pointer to that pixel's four bytes. In a
// 64-wide picture pixel (1, 2) starts at byte (2 * 64 + 1) * 4 = 516. A painter may write a pixel
// several times; the last write stays.
std::vector<std::uint8_t> picture(int w, int h, const Paint& paint) {
  platform::render::Texture t(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) paint(x, y, t.pixels.data() + (std::size_t(y) * w + x) * 4);
  return platform::render::encodePng(t);
}
// Channels run from 0 to 1 and are cut down, not rounded: 0.55 * 255 = 140.25 becomes 140. The
// clamp has to come before the cast, because converting a float beyond the byte's range is
// undefined.
void put(std::uint8_t* px, float r, float g, float b, float a = 1) {
  px[0] = std::uint8_t(std::clamp(r, 0.0f, 1.0f) * 255), px[1] = std::uint8_t(std::clamp(g, 0.0f, 1.0f) * 255);
  px[2] = std::uint8_t(std::clamp(b, 0.0f, 1.0f) * 255), px[3] = std::uint8_t(std::clamp(a, 0.0f, 1.0f) * 255);
}

// A map pin: a round head over a point, orange with a white rim, on a clear ground.
std::vector<std::uint8_t> markerIcon() {
  const int n = 64;
  return picture(n, n, [&](int x, int y, std::uint8_t* px) {
    // Measured from the pixel's centre to the head's centre at (32, 24), so the head of radius 20
    // reaches from y 4 to y 44 and the point ends at y 62. The tip is 18 to either side at y 24
    // and narrows evenly: at y 43, tipY is 19 and the half width 9.
    const float fx = x + 0.5f - n / 2.0f, fy = y + 0.5f - 24.0f;
    const float head = std::sqrt(fx * fx + fy * fy);
    // The tip: a triangle from the head's sides down to the point at the bottom.
    const float tipY = float(y) - 24.0f, halfWidth = 18.0f * (1.0f - tipY / 38.0f);
    const bool inTip = tipY > 0 && tipY < 38 && std::fabs(fx) < halfWidth;
    const bool inside = head < 20 || inTip;
    const bool core = head < 15 || (tipY > 0 && tipY < 30 && std::fabs(fx) < halfWidth - 5);
    // The first match wins, so the tests go from the inside out: white dot, orange body, white
    // rim, clear ground. Straight above the centre, y 12 gives a head distance of about 11.5 and
    // is orange, while y 6 gives about 17.5 and falls in the rim.
    if (head < 7) put(px, 1, 1, 1);
    else if (core) put(px, 0.98f, 0.55f, 0.1f);
    else if (inside) put(px, 1, 1, 1);
    else put(px, 0, 0, 0, 0);
  });
}

// A service's card for the lobby: sky, hills, the track, and a train in the service's colour.
std::vector<std::uint8_t> serviceCard(int service) {
  // Three colours, picked by remainder, so a fourth service would repeat the first one's.
  // `service` must not be negative, as the remainder would then index before the table.
  const float colours[3][3] = {{0.85f, 0.3f, 0.15f}, {0.2f, 0.45f, 0.8f}, {0.25f, 0.6f, 0.3f}};
  const float* c = colours[service % 3];
  const int w = 320, h = 180;
  return picture(w, h, [&](int x, int y, std::uint8_t* px) {
    const float u = float(x) / w, v = float(y) / h;
    // The two waves add at most 0.10 either way, so the skyline stays between 0.42 and 0.62 of the
    // height, about rows 76 to 112, well above the ballast at row 138. Adding `service` to the
    // phase gives each card different hills.
    const float hill = 0.52f + 0.06f * std::sin(u * 7.0f + service) + 0.04f * std::sin(u * 17.0f);
    if (v < hill) put(px, 0.55f + 0.3f * v, 0.72f + 0.2f * v, 0.95f);
    else put(px, 0.3f, 0.5f - 0.15f * v, 0.25f);
    // From here on the layers are painted over one another, so their order matters: ballast over
    // the ground, rails over ballast, then the train, and the wheels last.
    if (y >= 138 && y < 146) put(px, 0.45f, 0.4f, 0.35f);             // ballast
    if (y == 139 || y == 144) put(px, 0.8f, 0.8f, 0.82f);              // rails
    // The train moves 60 pixels right per service: 40 to 190, 100 to 250, 160 to 310. A fourth
    // would start at 220 and be cut off by the card's edge at 320.
    const int trainFrom = 40 + 60 * service, trainTo = trainFrom + 150;
    if (x >= trainFrom && x < trainTo && y >= 100 && y < 136) {
      // One window per 30 pixels, on offsets 7 to 21 of each stretch, which makes five along the
      // 150-pixel train.
      const bool window = y > 106 && y < 118 && ((x - trainFrom) % 30) > 6 && ((x - trainFrom) % 30) < 22;
      if (window) put(px, 0.9f, 0.95f, 1.0f);
      else put(px, c[0], c[1], c[2]);
    }
    // Ten dark pixels in every 25 make six wheels. Their rows, 132 to 139, overlap the lowest four
    // rows of the body and the upper rail, so the train appears to stand on the track.
    if (y >= 132 && y < 140 && x >= trainFrom && x < trainTo && ((x - trainFrom) % 25) < 10) put(px, 0.1f, 0.1f, 0.1f);
  });
}

// ---- where things stand -----------------------------------------------------------------------

// The point of the main line's first straight at `x` (the yard's straight runs along +x at z 0).
Vec3 onMain(const Plan& plan, float x) {
  // The answer if no sample lies near z 0. Unlike onBranch this never fails: an `x` beyond the
  // straight gives the sample nearest to it, however far off that is.
  Vec3 best(x, plan.yardHeight, 0);
  float bestD = 1e9f;
  for (const auto& c : plan.curves)
    for (int i = 0; i <= 200; ++i) {
      Vec3 p = Varnock::Splines::Bezier::GetPoint(c[0], c[1], c[2], c[3], i / 200.0f);
      // Curves that swing away from the straight can pass the same `x`; leaving out samples more
      // than 1 m off z 0 keeps them from being chosen.
      if (std::fabs(p.z) > 1.0f) continue;
      const float d = std::fabs(p.x - x);
      if (d < bestD) bestD = d, best = p;
    }
  return best;
}

// The point of a branch at `x`.
bool onBranch(const Plan& plan, const std::string& name, float x, Vec3& out, std::string& error) {
  // Finds the sample whose x is nearest, out of 201 on each cubic piece. `out` is overwritten
  // during the search, so after a false return it may hold a point that was too far away and must
  // not be used.
  for (const Branch& b : plan.branches) {
    if (b.name != name) continue;
    float bestD = 1e9f;
    // Neighbouring pieces share an end point, hence the step of 3: seven points give pieces
    // starting at 0 and 3. A chain with fewer than four points has none.
    for (std::size_t k = 0; k + 3 < b.points.size(); k += 3)
      for (int i = 0; i <= 200; ++i) {
        Vec3 p = Varnock::Splines::Bezier::GetPoint(b.points[k], b.points[k + 1], b.points[k + 2], b.points[k + 3], i / 200.0f);
        const float d = std::fabs(p.x - x);
        if (d < bestD) bestD = d, out = p;
      }
    // The nearest sample must be less than 1 m off in x. Otherwise the search goes on to a later
    // branch of the same name, if there is one, and then ends in the error.
    if (bestD < 1.0f) return true;
  }
  error = "services: no branch '" + name + "' at x = " + std::to_string(x);
  return false;
}

// ---- one service's template ---------------------------------------------------------------------

// Builds one task template; ids are the template file's own.
struct ServiceBuilder {
  // Both references are kept for the builder's whole life, so the JSON and the error string must
  // outlive it.
  const json& subtitles;  // the voice-overs' clips and times
  std::string& error;
  // Starts clear of the root's id 1 and the Task component's id 2. Zero is never handed out, which
  // lets voice() and step() use it for "none".
  int nextId = 100;
  json task;  // the Task's fields
  json voices = json::array(), triggers = json::array(), markers = json::array(), others = json::array(),
       spawnHolders = json::array();
  static constexpr int kRoot = 1;

  // Both lists are made up front so that they are written even when empty; the engine change never
  // calls spawn() and still gets its empty "spawns".
  ServiceBuilder(const json& s, std::string& e) : subtitles(s), error(e) {
    task["spawns"] = json::array();
    task["steps"] = json::array();
  }

  // A call on the task itself.
  static json onTask(const char* op, json arg = nullptr) { return call(kRoot, "Task", op, arg); }

  // Returns the id of the TaskVoiceOver component, not of the object, since that is what a step
  // refers to. A missing clip sets `error` and returns 0, which step() would take as "no
  // voice-over", so callers must check `error` before they go on.
  int voice(const std::string& id) {
    const json& entry = subtitles.value(id, json());
    if (!entry.is_object()) {
      error = "services: voice-over " + id + " has no clip or subtitle times; run make-voiceovers";
      return 0;
    }
    json lines = json::array();
    for (const json& s : entry["subtitles"]) lines.push_back({{"time", s["time"]}, {"text", s["text"]}});
    // Three ids in a row, for the object, its audio source and the voice-over. In service 00 the
    // diesel has taken 100, so the first voice gets 101, 102 and 103, and 103 is returned.
    const int obj = nextId++, source = nextId++, vo = nextId++;
    voices.push_back({{"name", "Voice-over " + id},
                      {"id", obj},
                      {"components",
                       {{{"type", "AudioSource"},
                         {"id", source},
                         {"fields", {{"clip", entry["clip"]}, {"playOnAwake", false}, {"spatialBlend", 0}, {"volume", 1}}}},
                        {{"type", "TaskVoiceOver"}, {"id", vo}, {"fields", {{"voiceOver", {{"ref", source}}}, {"subtitles", lines}}}}}}});
    return vo;
  }
  // A trigger box 9 m wide across the track and 4 m long along it.
  int trigger(const std::string& name, Vec3 at, json fields, bool active = false) {
    // Inactive unless asked otherwise; a step normally activates it through the returned id, so a
    // trigger further on cannot fire early. Turned by kHeading, the box's 9 lies across the track.
    // Its height of 4 around 2.1 covers 0.1 to 4.1 above the spline.
    const int id = nextId++;
    triggers.push_back({{"name", name},
                        {"id", id},
                        {"active", active},
                        {"position", vec(at + Vec3(0, kRide, 0))},
                        {"rotation", kHeading},
                        {"components",
                         {{{"type", "BoxCollider"}, {"fields", {{"size", {9, 4, 4}}, {"isTrigger", true}}}},
                          {{"type", "TaskTrigger"}, {"fields", fields}}}}});
    return id;
  }
  int marker(const std::string& name, Vec3 at) {
    // Hidden at first. The returned id is used by the step that shows the marker and by the call
    // that hides it again, so markers have to be made before the triggers that name them.
    const int id = nextId++;
    markers.push_back({{"name", name},
                       {"id", id},
                       {"active", false},
                       {"position", vec(at + Vec3(0, kMarkerUp, 0))},
                       {"components", {{{"type", "InSceneUI"}, {"fields", {{"texture", kMarkerIcon}}}}}}});
    return id;
  }
  // A vehicle standing in the service from its start, part of the task's own tree.
  int vehicle(const std::string& name, const char* tmpl, Vec3 at) {
    // Unlike spawn(), this hands back the id, so triggers can watch the vehicle and steps can call
    // it or make it the main locomotive.
    const int id = nextId++;
    others.push_back({{"name", name}, {"id", id}, {"template", tmpl}, {"position", vec(at + Vec3(0, kRide, 0))}, {"rotation", kHeading}});
    return id;
  }
  // A train placed when the service starts, from an inactive holder inside the template.
  void spawn(const std::string& name, const char* tmpl, Vec3 at, bool main) {
    // The id goes straight into the task's "spawns" list and is not returned, so steps cannot
    // refer to a train placed this way. `main` marks it as the main locomotive.
    const int id = nextId++;
    spawnHolders.push_back({{"name", name}, {"id", id}, {"template", tmpl}, {"position", vec(at + Vec3(0, kRide, 0))}, {"rotation", kHeading}});
    task["spawns"].push_back({{"obj", {{"ref", id}}}, {"isMainLoco", main}});
  }
  void step(int voiceOver, int actionId, json actions, json late = json::array(), int mainLoco = 0) {
    // `actionId` pairs the step with an entry of the service's action events in the scene, counted
    // from 0; steps with no entry pass -1. `actions` and `late` hold calls on the template's own
    // objects.
    json s = {{"taskActionID", actionId},
              {"camBlend", {{"style", 1}, {"duration", 1.5}}},
              {"actions", {{"calls", actions}}},
              {"lateActions", late}};
    // A zero id leaves the key out altogether, so the step carries no reference to a missing
    // object.
    if (voiceOver) s["voiceOver"] = {{"ref", voiceOver}};
    if (mainLoco) s["mainLoco"] = {{"ref", mainLoco}};
    task["steps"].push_back(s);
  }
  static json lateAction(float delay, json calls) { return {{"delay", delay}, {"actions", {{"calls", calls}}}}; }

  std::string document(int service, const std::string& title, const std::string& description) const {
    // Works on a copy, so the builder's own task is left as it was. Call it last: it writes what
    // has been gathered up to that point.
    json fields = task;
    fields["t_title"] = title;
    fields["t_description"] = description;
    // Must come out the same as the path under which addServices stores the card: service 1 gives
    // service_01.png in both places.
    fields["t_image"] = "textures/ui/service_" + std::string(service < 10 ? "0" : "") + std::to_string(service) + ".png";
    fields["currentStep"] = 0;
    json children = json::array({{{"name", "Voice-overs"}, {"children", voices}},
                                 {{"name", "Triggers"}, {"children", triggers}},
                                 {{"name", "Markers"}, {"children", markers}}});
    // Trains to place sit under an inactive parent, so the held copies are not live in the
    // template, while the vehicles added on the next line stand directly under the root and are.
    if (!spawnHolders.empty()) children.push_back({{"name", "Trains to place"}, {"active", false}, {"children", spawnHolders}});
    for (const json& o : others) children.push_back(o);
    json root = {{"name", "Service " + std::string(service < 10 ? "0" : "") + std::to_string(service)},
                 {"id", kRoot},
                 {"components", {{{"type", "Task"}, {"id", 2}, {"fields", fields}}}},
                 {"children", children}};
    return json{{"objects", {root}}}.dump(1) + "\n";
  }
};

// The switch object of a junction of the scene, by the junction's name.
int switchId(const json& scene, const std::string& junction) {
  // Looks through root objects and their direct children. Zero stands for a missing junction, a
  // junction without a "Switch" child and a switch without an id alike, and the caller treats all
  // three as missing.
  for (const json& o : scene)
    if (o.value("name", "") == junction)
      for (const json& c : o.value("children", json::array()))
        if (c.value("name", "") == "Switch") return c.value("id", 0);
  return 0;
}

json* findRoot(json& scene, const std::string& name) {
  for (json& o : scene)
    if (o.value("name", "") == name) return &o;
  return nullptr;
}

}  // namespace

// The failing returns all come before the first change to `scene`, so on false the scene is as it
// was, though `out` may already hold templates of earlier services. `error` must be empty on
// entry, because the voice-over checks below take any text in it as a failure.
bool addServices(const std::string& contentDir, const Plan& plan, json& scene, Output& out, std::string& error) {
  json subtitles;
  if (!platform::readJsonFile(contentDir + "/voiceovers/subtitles.json", subtitles, error)) return false;
  const int loopWest = switchId(scene, "Loop west junction"), loopEast = switchId(scene, "Loop east junction"),
            siding1 = switchId(scene, "Siding 1 junction");
  // The comma sets the message first and then yields false as the value returned.
  if (!loopWest || !loopEast || !siding1) return error = "services: the scene lacks the yard's switches", false;
  json* manager = findRoot(scene, "Task manager");
  json* canvas = findRoot(scene, "Canvas");
  if (!manager || !canvas) return error = "services: the scene has no Task manager or Canvas", false;

  // The subtitle bar starts inactive and every service shows it in its entry 0, which the first
  // step runs.
  const json showBar = setActive(SUB_BAR, true);
  // Throws the switch to its other side and names no position, so the result depends on how it lay
  // before. Service 01 relies on this: it throws the siding switch once to go in and a second time
  // to put it back.
  auto flip = [](int sw) { return call(sw, "RailroadSwitch_v3", "SwitchRailsIfCan"); };

  struct Made {
    std::string title, description;
    json actionEvents;
  };
  // A service's place in this list is its number, from which its file names and scene ids are
  // worked out below, so the blocks must add to it in the order 00, 01, 02.
  std::vector<Made> made;

  // ---- 00: first run. Tag triggers along the yard, the passing loop set by the service.
  {
    // A new builder for each service starts its ids at 100 again; templates are separate files, so
    // these may repeat between them.
    ServiceBuilder b(subtitles, error);
    b.spawn("Diesel", "templates/game_locomotive.json", onMain(plan, 160), true);
    const int v0 = b.voice("s00_0"), v1 = b.voice("s00_1"), v2 = b.voice("s00_2"), v3 = b.voice("s00_3");
    // voice() reports a missing clip through `error` alone, so one check after the four calls
    // covers them all.
    if (!error.empty()) return false;
    Vec3 loop;
    if (!onBranch(plan, "Passing loop", 370, loop, error)) return false;
    const int m0 = b.marker("Platform marker", onMain(plan, 240)), m1 = b.marker("Loop marker", loop),
              m2 = b.marker("East marker", onMain(plan, 520));
    // The pattern the drive-to-a-point triggers follow: hide the marker that led here, then move
    // the task on. The following step activates the next trigger and marker.
    const int t0 = b.trigger("At the platform", onMain(plan, 240), {{"actions", {{"calls", {setActive(m0, false), ServiceBuilder::onTask("NextStep")}}}}});
    const int t1 = b.trigger("On the loop", loop, {{"actions", {{"calls", {setActive(m1, false), ServiceBuilder::onTask("NextStep")}}}}});
    const int t2 = b.trigger("Past the yard", onMain(plan, 520), {{"actions", {{"calls", {setActive(m2, false), ServiceBuilder::onTask("NextStep")}}}}});
    b.step(v0, 0, {setActive(t0, true), setActive(m0, true)});
    // The trigger is live at once but its marker follows with a delay of 4. Entry 1 throws both
    // loop switches in this step.
    b.step(v1, 1, {setActive(t1, true)}, {ServiceBuilder::lateAction(4.0f, {setActive(m1, true)})});
    b.step(v2, -1, {setActive(t2, true), setActive(m2, true)});
    // There is nothing left to reach in the last step, so no trigger is set; the delayed
    // TaskFinish is what ends the service.
    b.step(v3, -1, json::array(), {ServiceBuilder::lateAction(6.0f, {ServiceBuilder::onTask("TaskFinish")})});
    out.files["templates/services/service_00.json"] =
        b.document(0, "First Run", "Drive the diesel from the siding points to the platform, through the passing loop and out past the yard.");
    // Entry 0 belongs to the first step and entry 1 to the second. Reordering them would throw the
    // loop switches at the start.
    made.push_back({"First Run", "", json::array({{{"calls", {showBar}}}, {{"calls", {flip(loopWest), flip(loopEast)}}}})});
  }

  // ---- 01: wagons for the town. Couple two wagons in siding 1 (too fast fails), pull them out
  // and push them to the platform; triggers by the wagons themselves.
  {
    ServiceBuilder b(subtitles, error);
    b.spawn("Diesel", "templates/game_locomotive.json", onMain(plan, 60), true);
    const int v0 = b.voice("s01_0"), v1 = b.voice("s01_1"), v2 = b.voice("s01_2"), v3 = b.voice("s01_3");
    if (!error.empty()) return false;
    Vec3 wagonA, wagonB, slow, near;
    // The chain stops at the first point that cannot be found, so `error` names that one.
    if (!onBranch(plan, "Siding 1", 214, wagonA, error) || !onBranch(plan, "Siding 1", 228, wagonB, error) ||
        !onBranch(plan, "Siding 1", 165, slow, error) || !onBranch(plan, "Siding 1", 192, near, error))
      return false;
    const int a = b.vehicle("Town wagon A", "templates/box_wagon.json", wagonA);
    const int bw = b.vehicle("Town wagon B", "templates/tank_wagon.json", wagonB);
    // The first marker hangs midway between the wagons: (214 + 228) / 2 puts it near x = 221.
    const int m0 = b.marker("Wagons marker", (wagonA + wagonB) * 0.5f), m1 = b.marker("Clear of the points marker", onMain(plan, 100)),
              m2 = b.marker("Platform marker", onMain(plan, 235));
    // Repeats while the locomotive runs onto the siding: the warning stays up for three seconds.
    b.trigger("Slow for the wagons", slow,
              {{"once", false}, {"deactiveDelay", 3.0}, {"actions", {{"calls", {ServiceBuilder::onTask("DoTaskAction", 2)}}}}}, true);
    // Stands 22 m short of wagon A at 214, so the step changes before the couplers meet. It leaves
    // the marker alone; the next step's actions hide it.
    const int t0 = b.trigger("Near the wagons", near, {{"actions", {{"calls", {ServiceBuilder::onTask("NextStep")}}}}});
    // Lists the two wagons as its targets, since the wagons and not the locomotive have to be past
    // the points. The next step comes with a delay of 2 after the marker goes out.
    const int t1 = b.trigger("Wagons clear of the points", onMain(plan, 106),
                             {{"targetObjects", {{{"ref", a}}, {{"ref", bw}}}},
                              {"actions", {{"calls", {setActive(m1, false)}}}},
                              {"lateActions", {ServiceBuilder::lateAction(2.0f, {ServiceBuilder::onTask("NextStep")})}}});
    const int t2 = b.trigger("Wagons at the platform", onMain(plan, 235),
                             {{"targetObjects", {{{"ref", a}}, {{"ref", bw}}}},
                              {"actions", {{"calls", {setActive(m2, false), ServiceBuilder::onTask("NextStep")}}}}});
    b.step(v0, 0, {setActive(t0, true), setActive(m0, true)});
    b.step(v1, -1, {setActive(m0, false), setActive(t1, true), setActive(m1, true)});
    // Entry 1 throws the siding switch back to the main line. This step must therefore follow the
    // "clear of the points" trigger; any earlier and the switch would be thrown with wagons still
    // on the siding side.
    b.step(v2, 1, {setActive(t2, true), setActive(m2, true)});
    b.step(v3, -1, json::array(), {ServiceBuilder::lateAction(5.5f, {ServiceBuilder::onTask("TaskFinish")})});
    out.files["templates/services/service_01.json"] =
        b.document(1, "Wagons for the Town",
                   "Fetch the two wagons waiting in siding 1, couple them gently and push them to the platform.");
    // Entries 0 and 1 are run by steps. Entry 2 is reached through the slow-down trigger's
    // DoTaskAction 2, so it has to stay third in the list.
    made.push_back({"Wagons for the Town", "",
                    json::array({{{"calls", {showBar, flip(siding1)}}},
                                 {{"calls", {flip(siding1)}}},
                                 {{"calls", {call(MANAGER, "TaskManager", "SetSubTitle", "Slow down: wagons ahead. Couple at 15 km/h or less.")}}}})});
  }

  // ---- 02: engine change. The diesel to the platform, then the electric on the passing loop
  // takes over.
  {
    ServiceBuilder b(subtitles, error);
    const int v0 = b.voice("s02_0"), v1 = b.voice("s02_1"), v2 = b.voice("s02_2"), v3 = b.voice("s02_3");
    if (!error.empty()) return false;
    Vec3 loop;
    if (!onBranch(plan, "Passing loop", 380, loop, error)) return false;
    // Both engines are made with vehicle() because the steps need their ids: the diesel leads in
    // the first step and the electric from the second.
    const int diesel = b.vehicle("Diesel", "templates/game_locomotive.json", onMain(plan, 160));
    const int electric = b.vehicle("Electric", "templates/game_electric_locomotive.json", loop);
    const int m0 = b.marker("Platform marker", onMain(plan, 240)), m1 = b.marker("Main line marker", onMain(plan, 500)),
              m2 = b.marker("Last marker", onMain(plan, 640));
    const int t0 = b.trigger("At the platform", onMain(plan, 240), {{"actions", {{"calls", {setActive(m0, false), ServiceBuilder::onTask("NextStep")}}}}});
    const int t1 = b.trigger("Off the loop", onMain(plan, 500), {{"actions", {{"calls", {setActive(m1, false), ServiceBuilder::onTask("NextStep")}}}}});
    const int t2 = b.trigger("Last marker", onMain(plan, 640), {{"actions", {{"calls", {setActive(m2, false), ServiceBuilder::onTask("NextStep")}}}}});
    // The empty late list is there to reach the last argument, which makes the diesel the main
    // locomotive.
    b.step(v0, 0, {setActive(t0, true), setActive(m0, true)}, json::array(), diesel);
    // The diesel is left standing: shut off and braked.
    b.step(v1, 1,
           {call(diesel, "TrainController_v3", "SetAcceleration", 0.0), call(diesel, "TrainController_v3", "SetBrakes", 1.0),
            setActive(t1, true), setActive(m1, true)},
           json::array(), electric);
    b.step(v2, -1, {setActive(t2, true), setActive(m2, true)});
    b.step(v3, -1, json::array(), {ServiceBuilder::lateAction(6.0f, {ServiceBuilder::onTask("TaskFinish")})});
    out.files["templates/services/service_02.json"] =
        b.document(2, "Engine Change",
                   "Bring the diesel to the platform, then take over the electric locomotive on the passing loop and run it east.");
    // The electric starts on the loop at x = 380 and leaves eastwards, so the east switch alone is
    // thrown.
    made.push_back({"Engine Change", "", json::array({{{"calls", {showBar}}}, {{"calls", {flip(loopEast)}}}})});
  }

  // ---- the scene: the driving controls under one holder, the subtitle line, the panels
  json kept = json::array(), controls = json::array(), onTop = json::array();
  // Sorts the canvas's children into three groups. The map and the switch buttons stay directly on
  // the canvas, the pause panel is held back to go last, and whatever else there is, including
  // anything added to the canvas later, becomes a driving control.
  for (json& c : (*canvas)["children"]) {
    const std::string n = c.value("name", "");
    (n == "Map" || n == "Switch Buttons" ? kept : n == "Pause panel" ? onTop : controls).push_back(c);
  }
  // One holder gives the task manager a single object to refer to for all driving controls,
  // through its "ui_controll" field.
  kept.push_back({{"name", "Driving controls"}, {"id", CONTROLS}, {"components", {filling()}}, {"children", controls}});
  kept.push_back({{"name", "Subtitle bar"},
                  {"id", SUB_BAR},
                  {"active", false},
                  // Clear of the wagon column, the toggles and the cab buttons; long lines wrap.
                  {"components", {pinned({0.5, 0}, {42, 180}, {496, 96}), image({0, 0, 0, 0.55}, false)}},
                  {"children",
                   {{{"name", "Subtitle"}, {"id", SUB_TEXT}, {"components", {filling({0, 0}, {-20, -8}), text("", 21, {.bold = false})}}}}}});
  // Restart and main menu are the game core's: the scene's own, or one placed here.
  int core = 0;
  for (json& o : scene)
    for (const json& c : o.value("components", json::array()))
      if (!core && c.value("type", "") == "GameCore") {
        // An id the scene already gave is kept, so existing references to it still hold. The first
        // GameCore found among the root objects is the one used.
        if (!o.contains("id")) o["id"] = GAME_CORE;
        core = o["id"];
      }
  if (!core) {
    core = GAME_CORE;
    scene.push_back({{"name", "Game core"}, {"id", core}, {"components", {{{"type", "GameCore"}}}}});
  }
  // Built after the search above, because the calls store the core's id. Both end panels share
  // them.
  const json restart = {call(core, "GameCore", "Restart")}, menu = {call(core, "GameCore", "GoToMainMenu")};
  json finishButtons = {{"name", "Buttons"},
                        {"children",
                         {button("Restart button", {-240, -100}, "RESTART", restart), button("Main menu button", {0, -100}, "MAIN MENU", menu),
                          button("Drive on button", {240, -100}, "DRIVE ON",
                                 {setActive(FINISH, false), call(ADS, "StandardAdsManager", "ShowInterstitialAdIfLoaded")})}}};
  // Has to be the newest entry in `kept` when the ShownEvents component is added below, since that
  // finds the panel through kept.back().
  kept.push_back(panel("Finish panel", FINISH, "SERVICE COMPLETE", {0.55, 0.95, 0.45, 1},
                       {{"name", "Line"}, {"components", {centred({0, 30}, {680, 50}), text("Well done, driver.", 26, {.bold = false})}}},
                       finishButtons));
  // The one place an interstitial comes: loaded as the finish panel opens, shown by DRIVE ON.
  // The scene's ads manager runs no start-up passes, so nothing shows while driving.
  kept.back()["components"].push_back(
      {{"type", "ShownEvents"}, {"fields", {{"onShown", {{"calls", {call(ADS, "StandardAdsManager", "RequestInterstitial")}}}}}}});
  scene.push_back({{"name", "Ads"}, {"id", ADS}, {"components", {{{"type", "StandardAdsManager"}}}}});
  // The button row has an id here, unlike the finish panel's, because the typewriter component
  // refers to it.
  json failureButtons = {{"name", "Buttons"},
                         {"id", FAILURE_BUTTONS},
                         {"children", {button("Restart button", {-130, -100}, "RESTART", restart), button("Main menu button", {130, -100}, "MAIN MENU", menu)}}};
  kept.push_back(panel("Failure panel", FAILURE, "SERVICE FAILED", {1, 0.4, 0.35, 1},
                       {{"name", "Message"}, {"id", FAILURE_TEXT}, {"components", {centred({0, 30}, {680, 50}), text("", 28)}}},
                       failureButtons));
  // The typewriter sits on the panel so it runs whenever the panel shows.
  for (json& c : kept)
    if (c.value("id", 0) == FAILURE)
      c["components"].push_back({{"type", "DescriptionUIText"},
                                 {"id", FAILURE + 500},
                                 {"fields", {{"text", {{"ref", FAILURE_TEXT}}}, {"button", {{"ref", FAILURE_BUTTONS}}}, {"delay", 0.06}}}});
  for (json& c : onTop) kept.push_back(c);  // the pause panel dims everything, the panels too
  (*canvas)["children"] = kept;

  // ---- each service's scene actions, and the manager that starts the chosen one
  json holders = json::array(), list = json::array(), templates = json::array();
  for (std::size_t i = 0; i < made.size(); ++i) {
    // Gives 20100, 20110 and 20120. The fixed "0" in the names below suits single-digit service
    // numbers and matches the files written above.
    const int id = SERVICES + 10 * int(i);
    const std::string file = "templates/services/service_0" + std::to_string(i) + ".json";
    // Action events live in the scene and not in the template because they call scene objects: the
    // switches, the subtitle bar and the task manager. A template knows just its own ids.
    const json& events = made[i].actionEvents;
    holders.push_back({{"name", "Service 0" + std::to_string(i) + " actions"},
                       {"id", id},
                       {"components", {{{"type", "TaskActions"}, {"fields", {{"taskTemplate", file}, {"actionEvents", events}}}}}}});
    list.push_back({{"ref", id}});
    templates.push_back(file);
    out.binary["textures/ui/service_0" + std::to_string(i) + ".png"] = serviceCard(int(i));
  }
  scene.push_back({{"name", "Services"}, {"children", holders}});
  (*manager)["id"] = MANAGER;
  (*manager)["components"] = json::array({{{"type", "TaskManager"},
                               {"fields",
                                {{"spawnTask", true}, {"taskList", list}, {"camBrain", {{"ref", 1090}}},
                                 {"ui_FinishPanel", {{"ref", FINISH}}}, {"ui_FailurePanel", {{"ref", FAILURE}}},
                                 {"txt_FailureMSG", {{"ref", FAILURE + 500}}}, {"txtSubtitle", {{"ref", SUB_TEXT}}},
                                 {"ui_controll", {{"ref", CONTROLS}}}, {"cams", {{"ref", 900}}}}}}});
  // The lobby's list names the same files in the same order as the manager's task list, so a
  // position means the same service in both.
  out.files[kTaskList] = json{{"type", "TaskList"}, {"fields", {{"tasks", templates}}}}.dump(1) + "\n";

  // ---- the goal markers' icons, made by the switch overlay
  if (json* overlay = findRoot(scene, "Switch Overlay"))
    for (json& c : (*overlay)["components"])
      if (c.value("type", "") == "TrackSwitchUIManager") c["fields"]["iconTemplate"] = kIconTemplate;
  // Stored under the very path given to the overlay above; change the constant and both follow.
  out.files[kIconTemplate] =
      json{{"objects", {{{"name", "Service marker"}, {"components", {centred({0, 0}, {44, 44})}}}}}}.dump(1) + "\n";
  // The same path is the texture that each marker's InSceneUI names in the templates.
  out.binary[kMarkerIcon] = markerIcon();
  return true;
}

}  // namespace worldgen
