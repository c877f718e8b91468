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

#include <btBulletDynamicsCommon.h>

#include "RailScene.h"

using namespace railscene;
using namespace platform::physics;

namespace {

// Filled in by timed(). With --kind, a default Perf with both figures at zero stands in for the
// kinds left out, so their columns print 0.
struct Perf {
  double realtime = 0;      // simulated seconds per wall-clock second
  double perVehicleUs = 0;  // per vehicle per step
};

// Rails: the guided train on a straight rail long enough for it. Plane: the same bodies and joints
// sliding on a plane, without guides. Bare: the same bodies in Bullet itself, without joints or
// guides, their velocities written each step: the floor of what the bodies alone cost.
enum class Mode { Rails, Plane, Bare };

// The straight the perf rows run on: the train, the distance it covers and some margin; the
// locomotive starts where the last wagon stands 100 m from the start.
double straightLength(int wagons, float seconds) { return 18.0 + 14.0 * wagons + 60 / 3.6 * seconds + 400.0; }
// For 10 wagons this is 249 m. The warm-up second and 20 timed seconds at 16.67 m/s carry the
// locomotive to about 599 m, on a straight of about 891 m.
double frontStart(int wagons) { return 100.0 + 14.0 * wagons + 9.0; }

// The vehicle count includes the locomotive. For example, 1000 steps of 0.02 s taking 0.5 s of
// wall time with 11 vehicles give 40 times real time and about 45.5 us per vehicle per step.
Perf timed(int steps, float dt, double wall, int vehicles) {
  Perf p;
  p.realtime = steps * dt / wall;
  p.perVehicleUs = wall / steps / double(vehicles) * 1e6;
  return p;
}

Perf measureBare(int wagons, float seconds) {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher(&config);
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld dyn(&dispatcher, &broadphase, &solver, &config);
  dyn.setGravity(btVector3(0, -9.81f, 0));
  // Read from the shared solver settings, so --iterations moves this floor as well.
  dyn.getSolverInfo().m_numIterations = solverSettings().iterations;
  dyn.setForceUpdateAllAabbs(false);
  // Bullet holds plain pointers to shapes and motion states, so these vectors own them for the
  // whole run. They are destroyed before dyn, in reverse order of declaration: motions, then
  // bodies, then shapes.
  std::vector<std::unique_ptr<btCollisionShape>> shapes;
  std::vector<std::unique_ptr<btRigidBody>> bodies;
  std::vector<std::unique_ptr<btMotionState>> motions;
  // Builds a body, hands ownership to the vectors and returns a plain pointer. A mass of 0 makes
  // the body static in Bullet, which is how the ground is made. Zero friction lets the cars slide
  // without being braked.
  auto body = [&](float mass, btCollisionShape* shape, const btVector3& at, const btVector3& inertia) {
    motions.push_back(std::make_unique<btDefaultMotionState>(btTransform(btQuaternion::getIdentity(), at)));
    btRigidBody::btRigidBodyConstructionInfo info(mass, motions.back().get(), shape, inertia);
    info.m_friction = 0;
    bodies.push_back(std::make_unique<btRigidBody>(info));
    // A body that fell asleep would drop out of the step and make the floor look cheaper.
    bodies.back()->setActivationState(DISABLE_DEACTIVATION);
    dyn.addRigidBody(bodies.back().get());
    return bodies.back().get();
  };
  // The ground: a static box whose top meets the car bodies' undersides.
  const double length = straightLength(wagons, seconds);
  // These are half extents: the box is 2 m high and centred at -0.4 m, so its top lies at 0.6 m.
  // It runs 100 m past both ends of the straight.
  shapes.push_back(std::make_unique<btBoxShape>(btVector3(50, 1, btScalar(length / 2 + 100))));
  body(0, shapes.back().get(), btVector3(0, -0.4f, btScalar(length / 2)), btVector3(0, 0, 0));
  // Each vehicle: the car body's box in a compound (as the engine builds it) and two coupler
  // bodies, each with its coupler box, which touches nothing.
  std::vector<btRigidBody*> moving;
  const auto builds = makeTrain(wagons);
  double sc = frontStart(wagons);
  for (std::size_t i = 0; i < builds.size(); ++i) {
    const VehicleBuild& sp = builds[i];
    // Moves from one vehicle's centre to the next by half of each span. With spans of 18 and 14 m
    // the first step is 16 m, so for 10 wagons the centres run 249, 233, 219 and so on down to
    // 107, and the last tail stands at 100 m.
    if (i > 0) sc -= (builds[i - 1].span + sp.span) * 0.5;
    // The box stops 0.6 m short of the span at each end, which leaves 1.2 m between the boxes of
    // neighbouring cars.
    auto box = std::make_unique<btBoxShape>(btVector3(1.5f, 1.6f, sp.span * 0.5f - 0.6f));
    auto compound = std::make_unique<btCompoundShape>();
    // A Bullet body's origin is its centre of mass, so the box is shifted against comHeight. Its
    // centre comes out at a height of 2.2 m and its underside at 0.6 m, whatever comHeight is.
    compound->addChildShape(btTransform(btQuaternion::getIdentity(), btVector3(0, 0.6f - sp.comHeight + 1.6f, 0)),
                            box.get());
    btVector3 inertia;
    compound->calculateLocalInertia(sp.mass, inertia);
    const btVector3 centre(0, sp.comHeight, btScalar(sc));
    // The plain pointer taken here stays valid after the moves below, since moving a unique_ptr
    // doesn't move the object it owns.
    moving.push_back(body(sp.mass, compound.get(), centre, inertia));
    shapes.push_back(std::move(box));
    shapes.push_back(std::move(compound));
    for (int e : {1, -1}) {
      auto cbox = std::make_unique<btBoxShape>(btVector3(0.3f, 0.3f, 0.5f));
      auto cc = std::make_unique<btCompoundShape>();
      // The box reaches outwards from the coupler body. For a 14 m span the body sits 6.5 m from
      // the centre and its box covers 6.5 to 7.5 m, half a metre past the end of the span.
      cc->addChildShape(btTransform(btQuaternion::getIdentity(), btVector3(0, 0, e * 0.5f)), cbox.get());
      btRigidBody* c = body(1000, cc.get(), centre + btVector3(0, 0, e * (sp.span * 0.5f - 0.5f)), btVector3(300, 300, 300));
      // Overlaps with other boxes are still detected and cost time, but the solver doesn't push
      // the bodies apart.
      c->setCollisionFlags(c->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
      // Has to follow addRigidBody, which gives a dynamic body the world's gravity. With no joint
      // to hold it, the coupler would otherwise fall.
      c->setGravity(btVector3(0, 0, 0));
      moving.push_back(c);
      shapes.push_back(std::move(cbox));
      shapes.push_back(std::move(cc));
    }
  }
  const float dt = 0.02f, v = 60 / 3.6f;
  const int substeps = std::max(1, solverSettings().substeps);
  auto step = [&] {
    // The vertical speed is kept so that gravity and ground contact still act. Sideways speed is
    // wiped, and the forward speed is put back to 60 km/h.
    for (btRigidBody* b : moving) b->setLinearVelocity(btVector3(0, b->getLinearVelocity().y(), v));
    // With a maximum of 0 substeps Bullet advances by exactly the time passed in, without
    // accumulating or interpolating, so each call is one solver step.
    for (int k = 0; k < substeps; ++k) dyn.stepSimulation(dt / substeps, 0, dt / substeps);
  };
  // One simulated second to let the contacts settle before the clock starts.
  for (int i = 0; i < 50; ++i) step();
  const int steps = int(seconds / dt);
  auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < steps; ++i) step();
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  // The bodies are destroyed before the world, whose destructor still walks its list of objects,
  // so they have to leave that list first.
  for (auto& b : bodies) dyn.removeRigidBody(b.get());
  return timed(steps, dt, wall, wagons + 1);
}

Perf measure(int wagons, Mode mode, float seconds) {
  if (mode == Mode::Bare) return measureBare(wagons, seconds);
  World world;
  configureWorld(world);
  const double length = straightLength(wagons, seconds);
  Path straight(0, 0, 0, {{length, 0}}, false);
  // Holds straight by reference, so straight has to outlive every use of the placement. It is
  // declared before the train and therefore destroyed after it.
  Placement at = [&](double s) { return straight.frame(s); };
  if (mode == Mode::Rails) {
    buildRail(world, straight, 0, length);
  } else {
    ColliderDesc plane;
    plane.shape.type = ShapeType::Box;
    plane.shape.halfExtents = Vec3(50, 1, float(length / 2 + 100));
    plane.pose.position = Vec3(0, -0.4f, float(length / 2));  // its top meets the car bodies
    plane.layer = kRailLayer;
    plane.material.friction = 0;
    world.createCollider(plane, nullptr, "plane");
  }
  Train train(world, makeTrain(wagons), at, frontStart(wagons), mode == Mode::Rails, false);
  const float dt = world.settings().fixedStep, v = 60 / 3.6f;
  // Starts the vehicles at the same 60 km/h that physicsStep is given below, so the run doesn't
  // begin from a standstill.
  for (auto& veh : train.vehicles()) veh.currentSpeed = v;
  // The same 50 untimed steps as in measureBare. The train acts first and the world then steps,
  // the order the timed loop repeats.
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
  return timed(steps, dt, wall, wagons + 1);
}

// Sorts its own copy, so the caller's order is kept. An even count averages the middle two: 1, 2,
// 4, 9 gives 3. The list must not be empty, which main ensures by holding runs at 1 or more.
double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : 0.5 * (v[v.size() / 2 - 1] + v[v.size() / 2]);
}

void usage() {
  std::fprintf(stderr,
               "usage: rail_guidance [--seconds S] [--jobs N] [--iterations N] [--substeps N] [--only-table]\n"
               "                     [--only-perf] [--case TEXT] [--runs N] [--join-radius R]...\n"
               "                     [--wagons N] [--kind rails|plane|bare]\n");
}

}  // namespace

// Returns 2 for bad arguments, 1 when a case of the table is outside the bar and 0 otherwise. The
// speed goals are printed but don't affect the result, so --only-perf ends with 0 once its
// arguments are accepted.
int main(int argc, char** argv) {
  float seconds = 600;
  int jobs = 4;
  int runs = 3;
  bool table = true, perf = true;
  std::string filter;
  std::vector<float> joinRadii{30, 45, 100};
  std::vector<int> trainLengths{10, 50, 100, 200, 1000};
  std::string onlyKind;  // one kind of the perf rows alone, for profiling
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Takes the argument after the option and moves i past it, so the loop doesn't read it as an
    // option itself.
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
      // atoi gives 0 for text that isn't a number, so such input ends up as one job.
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
      // Adds to the three default radii, whereas --wagons replaces its whole list.
      joinRadii.push_back(std::strtof(value(), nullptr));
    } else if (a == "--case") {
      filter = value();
    } else if (a == "--runs") {
      runs = std::max(1, std::atoi(value()));
    } else if (a == "--wagons") {
      trainLengths = {std::max(0, std::atoi(value()))};
    } else if (a == "--kind") {
      onlyKind = value();
      if (onlyKind != "rails" && onlyKind != "plane" && onlyKind != "bare") {
        usage();
        return 2;
      }
    } else {
      usage();
      return 2;
    }
  }
  // Written as a negation so that NaN is refused too, along with the 0 that strtof returns for
  // text.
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
    // Sized before the threads start. Each thread writes to separate elements and the vector
    // doesn't grow, so no lock is needed and the rows keep the order of the cases.
    std::vector<CaseResult> results(cases.size());
    std::atomic<std::size_t> next{0};
    std::vector<std::thread> pool;
    for (int j = 0; j < jobs; ++j)
      pool.emplace_back([&] {
        // The atomic increment hands each index to one thread. A thread stops when it draws an
        // index past the end, so long and short cases balance out over the pool.
        for (std::size_t k; (k = next++) < cases.size();) results[k] = runCase(cases[k]);
      });
    for (auto& t : pool) t.join();

    std::printf("%-26s %7s %8s %8s %7s %7s %8s %8s %6s %9s %5s  %s\n", "case", "sim s", "lat m", "vert m",
                "roll°", "pitch°", "spd err%", "max err%", "derail", "creep m", "bar", "note");
    for (auto& r : results) {
      char creep[32] = "-";
      // A negative creep prints as the dash set above.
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
    // Walks from the widest radius down and stops at the first that fails. If 100 and 45 hold and
    // 30 fails, the answer is 45; if 45 fails, it is 100 even when 30 holds.
    std::sort(radii.begin(), radii.end(), std::greater<float>());
    for (float radius : radii) {
      bool held = true, any = false;
      for (std::size_t k = 0; k < cases.size(); ++k)
        if (cases[k].kind == CaseSetup::Kind::Joins && cases[k].radius == radius && cases[k].kmh == 40) {
          any = true;
          held = held && results[k].withinBar();
        }
      // A radius whose cases were filtered out says nothing either way, so it is passed over.
      if (!any) continue;
      if (!held) break;
      tightest = radius;
    }
    if (tightest > 0) std::printf("tightest radius held at 40 km/h on baked track: %.0f m\n", tightest);
    std::printf("\n");
  }

  if (perf) {
    std::printf("simulation speed, single thread, 60 km/h on a straight (x real time; cost per vehicle per step),\n"
                "median of %d runs, the three kinds alternating\n", runs);
    std::printf("%-12s %9s %9s %9s %10s %10s %10s %11s %10s\n", "train", "rails x", "plane x", "bare x",
                "rails us", "plane us", "bare us", "rails/plane", "rails/bare");
    double tenPerVehicle = 0, thousandPerVehicle = 0, thousandRealtime = 0;
    for (int wagons : trainLengths) {
      // Longer trains run for less simulated time to keep the benchmark short: 1000 wagons get 4
      // s, or 200 steps of 0.02 s. --seconds has no effect here.
      float s = wagons >= 1000 ? 4.0f : wagons >= 200 ? 10.0f : 20.0f;
      std::vector<double> rx, px, bx, ru, pu, bu;
      for (int k = 0; k < runs; ++k) {
        auto run = [&](Mode m, const char* kind) {
          return onlyKind.empty() || onlyKind == kind ? measure(wagons, m, s) : Perf{};
        };
        // Running the three kinds back to back in each round spreads a slow drift in the machine's
        // speed over all of them.
        Perf r = run(Mode::Rails, "rails"), p = run(Mode::Plane, "plane"), b = run(Mode::Bare, "bare");
        rx.push_back(r.realtime), px.push_back(p.realtime), bx.push_back(b.realtime);
        ru.push_back(r.perVehicleUs), pu.push_back(p.perVehicleUs), bu.push_back(b.perVehicleUs);
      }
      const double rails = median(ru), plane = median(pu), bare = median(bu);
      std::printf("loco+%-7d %9.1f %9.1f %9.1f %10.2f %10.2f %10.2f %11.2f %10.2f\n", wagons, median(rx), median(px),
                  median(bx), rails, plane, bare, rails / plane, rails / bare);
      // Kept for the summary line. If --wagons leaves out the 10-wagon train, tenPerVehicle stays
      // 0 and the guard below prints 0.00 instead of dividing by it.
      if (wagons == 10) tenPerVehicle = rails;
      if (wagons == 1000) thousandPerVehicle = rails, thousandRealtime = median(rx);
    }
    std::printf("loco+1000 on rails: %.1fx real time (goal >= 3x); cost per vehicle %.2fx the loco+10 case (goal <= 1.5x)\n",
                thousandRealtime, tenPerVehicle > 0 ? thousandPerVehicle / tenPerVehicle : 0.0);
    std::printf("goal: loco+50 >= 30x, loco+200 >= 8x, rails within 2.5x of plane\n");
  }
  return allWithin ? 0 : 1;
}
