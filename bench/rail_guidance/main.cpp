// Rail guidance acceptance table and simulation speed on rails against the same train on a plane.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "RailScene.h"

using namespace railscene;
using namespace platform::physics;

namespace {

struct Perf {
  double realtime = 0;      // simulated seconds per wall-clock second
  double perVehicleUs = 0;  // per vehicle per step
};

Perf measure(int wagons, bool onRails, float seconds) {
  World world;
  configureWorld(world);
  std::unique_ptr<TestTrack> track;
  Placement at;
  if (onRails) {
    track = std::make_unique<TestTrack>(world);
    at = [&](double s) { return track->main().frame(s); };
  } else {
    ColliderDesc plane;
    plane.shape.type = ShapeType::Box;
    plane.shape.halfExtents = Vec3(50, 1, 5000);
    plane.pose.position = Vec3(0, -1, 0);
    plane.layer = kRailLayer;
    plane.material.friction = 0;
    world.createCollider(plane, nullptr, "plane");
    at = [](double s) { return TrackFrame{Vec3(0, 0, float(s)), Vec3(0, 0, 1), Vec3(0, 1, 0)}; };
  }
  Train train(world, makeTrain(wagons), at, onRails ? 250 : 2000, onRails);
  const float dt = world.settings().fixedStep, v = 60 / 3.6f;
  for (auto& veh : train.vehicles()) veh.currentSpeed = v;
  for (int i = 0; i < 50; ++i) {
    train.physicsStep(dt, v, 1, 1);
    world.step(dt);
  }
  int steps = int(seconds / dt);
  auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < steps; ++i) {
    train.physicsStep(dt, v, 1, 1);
    world.step(dt);
  }
  double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  Perf p;
  p.realtime = steps * dt / wall;
  p.perVehicleUs = wall / steps / double(wagons + 1) * 1e6;
  return p;
}

void usage() {
  std::fprintf(stderr,
               "usage: rail_guidance [--seconds S] [--jobs N] [--iterations N] [--substeps N] [--only-table]\n"
               "                     [--only-perf] [--case TEXT] [--join-radius R]...\n");
}

}  // namespace

int main(int argc, char** argv) {
  float seconds = 600;
  int jobs = 4;
  bool table = true, perf = true;
  std::string filter;
  std::vector<float> joinRadii{30, 45, 100};
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&]() -> const char* {
      if (i + 1 >= argc) {
        usage();
        std::exit(2);
      }
      return argv[++i];
    };
    if (a == "--seconds") {
      seconds = std::strtof(value(), nullptr);
    } else if (a == "--jobs") {
      jobs = std::max(1, std::atoi(value()));
    } else if (a == "--only-table") {
      perf = false;
    } else if (a == "--only-perf") {
      table = false;
    } else if (a == "--iterations") {
      solverSettings().iterations = std::max(1, std::atoi(value()));
    } else if (a == "--substeps") {
      solverSettings().substeps = std::max(1, std::atoi(value()));
    } else if (a == "--join-radius") {
      joinRadii.push_back(std::strtof(value(), nullptr));
    } else if (a == "--case") {
      filter = value();
    } else {
      usage();
      return 2;
    }
  }
  if (!(seconds > 0)) {
    std::fprintf(stderr, "rail_guidance: --seconds must be positive\n");
    return 2;
  }

  std::printf("fixed step 0.02 s, %d substep(s), %d solver iterations\n\n", solverSettings().substeps,
              solverSettings().iterations);
  bool allWithin = true;
  if (table) {
    auto cases = acceptanceCases(seconds);
    for (auto& c : joinCases(joinRadii)) cases.push_back(c);
    if (!filter.empty())
      cases.erase(std::remove_if(cases.begin(), cases.end(),
                                 [&](const CaseSetup& c) { return c.name.find(filter) == std::string::npos; }),
                  cases.end());
    std::vector<CaseResult> results(cases.size());
    std::atomic<std::size_t> next{0};
    std::vector<std::thread> pool;
    for (int j = 0; j < jobs; ++j)
      pool.emplace_back([&] {
        for (std::size_t k; (k = next++) < cases.size();) results[k] = runCase(cases[k]);
      });
    for (auto& t : pool) t.join();

    std::printf("%-26s %7s %8s %8s %7s %7s %8s %8s %6s %9s %5s  %s\n", "case", "sim s", "lat m", "vert m",
                "roll°", "pitch°", "spd err%", "max err%", "derail", "creep m", "bar", "note");
    for (auto& r : results) {
      char creep[32] = "-";
      if (r.creep >= 0) std::snprintf(creep, sizeof creep, "%.4f", r.creep);
      std::string note = r.note;
      if (r.throughPasses || r.divergingPasses)
        note += (note.empty() ? "" : "; ") + std::string("switch passes through/diverging ") +
                std::to_string(r.throughPasses) + "/" + std::to_string(r.divergingPasses);
      std::printf("%-26s %7.0f %8.4f %8.4f %7.3f %7.3f %8.3f %8.3f %6d %9s %5s  %s\n", r.name.c_str(), r.simSeconds,
                  r.maxLateral, r.maxVertical, r.maxRoll, r.maxPitch, r.meanSpeedError, r.maxSpeedError,
                  r.derailments, creep, r.withinBar() ? "ok" : "FAIL", note.c_str());
      allWithin = allWithin && r.withinBar();
    }
    std::printf("%s\n", allWithin ? "every case within the bar" : "SOME CASES OUTSIDE THE BAR");
    // The tightest radius of the join cases whose every 40 km/h case is within the bar.
    float tightest = 0;
    std::vector<float> radii = joinRadii;
    std::sort(radii.begin(), radii.end(), std::greater<float>());
    for (float radius : radii) {
      bool held = true, any = false;
      for (std::size_t k = 0; k < cases.size(); ++k)
        if (cases[k].kind == CaseSetup::Kind::Joins && cases[k].radius == radius && cases[k].kmh == 40) {
          any = true;
          held = held && results[k].withinBar();
        }
      if (!any) continue;
      if (!held) break;
      tightest = radius;
    }
    if (tightest > 0) std::printf("tightest radius held at 40 km/h on baked track: %.0f m\n", tightest);
    std::printf("\n");
  }

  if (perf) {
    std::printf("simulation speed, single thread, 60 km/h (x real time; cost per vehicle per step)\n");
    std::printf("%-16s %12s %12s %12s %12s %14s\n", "train", "rails x", "plane x", "rails us/veh", "plane us/veh",
                "cost rails/plane");
    for (int wagons : {10, 50, 200}) {
      float s = wagons >= 200 ? 10.0f : 20.0f;
      // Best of three, alternating, so a busy machine slows both sides alike.
      Perf rails, plane;
      for (int k = 0; k < 3; ++k) {
        Perf r = measure(wagons, true, s), p = measure(wagons, false, s);
        if (r.realtime > rails.realtime) rails = r;
        if (p.realtime > plane.realtime) plane = p;
      }
      std::printf("loco+%-11d %12.1f %12.1f %12.2f %12.2f %14.2f\n", wagons, rails.realtime, plane.realtime,
                  rails.perVehicleUs, plane.perVehicleUs, plane.realtime / rails.realtime);
    }
    std::printf("goal: loco+50 >= 30x, loco+200 >= 8x, rails within 2.5x of plane\n");
  }
  return allWithin ? 0 : 1;
}
