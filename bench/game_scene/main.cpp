// Frame time of the game scene, split into simulation, game logic and rendering, for the default
// free-build train and for a 40-wagon train, side by side:
//   bench_game_scene [--window] [--frames N]
// Headless by default (no rendering); --window draws in a hidden window (under Xvfb on servers).
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "game/TrainBuildSpawner.h"
#include "platform/core/Core.h"
#include "platform/input/InputSystem.h"
#include "platform/render/Display.h"
#include "platform/ui/UISystem.h"
#include "track/DemoUI_v3.h"
#include "train/TrainController_v3.h"
#include "world/Spline.h"

#include "platform/physics/PhysicsSystem.h"
using World = platform::physics::PhysicsSystem;

using namespace platform;

namespace {

struct Split {
  double sim = 0, logic = 0, render = 0;
  // Inside those: the systems' own time at each of their call points.
  double input = 0, physicsSync = 0, bulletStep = 0, triggers = 0, ui = 0;
  double triggerEvents = 0;  // reports per frame
  size_t coupled = 0;  // wagons in the train when measured
};

// Markers placed between the engine's systems: the time from one marker to the next at the same
// call point is the system between them.
enum Point { kBegin, kBeforeStep, kStep, kAfterStep, kAfterFrame, kRender, kPoints };
struct Probe {
  const platform::physics::World* world = nullptr;  // counts its trigger reports
  long events = 0;
  double last[kPoints] = {};
  std::vector<std::array<double, kPoints>> spent;  // [system between marker i and i + 1][point]
  static double now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }
};
struct Marker final : System {
  Probe& probe;
  int index;
  Marker(Probe& p, int i) : probe(p), index(i) {
    if (int(p.spent.size()) < i) p.spent.resize(i, {});
  }
  void hit(Point k) {
    const double t = Probe::now();
    if (index > 0) probe.spent[index - 1][k] += t - probe.last[k];
    probe.last[k] = t;
  }
  void beginFrame() override { hit(kBegin); }
  void beforePhysicsStep() override { hit(kBeforeStep); }
  void physicsStep(float) override { hit(kStep); }
  void afterPhysicsStep() override {
    hit(kAfterStep);
    if (index == 3 && probe.world) probe.events += long(probe.world->triggerEvents().size());
  }
  void afterFrameUpdates() override { hit(kAfterFrame); }
  void render() override { hit(kRender); }
};

// The main line's centre as one closed polyline: its track pieces in order.
std::vector<Vec3> mainLine(const Engine& engine) {
  std::vector<Varnock::Splines::Spline*> pieces;
  for (auto* s : engine.findObjectsOfType<Varnock::Splines::Spline>())
    if (s->sceneObject().name().rfind("Track ", 0) == 0) pieces.push_back(s);
  std::sort(pieces.begin(), pieces.end(), [](auto* a, auto* b) { return a->sceneObject().name() < b->sceneObject().name(); });
  std::vector<Vec3> pts;
  for (auto* s : pieces)
    for (int i = pts.empty() ? 0 : 1; i <= 200; ++i) pts.push_back(s->GetPoint(static_cast<float>(i) / 200));
  return pts;
}

// Point and heading `back` metres behind the start along the main line.
Pose behindOnTrack(const std::vector<Vec3>& pts, const Vec3& start, float back) {
  size_t at = 0;
  for (size_t i = 1; i < pts.size(); ++i)
    if (glm::length(pts[i] - start) < glm::length(pts[at] - start)) at = i;
  float left = back;
  size_t i = at;
  while (left > 0) {
    size_t prev = i == 0 ? pts.size() - 2 : i - 1;  // the loop's last point is its first
    left -= glm::length(pts[i] - pts[prev]);
    i = prev;
  }
  size_t next = (i + 1) % pts.size();
  // The templates ride 1.5 m above the running surface, which lies 0.6 m above the spline.
  return Pose{pts[i] + Vec3(0, 2.1f, 0), math::lookRotation(glm::normalize(pts[next] - pts[i]))};
}

Split measure(int wagons, bool window, int frames) {
  Prefs::open("/tmp/bench_game_scene_prefs.json");
  Prefs::deleteAll();
  Prefs::setString("GAME-MODE", "FREEBUILD");  // the game scene starts in free build
  Random::seed(1);
  Engine engine;
  Probe probe;
  Marker m0(probe, 0), m1(probe, 1), m2(probe, 2), m3(probe, 3), m4(probe, 4);
  engine.addSystem(&m0);
  input::InputSystem input(nullptr);
  engine.addSystem(&input);
  engine.addSystem(&m1);
  ui::UISystem ui;
  engine.addSystem(&ui);
  engine.addSystem(&m2);
  World world;
  engine.addSystem(&world);
  engine.addSystem(&m3);
  probe.world = &world.world();
  render::DisplayOptions options;
  options.headless = !window;
  options.hidden = true;
  std::string error;
  auto display = render::Display::open(engine, options, error);
  engine.addSystem(&m4);  // after the renderer, which the display adds
  if (!display || !engine.loadSceneNow(1, error)) {
    std::fprintf(stderr, "bench_game_scene: %s\n", error.c_str());
    std::exit(1);
  }
  if (wagons > 0) {
    // A longer train: the scene's segments replaced by `wagons` box wagons along the track.
    auto* spawner = engine.findObjectOfType<TrainBuildSpawner>();
    const std::vector<Vec3> line = mainLine(engine);
    SceneObject* start = engine.find("Locomotive start");
    std::string e;
    auto box = AssetDatabase::get().load<TemplateAsset>("templates/box_wagon.json", e);
    SceneObject* holder = engine.createObject("Bench wagons");
    holder->setActive(false);
    spawner->wagonSegments.clear();
    for (int i = 0; i < wagons; ++i) {
      SceneObject* w = engine.instantiate(Template(box), behindOnTrack(line, start->transform().position(),
                                                                       16.0f + 14.0f * i), holder);
      spawner->wagonSegments.push_back(wagonSegment{{Template(w)}});
    }
  }
  engine.frame(1.0f / 60);
  if (DemoUI_v3* p = DemoUI_v3::instance.get(); p && p->accelerationSlider) p->accelerationSlider->setValue(8);
  for (int f = 0; f < 60; ++f) engine.frame(1.0f / 60);  // warm-up
  Split s;
  if (DemoUI_v3* p = DemoUI_v3::instance.get(); p && p->train) s.coupled = p->train->ConnectedWagons().size();
  for (auto& row : probe.spent) row.fill(0.0);
  probe.events = 0;
  for (int f = 0; f < frames; ++f) {
    engine.frame(1.0f / 60);
    const auto& st = engine.lastFrameStats();
    s.sim += st.physicsSeconds, s.logic += st.logicSeconds, s.render += st.renderSeconds;
  }
  s.input = probe.spent[0][kBegin];
  s.ui = probe.spent[1][kAfterFrame];
  s.physicsSync = probe.spent[2][kBeforeStep];
  s.bulletStep = probe.spent[2][kStep];
  s.triggers = probe.spent[2][kAfterStep];
  s.triggerEvents = double(probe.events) / frames;
  const double k = 1000.0 / frames;
  for (double* v : {&s.sim, &s.logic, &s.render, &s.input, &s.ui, &s.physicsSync, &s.bulletStep, &s.triggers}) *v *= k;
  engine.loadSceneDocument(json{{"objects", json::array()}}, "empty", error);
  for (Marker* m : {&m0, &m1, &m2, &m3, &m4}) engine.removeSystem(m);
  engine.removeSystem(&world);
  engine.removeSystem(&ui);
  engine.removeSystem(&input);
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  bool window = false;
  int frames = 600;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--window")) window = true;
    else if (!std::strcmp(argv[i], "--frames") && i + 1 < argc) frames = std::atoi(argv[++i]);
    else {
      std::fprintf(stderr, "usage: bench_game_scene [--window] [--frames N]\n");
      return 2;
    }
  }
  log::setEcho(false);
  const Split a = measure(0, window, frames), b = measure(40, window, frames);
  std::printf("game scene, %s, %d frames, ms per frame\n", window ? "window" : "headless", frames);
  std::printf("%-22s %10s %10s %10s %14s\n", "", "simulation", "logic", "rendering", "sim+logic");
  std::printf("%-22s %10.3f %10.3f %10.3f %14.3f\n", ("default train (" + std::to_string(a.coupled) + ")").c_str(), a.sim, a.logic, a.render, a.sim + a.logic);
  std::printf("%-22s %10.3f %10.3f %10.3f %14.3f\n", ("long train (" + std::to_string(b.coupled) + ")").c_str(), b.sim, b.logic, b.render, b.sim + b.logic);
  std::printf("%-22s %10.2f %10.2f %10.2f %14.2f\n", "ratio 40 / default", b.sim / a.sim, b.logic / a.logic,
              a.render > 0 ? b.render / a.render : 0.0, (b.sim + b.logic) / (a.sim + a.logic));
  // The frame split: Bullet's own step against the engine's systems around it and the game's
  // components (their call points, timed routines and delayed calls, with the engine's dispatch).
  std::printf("\nframe split, ms per frame\n");
  std::printf("%-22s %8s %8s %8s %8s %8s %8s %8s %8s %10s\n", "", "bullet", "sync", "triggers", "input", "ui",
              "render", "game sim", "game", "engine/bt");
  for (const Split* x : {&a, &b}) {
    const double gameSim = x->sim - x->physicsSync - x->bulletStep - x->triggers - x->input;
    const double gameLogic = x->logic - x->ui;
    const double engine = x->physicsSync + x->triggers + x->input + x->ui + x->render;
    std::printf("%-22s %8.3f %8.3f %8.3f %8.3f %8.3f %8.3f %8.3f %8.3f %10.2f\n",
                ((x == &a ? "default train (" : "long train (") + std::to_string(x->coupled) + ")").c_str(),
                x->bulletStep, x->physicsSync, x->triggers, x->input, x->ui, x->render, gameSim, gameLogic,
                x->bulletStep > 0 ? engine / x->bulletStep : 0.0);
  }
  std::printf("engine/bt: the engine's systems other than Bullet's step (sync, triggers, input, ui, render)\n"
              "against Bullet's step; goal below 1\n");
  // Trigger reports, with the components that hear them, per report.
  for (const Split* x : {&a, &b})
    std::printf("%-22s %8.1f trigger reports per frame, %7.3f us each\n",
                ((x == &a ? "default train (" : "long train (") + std::to_string(x->coupled) + ")").c_str(),
                x->triggerEvents, x->triggerEvents > 0 ? x->triggers * 1000.0 / x->triggerEvents : 0.0);
  return 0;
}
