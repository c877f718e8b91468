#pragma once
// The rail guidance acceptance scene, built in code: a test loop with curves, an S-curve, a grade and
// a passing loop with a switch, trains of coupled vehicles, and the measurements the bench prints.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/physics/Rail.h"
#include "platform/physics/World.h"

namespace railscene {

using platform::physics::Body;
using platform::physics::Collider;
using platform::physics::Joint;
using platform::physics::RailGuide;
using platform::physics::Vec3;
using platform::physics::World;

constexpr int kRailLayer = 8;
constexpr int kVehicleLayer = 9;
constexpr int kCouplerLayer = 10;

struct TrackFrame {
  Vec3 position{0.0f};
  Vec3 tangent{0, 0, 1};
  Vec3 up{0, 1, 0};
};

// A plan path of straights and circular arcs with a height profile; s is plan length in metres.
class Path {
 public:
  struct Element {
    double length;
    double curvature;  // 1/radius, signed; 0 for a straight
  };
  struct GradeKnot {
    double s, grade;
  };
  Path(double x, double z, double heading, std::vector<Element> elements, bool loop,
       std::vector<GradeKnot> grades = {});
  double length() const { return length_; }
  TrackFrame frame(double s) const;
  double grade(double s) const;
  double height(double s) const;

 private:
  struct Start {
    double x, z, heading, s;
  };
  std::vector<Element> elements_;
  std::vector<Start> starts_;
  std::vector<GradeKnot> grades_;
  std::vector<double> knotHeights_;
  double length_ = 0;
  bool loop_;
};

// Colliders swept along a path between two lengths, in pieces of at most `pieceLength`.
std::vector<Collider*> buildRail(World& world, const Path& path, double s0, double s1, double pieceLength = 100);

// Colliders as the track baker makes them: each piece's centre line follows the path between its
// ends and runs on 3 m straight along its end tangents past both (the strip with it), so on a curve
// the overrun leaves the path.
std::vector<Collider*> buildBakedRail(World& world, const Path& path, double s0, double s1, double pieceLength);

// The acceptance loop (about 4.2 km): straights, arcs of 300, 100 and 60 m, an S-curve, a 3 % grade up
// and down, and a passing loop whose switch chooses the through or the diverging branch.
class TestTrack {
 public:
  explicit TestTrack(World& world);
  const Path& main() const { return *main_; }
  double length() const { return main_->length(); }
  double pointsAt() const { return points_; }
  double gradeStart() const { return gradeStart_; }
  // false: through branch (A) active; true: diverging branch (B).
  bool diverging() const { return diverging_; }
  void throwSwitch();
  // 0 common track, 1 through branch, 2 diverging branch.
  int branchOf(const Collider* c) const;
  // Whether a point stands on the passing loop or within 25 m of either end of it.
  bool inSwitchZone(const Vec3& p) const;

 private:
  std::unique_ptr<Path> main_, branch_;
  std::vector<Collider*> common_, through_, diverging_colliders_;
  double points_ = 300, rejoin_ = 0, gradeStart_ = 0;
  bool diverging_ = false;
};

struct VehicleBuild {
  float span = 14;        // coupling point to coupling point
  float mass = 40000;
  float bogie = 4.5f;     // bogie pivots at +-bogie from the centre
  float comHeight = 1.5f; // centre of mass above the running surface
};

struct Vehicle {
  VehicleBuild setup;
  Body* body = nullptr;
  Body* front = nullptr;  // coupler bodies
  Body* back = nullptr;
  RailGuide* guide[2] = {nullptr, nullptr};
  Joint* hinge = nullptr;  // to the car ahead's back coupler body
  Joint* frontBall = nullptr;
  Joint* backBall = nullptr;
  // Speed-law state, each vehicle its own copy.
  float currentSpeed = 0;
};

using Placement = std::function<TrackFrame(double s)>;

// A locomotive and wagons; each vehicle writes its velocity along its own forward axis every step.
class Train {
 public:
  // Vehicles in order from the front; the first's centre at s, facing increasing s. Unguided
  // vehicles get four running spheres unless `wheels` is false (then they slide on their bodies).
  Train(World& world, const std::vector<VehicleBuild>& builds, const Placement& at, double s, bool guided);
  Train(World& world, const std::vector<VehicleBuild>& builds, const Placement& at, double s, bool guided,
        bool wheels);
  std::vector<Vehicle>& vehicles() { return vehicles_; }
  // The speed law: rates in m/s^2, commanded speed signed along the train's forward axis.
  void physicsStep(float dt, float commanded, float accelRate, float brakeRate);
  // No velocity is written: the train rolls freely.
  void coastStep();
  float speed() const;

 private:
  World& world_;
  std::vector<Vehicle> vehicles_;
};

std::vector<VehicleBuild> makeTrain(int wagons, unsigned seed = 7);
VehicleBuild locomotive();

// Solver settings every world of the scene starts with.
struct SolverSettings {
  int iterations = 6;
  int substeps = 1;
};
SolverSettings& solverSettings();
void configureWorld(World& world);

struct CaseSetup {
  enum class Kind { Run, Hold, Loose, TwoTrains, Joins };
  std::string name;
  Kind kind = Kind::Run;
  int wagons = 0;
  float kmh = 60;
  int direction = 1;
  float seconds = 600;
  bool onGrade = false;  // Hold: stand on the 3 % grade
  float radius = 0;      // Joins: the curves' radius
};

struct CaseResult {
  std::string name;
  double simSeconds = 0;
  double maxLateral = 0, maxVertical = 0, maxRoll = 0, maxPitch = 0;
  double meanSpeedError = 0, maxSpeedError = 0;  // percent, on the level once reached
  int derailments = 0;
  double creep = -1;        // metres moved while commanded still (-1: not measured)
  int throughPasses = 0, divergingPasses = 0, wrongBranch = 0;
  std::string note;
  double lateralBar = 0.05;  // metres
  double maxLateralAtJoins = -1;  // Joins: within 5 m of a piece join (-1: not measured)
  bool withinBar() const;
};

CaseResult runCase(const CaseSetup& setup);
std::vector<CaseSetup> acceptanceCases(float seconds = 600);
// Baked track with joins on curves: four alternating quarter curves of 30, 45 and 100 m radius cut
// into 20 m pieces, at 20 and 40 km/h with 10 and 60 wagons. Lateral error is measured against the
// path itself, not the line the guide chose; the bar is 0.02 m.
std::vector<CaseSetup> joinCases(const std::vector<float>& radii = {30, 45, 100});

}  // namespace railscene
