/*
 * Builds a railway scene in a physics world, runs trains over it and measures how closely they
 * follow the rails. Path turns curve elements and grade knots into track frames; the rail builders
 * sample those frames into colliders with centre lines, and Train sets out its bodies, couplers
 * and joints from the same frames. runCase makes a fresh world per call and then repeats one
 * order: drive or coast, step the world, measure. Speed ramps, rail cursors and the switch state
 * carry over between steps, so that order matters. Results gather in a CaseResult, which withinBar
 * holds against its limits.
 */
#include "RailScene.h"

#include <array>

#include <algorithm>
#include <cmath>
#include <set>

#include <glm/gtc/quaternion.hpp>

namespace railscene {

using namespace platform::physics;

namespace {

constexpr double kPi = 3.14159265358979323846;

Quat basisRotation(const Vec3& right, const Vec3& up, const Vec3& forward) {
  return glm::normalize(glm::quat_cast(glm::mat3(right, up, forward)));
}

// Returns b itself once it is within d, so a ramp lands exactly on its target. physicsStep's test
// for zero speed and Meter's test for cruising speed compare floats with == and depend on that.
float moveTowards(float a, float b, float d) {
  if (std::abs(b - a) <= d) return b;
  return a + (b > a ? d : -d);
}

// One frictionless rail piece on the rail layer, guiding along its centre line.
Collider* addRailPiece(World& world, const WorldPose& pose, std::shared_ptr<MeshData> mesh,
                       std::shared_ptr<CentreLine> line, const char* name) {
  ColliderDesc d;
  d.shape.type = ShapeType::Mesh;
  d.shape.mesh = std::move(mesh);
  d.pose = pose;
  d.material.friction = 0;
  d.layer = kRailLayer;
  Collider* c = world.createCollider(d, nullptr, name);
  c->setCentreLine(std::move(line));
  return c;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Path

Path::Path(double x, double z, double heading, std::vector<Element> elements, bool loop, std::vector<GradeKnot> grades)
    : elements_(std::move(elements)), grades_(std::move(grades)), loop_(loop) {
  // Heading 0 points along +z and grows towards +x, hence sine for x and cosine for z. Curvature
  // 0.01 over a quarter turn from heading 0 moves both x and z by 100 m.
  Start st{x, z, heading, 0};
  for (auto& e : elements_) {
    // starts_ ends up one entry longer than elements_; the extra entry is the end state, from
    // which frame() carries on past an open path.
    starts_.push_back(st);
    double k = e.curvature, u = e.length, th = st.heading + k * u;
    if (k == 0) {
      st.x += std::sin(st.heading) * u;
      st.z += std::cos(st.heading) * u;
    } else {
      st.x += (std::cos(st.heading) - std::cos(th)) / k;
      st.z += (std::sin(th) - std::sin(st.heading)) / k;
    }
    st.heading = th;
    st.s += u;
  }
  starts_.push_back(st);  // the end
  length_ = st.s;
  // Heights count from the first knot. Grade is linear between knots, so the mean of two grades
  // times their distance is the exact climb: 0 to 0.03 over 60 m gives 0.9 m. Knots must be in
  // ascending s.
  double h = 0;
  for (std::size_t i = 0; i < grades_.size(); ++i) {
    if (i > 0) {
      double len = grades_[i].s - grades_[i - 1].s;
      h += len * (grades_[i - 1].grade + grades_[i].grade) * 0.5;
    }
    knotHeights_.push_back(h);
  }
}

double Path::grade(double s) const {
  // The second fmod handles negative positions: on a 5000 m loop, -10 becomes 4990.
  if (loop_) s = std::fmod(std::fmod(s, length_) + length_, length_);
  if (grades_.empty()) return 0;
  if (s <= grades_.front().s) return grades_.front().grade;
  for (std::size_t i = 1; i < grades_.size(); ++i)
    if (s <= grades_[i].s) {
      double u = (s - grades_[i - 1].s) / (grades_[i].s - grades_[i - 1].s);
      return grades_[i - 1].grade + (grades_[i].grade - grades_[i - 1].grade) * u;
    }
  return grades_.back().grade;
}

// The integral of grade(), so a change to the interpolation in one must be made in the other, or
// the tangents no longer match the heights.
double Path::height(double s) const {
  if (loop_) s = std::fmod(std::fmod(s, length_) + length_, length_);
  if (grades_.empty()) return 0;
  if (s <= grades_.front().s) return knotHeights_.front() + grades_.front().grade * (s - grades_.front().s);
  for (std::size_t i = 1; i < grades_.size(); ++i)
    if (s <= grades_[i].s) {
      double len = grades_[i].s - grades_[i - 1].s, u = s - grades_[i - 1].s;
      double g0 = grades_[i - 1].grade, g1 = grades_[i].grade;
      // A linear grade integrates to a quadratic. Going from 0 to 0.03 over 60 m, the height 30 m
      // in is 0.5 * 0.03 / 60 * 900 = 0.225 m.
      return knotHeights_[i - 1] + g0 * u + 0.5 * (g1 - g0) / len * u * u;
    }
  return knotHeights_.back() + grades_.back().grade * (s - grades_.back().s);
}

TrackFrame Path::frame(double s) const {
  if (loop_) s = std::fmod(std::fmod(s, length_) + length_, length_);
  double x, z, th;
  // An open path continues straight beyond either end on that end's heading. buildRail relies on
  // this, since it samples 3 m outside the range it is given.
  if (s < 0 || s > length_) {
    const Start& st = s < 0 ? starts_.front() : starts_.back();
    double u = s < 0 ? s : s - length_;
    th = st.heading;
    x = st.x + std::sin(th) * u;
    z = st.z + std::cos(th) * u;
  } else {
    // Finds the last element starting at or before s. The bound keeps s equal to the full length
    // inside the final element; the path needs at least one element.
    std::size_t i = 0;
    while (i + 1 < elements_.size() && s >= starts_[i + 1].s) ++i;
    const Start& st = starts_[i];
    double k = elements_[i].curvature, u = s - st.s;
    th = st.heading + k * u;
    if (k == 0) {
      x = st.x + std::sin(st.heading) * u;
      z = st.z + std::cos(st.heading) * u;
    } else {
      x = st.x + (std::cos(st.heading) - std::cos(th)) / k;
      z = st.z + (std::sin(th) - std::sin(st.heading)) / k;
    }
  }
  double g = grade(s);
  TrackFrame f;
  f.position = Vec3(float(x), float(height(s)), float(z));
  // The horizontal part has length 1 before normalising, so g is rise per horizontal metre and s
  // is distance in plan, not along the slope.
  f.tangent = glm::normalize(Vec3(float(std::sin(th)), float(g), float(std::cos(th))));
  Vec3 up(0, 1, 0);
  // Removing the tangent's share of world up leaves an up at right angles to the track that leans
  // with the grade but never banks in curves.
  f.up = glm::normalize(up - f.tangent * f.tangent.y);
  return f;
}

// ---------------------------------------------------------------------------------------------
// Rails

std::vector<Collider*> buildRail(World& world, const Path& path, double s0, double s1, double pieceLength) {
  std::vector<Collider*> out;
  // Subtracting 1e-9 stops rounding noise from adding a piece. The pieces are then made equal: 100
  // m at a piece length of 30 m becomes four of 25 m.
  int pieces = std::max(1, int(std::ceil((s1 - s0) / pieceLength - 1e-9)));
  double len = (s1 - s0) / pieces;
  // Centre lines reach 3 m past both ends of a piece but the mesh only about 0.5 m, so
  // neighbouring guide lines overlap further than the running surfaces.
  const double ext = 3.0, overlap = 0.5;
  auto profile = RailProfile::flatStrip(3.2f);
  for (int p = 0; p < pieces; ++p) {
    double a = s0 + p * len, b = a + len;
    int n = int(std::ceil((b - a + 2 * ext) / 0.5));
    double ds = (b - a + 2 * ext) / n;
    TrackFrame f0 = path.frame(a);
    Vec3 lateral0 = glm::normalize(glm::cross(f0.up, f0.tangent));
    WorldPose pose{f0.position, basisRotation(lateral0, f0.up, f0.tangent)};
    // For a unit quaternion the conjugate is the inverse; it takes the samples into the piece's
    // own frame, which the collider pose turns back to world space.
    Quat inv = glm::conjugate(pose.rotation);
    auto line = std::make_shared<CentreLine>();
    for (int j = 0; j <= n; ++j) {
      TrackFrame f = path.frame(a - ext + j * ds);
      line->position.push_back(inv * (f.position - pose.position));
      line->tangent.push_back(inv * f.tangent);
      line->up.push_back(inv * f.up);
    }
    // For a 20 m piece n is 52 and ds 0.5, so the mesh spans samples 5 to 47, from 0.5 m before
    // the piece to 0.5 m after it.
    std::size_t first = std::size_t(std::max(0.0, std::floor((ext - overlap) / ds)));
    std::size_t last = std::size_t(std::ceil((b - a + ext + overlap) / ds));
    auto mesh = std::make_shared<MeshData>(sweepRailProfile(*line, profile, first, last));
    out.push_back(addRailPiece(world, pose, mesh, line, "rail"));
  }
  return out;
}

// Differs from buildRail past the ends of a piece: the line runs on straight along the end tangent
// instead of following the path, and the mesh covers that overrun too.
std::vector<Collider*> buildBakedRail(World& world, const Path& path, double s0, double s1, double pieceLength) {
  std::vector<Collider*> out;
  int pieces = std::max(1, int(std::ceil((s1 - s0) / pieceLength - 1e-9)));
  double len = (s1 - s0) / pieces;
  const float spacing = 0.5f;
  const int overrun = 6;  // 3 m
  auto profile = RailProfile::flatStrip(3.2f);
  for (int p = 0; p < pieces; ++p) {
    double a = s0 + p * len, b = a + len;
    TrackFrame f0 = path.frame(a), f1 = path.frame(b);
    Vec3 lateral0 = glm::normalize(glm::cross(f0.up, f0.tangent));
    WorldPose pose{f0.position, basisRotation(lateral0, f0.up, f0.tangent)};
    Quat inv = glm::conjugate(pose.rotation);
    auto line = std::make_shared<CentreLine>();
    auto add = [&](const Vec3& at, const Vec3& tangent, const Vec3& up) {
      line->position.push_back(inv * (at - pose.position));
      line->tangent.push_back(inv * tangent);
      line->up.push_back(inv * up);
    };
    // Added in descending k so that the samples stay in order along the track. On a 100 m curve
    // the far end of this 3 m straight lies about 9 / 200 = 0.045 m off the arc.
    for (int k = overrun; k >= 1; --k) add(f0.position - f0.tangent * (spacing * k), f0.tangent, f0.up);
    int n = int(std::ceil((b - a) / spacing));
    for (int j = 0; j <= n; ++j) {
      TrackFrame f = path.frame(a + (b - a) * j / n);
      add(f.position, f.tangent, f.up);
    }
    for (int k = 1; k <= overrun; ++k) add(f1.position + f1.tangent * (spacing * k), f1.tangent, f1.up);
    auto mesh = std::make_shared<MeshData>(sweepRailProfile(*line, profile, 0, line->size() - 1));
    out.push_back(addRailPiece(world, pose, mesh, line, "baked rail"));
  }
  return out;
}

TestTrack::TestTrack(World& world) {
  // The quarter curves add up to a full turn and the two 30 degree arcs cancel, so the ring ends
  // on its starting heading whatever the lengths la and lb are.
  const double q = kPi / 2, s30 = kPi / 6;
  auto elements = [&](double la, double lb) {
    return std::vector<Path::Element>{
        {la, 0},          {300 * q, 1.0 / 300}, {150, 0},          {100 * s30, -0.01}, {100 * s30, 0.01},
        {lb, 0},          {60 * q, 1.0 / 60},   {1300, 0},         {100 * q, 0.01},    {400, 0},
        {300 * q, 1.0 / 300}};
  };
  // Two free straights at right angles close the loop exactly.
  Path trial(0, 0, 0, elements(1, 1), false);
  TrackFrame end = trial.frame(trial.length());
  // la runs along +z and lb along +x, so each closes the gap on its own axis. A trial ending at z
  // = -500 with la = 1 would need la = 501.
  double la = 1 - end.position.z, lb = 1 - end.position.x;
  auto els = elements(la, lb);
  // The first seven elements end where the 1300 m straight begins. The grade knots lie 300 to 1040
  // m into it, so no curve falls on a slope.
  double s8 = 0;
  for (int i = 0; i < 7; ++i) s8 += els[i].length;
  gradeStart_ = s8 + 300;
  double g = gradeStart_;
  // 3 % up and down with vertical curves of 2000 m radius.
  std::vector<Path::GradeKnot> grades{{g, 0},          {g + 60, 0.03},  {g + 310, 0.03},
                                      {g + 430, -0.03}, {g + 680, -0.03}, {g + 740, 0}};
  // The climbs cancel, 0.9 + 7.5 + 0 - 7.5 - 0.9 = 0 m, so the heights meet where the loop closes.
  main_ = std::make_unique<Path>(0, 0, 0, els, true, grades);

  // Passing loop: reverse curves of 190 m radius to a track 5 m aside, 100 m along it, and back.
  const double r = 190, alpha = std::acos(1 - 5.0 / (2 * r));
  // Two opposite arcs shift the track by 2r(1 - cos alpha), which alpha sets to 5 m; that is about
  // 30.9 m per arc. Negative curvature comes first, so the side track lies at x = -5.
  branch_ = std::make_unique<Path>(0, points_, 0,
                                   std::vector<Path::Element>{{r * alpha, -1 / r},
                                                              {r * alpha, 1 / r},
                                                              {100, 0},
                                                              {r * alpha, 1 / r},
                                                              {r * alpha, -1 / r}},
                                   false);
  // The four arcs cover 4r sin(alpha) along the main line, so the loop spans about 222.9 m of it.
  // A change to the branch's elements must be matched here or its end misses the main line.
  double rejoin = points_ + 4 * r * std::sin(alpha) + 100;
  rejoin_ = rejoin;
  // Runs past the end of the loop and round to the points; frame() wraps the positions, so this
  // one range covers everything outside the passing loop.
  common_ = buildRail(world, *main_, rejoin, main_->length() + points_);
  through_ = buildRail(world, *main_, points_, rejoin);
  diverging_colliders_ = buildRail(world, *branch_, 0, branch_->length());
  for (Collider* c : diverging_colliders_) c->setActive(false);
}

// Flips both sets together so that one is active when the other is not. runCase calls it after a
// train has left the switch zone, because the swap takes away the rails of the track in use.
void TestTrack::throwSwitch() {
  diverging_ = !diverging_;
  for (Collider* c : through_) c->setActive(!diverging_);
  for (Collider* c : diverging_colliders_) c->setActive(diverging_);
}

// The two tracks lie at x = 0 and x = -5, so the x range leaves 3 m on either side; along z the
// zone extends 25 m beyond both ends.
bool TestTrack::inSwitchZone(const Vec3& p) const {
  // The passing loop lies on the first straight, which runs along +z at x = 0.
  return p.x > -8 && p.x < 3 && p.z > points_ - 25 && p.z < rejoin_ + 25 && std::abs(p.y) < 5;
}

// The values double as bits: measure() ORs them together, so 3 means that both tracks were used.
// Rail shared by both routes gives 0.
int TestTrack::branchOf(const Collider* c) const {
  if (std::find(through_.begin(), through_.end(), c) != through_.end()) return 1;
  if (std::find(diverging_colliders_.begin(), diverging_colliders_.end(), c) != diverging_colliders_.end()) return 2;
  return 0;
}

// ---------------------------------------------------------------------------------------------
// Trains

VehicleBuild locomotive() { return VehicleBuild{18, 80000, 5.5f, 1.5f}; }

std::vector<VehicleBuild> makeTrain(int wagons, unsigned seed) {
  std::vector<VehicleBuild> v{locomotive()};
  unsigned x = seed;
  for (int i = 0; i < wagons; ++i) {
    // Unsigned arithmetic wraps by definition, so a seed gives the same train on each run. The
    // shift drops the low bits, which repeat quickly in a generator of this kind.
    x = x * 1103515245u + 12345u;
    float mass = 20000 + float((x >> 8) % 41) * 1000;  // 20 to 60 t
    v.push_back(VehicleBuild{14, mass, 4.5f, 1.5f});
  }
  return v;
}

// One instance is shared by the whole process and can be changed through the reference.
// configureWorld copies the values in when called, so changes must come before it.
SolverSettings& solverSettings() {
  static SolverSettings s;
  return s;
}

void configureWorld(World& world) {
  world.setLayersCollide(kCouplerLayer, kRailLayer, false);
  world.setSolverIterations(solverSettings().iterations);
  world.setSubsteps(solverSettings().substeps);
}

Train::Train(World& world, const std::vector<VehicleBuild>& builds, const Placement& at, double s, bool guided)
    : Train(world, builds, at, s, guided, !guided) {}

Train::Train(World& world, const std::vector<VehicleBuild>& builds, const Placement& at, double s, bool guided,
             bool wheels)
    : world_(world) {
  double sc = s;
  for (std::size_t i = 0; i < builds.size(); ++i) {
    const VehicleBuild& sp = builds[i];
    // Centres are half of both spans apart, 16 m between an 18 m and a 14 m vehicle. Vehicles are
    // laid backwards from s, so s is the centre of the first.
    if (i > 0) sc -= (builds[i - 1].span + sp.span) * 0.5;
    TrackFrame f = at(sc + sp.bogie), r = at(sc - sp.bogie), c = at(sc);
    // The body lies along the chord between its bogies, and up is then squared against it, so the
    // basis stays orthogonal on curves and grades.
    Vec3 fwd = glm::normalize(f.position - r.position);
    Vec3 up = glm::normalize(c.up - fwd * glm::dot(c.up, fwd));
    Vec3 right = glm::cross(up, fwd);
    Quat rot = basisRotation(right, up, fwd);
    Vec3 centre = (f.position + r.position) * 0.5f + up * sp.comHeight;

    Vehicle v;
    v.setup = sp;
    BodyDesc bd;
    bd.mass = sp.mass;
    bd.layer = kVehicleLayer;
    bd.pose = {centre, rot};
    v.body = world.createBody(bd);
    ColliderDesc box;
    box.shape.type = ShapeType::Box;
    box.shape.halfExtents = Vec3(1.5f, 1.6f, sp.span * 0.5f - 0.6f);
    // Puts the underside of the box 0.6 m above the rail, as the body's origin sits comHeight
    // above it.
    box.pose.position = Vec3(0, 0.6f - sp.comHeight + 1.6f, 0);
    box.layer = kVehicleLayer;
    box.material.friction = 0;
    world.createCollider(box, v.body, "car body");
    // Guided vehicles ride on their guides' support rows; on a plane they need wheels.
    if (wheels)
      for (float z : {sp.bogie, -sp.bogie})
        for (float x : {0.75f, -0.75f}) {
        ColliderDesc wheel;
        wheel.shape.type = ShapeType::Sphere;
        wheel.shape.radius = 0.25f;
        // The lowest point of the sphere is level with the rail: 0.25 - comHeight minus the 0.25
        // radius.
        wheel.pose.position = Vec3(x, 0.25f - sp.comHeight, z);
        wheel.layer = kVehicleLayer;
        wheel.material.friction = 0;
        world.createCollider(wheel, v.body, "running gear");
      }
    for (int e : {1, -1}) {
      // The coupler pivots 0.5 m inside the end of the span and its trigger sits 0.5 m further
      // out, so the triggers of two coupled vehicles centre on the same spot on straight track.
      Vec3 pivot(0, 0, e * (sp.span * 0.5f - 0.5f));
      BodyDesc cd;
      cd.mass = 1000;
      cd.inertia = Vec3(300.0f);
      cd.layer = kVehicleLayer;
      cd.pose = {centre + rot * pivot, rot};
      Body* coupler = world.createBody(cd);
      coupler->setAngularDrag(1.0f);
      ColliderDesc trig;
      trig.shape.type = ShapeType::Box;
      trig.shape.halfExtents = Vec3(0.3f, 0.3f, 0.5f);
      trig.pose.position = Vec3(0, 0, e * 0.5f);
      trig.layer = kCouplerLayer;
      trig.trigger = true;
      world.createCollider(trig, coupler, "coupler");
      Joint* ball = world.createBall(v.body, pivot, coupler);
      (e > 0 ? v.front : v.back) = coupler;
      (e > 0 ? v.frontBall : v.backBall) = ball;
    }
    // Joins this body to the previous vehicle's rear coupler, which already hangs on a ball joint.
    // It needs that vehicle to be in vehicles_ already, so vehicles must be built front to back.
    if (i > 0)
      v.hinge = world.createHinge(v.body, Vec3(0, 0, sp.span * 0.5f - 0.5f), Vec3(0, 1, 0), vehicles_.back().back);
    if (guided)
      for (int b = 0; b < 2; ++b) {
        RailGuideDesc gd;
        gd.bogie = Vec3(0, -sp.comHeight, b == 0 ? sp.bogie : -sp.bogie);
        v.guide[b] = world.createRailGuide(v.body, gd);
      }
    vehicles_.push_back(v);
  }
}

static void suspension(Body* b) {
  // Damping in the body's own axes: pitch x 0.8, yaw x 1, roll x 0.
  Quat q = b->pose().rotation;
  Vec3 w = glm::conjugate(q) * b->angularVelocity();
  // The factor applies per call and is not scaled by dt: ten steps leave about 11 % of the pitch
  // rate, and a different step length changes the damping.
  w = Vec3(w.x * 0.8f, w.y, 0.0f);
  b->setAngularVelocity(q * w);
}

// Call once before each world step. Each vehicle ramps its own currentSpeed and has its velocity
// overwritten along its own forward axis, so whatever sideways or vertical speed the last step
// left is discarded.
void Train::physicsStep(float dt, float commanded, float accelRate, float brakeRate) {
  for (Vehicle& v : vehicles_) {
    suspension(v.body);
    float cur = v.currentSpeed;
    // Acceleration applies when the command is larger in size and not opposite in sign. Going from
    // 10 to -20 uses brakeRate down to zero and accelRate beyond it.
    bool speeding = std::abs(commanded) > std::abs(cur) && commanded * cur >= 0;
    v.currentSpeed = moveTowards(cur, commanded, (speeding ? accelRate : brakeRate) * dt);
    Quat q = v.body->pose().rotation;
    Vec3 fwd = q * Vec3(0, 0, 1);
    v.body->setVelocity(v.currentSpeed == 0 ? Vec3(0.0f) : fwd * v.currentSpeed);
    v.body->addForce(Vec3(0, -10, 0), ForceMode::Acceleration);
  }
}

// Leaves the velocity alone, so the vehicle keeps its momentum and responds to gravity and
// contacts; the loose wagon case depends on this.
void Train::coastStep() {
  for (Vehicle& v : vehicles_) {
    suspension(v.body);
    v.body->addForce(Vec3(0, -10, 0), ForceMode::Acceleration);
  }
}

float Train::speed() const {
  const Body* b = vehicles_.front().body;
  Vec3 fwd = b->pose().rotation * Vec3(0, 0, 1);
  return glm::dot(b->velocity(), fwd);
}

// ---------------------------------------------------------------------------------------------
// Cases

bool CaseResult::withinBar() const {
  // Lengths are in metres, roll and pitch in degrees, speed errors in percent. A negative creep
  // means that none was measured and passes.
  return derailments == 0 && maxLateral <= lateralBar && maxVertical <= 0.02 && maxRoll <= 1.0 && maxPitch <= 1.0 &&
         meanSpeedError <= 1.0 && maxSpeedError <= 1.0 && (creep < 0 || creep <= 0.01) && wrongBranch == 0;
}

std::vector<CaseSetup> acceptanceCases(float seconds) {
  std::vector<CaseSetup> out;
  // Three train lengths, four speeds and two directions make 24 runs; the three holds, the loose
  // wagon and the two trains bring the list to 29.
  for (int wagons : {0, 10, 40})
    for (float kmh : {5.0f, 30.0f, 60.0f, 120.0f})
      for (int dir : {1, -1}) {
        CaseSetup c;
        c.wagons = wagons;
        c.kmh = kmh;
        c.direction = dir;
        c.seconds = seconds;
        c.name = (wagons ? "loco+" + std::to_string(wagons) : std::string("loco")) + " " +
                 std::to_string(int(kmh)) + " km/h " + (dir > 0 ? "fwd" : "back");
        out.push_back(c);
      }
  auto hold = [&](const char* name, int wagons, bool grade) {
    CaseSetup c;
    c.name = name;
    c.kind = CaseSetup::Kind::Hold;
    c.wagons = wagons;
    c.onGrade = grade;
    c.seconds = seconds;
    out.push_back(c);
  };
  hold("hold level loco+40", 40, false);
  hold("hold 3% grade loco+10", 10, true);
  hold("hold 3% grade loco+40", 40, true);
  CaseSetup loose;
  loose.name = "loose wagon rolls";
  loose.kind = CaseSetup::Kind::Loose;
  loose.seconds = seconds;
  out.push_back(loose);
  CaseSetup two;
  two.name = "switch: two trains";
  two.kind = CaseSetup::Kind::TwoTrains;
  two.wagons = 10;
  two.kmh = 60;
  two.seconds = std::min(seconds, 120.0f);
  out.push_back(two);
  return out;
}

namespace {

struct Meter {
  World& world;
  TestTrack& track;
  CaseResult& r;
  // One cursor per vehicle for front bogie, rear bogie and middle, kept between steps for
  // findRail. The base argument of measure() gives a second train its own slots.
  std::vector<std::array<RailCursor, 3>> cursors;
  std::set<const Body*> derailed;

  // Measures every vehicle; returns the branches its bogies stand on (bit 1 through, bit 2 diverging).
  int measure(Train& train, std::size_t base, float commanded, bool speedCounts, double& errSum, long& errCount,
              bool* occupies = nullptr) {
    int branches = 0;
    if (occupies) *occupies = false;
    auto& vs = train.vehicles();
    if (cursors.size() < base + vs.size()) cursors.resize(base + vs.size());
    for (std::size_t i = 0; i < vs.size(); ++i) {
      Vehicle& v = vs[i];
      WorldPose p = v.body->pose();
      Vec3 down = p.rotation * Vec3(0, -1, 0);
      bool level = true;
      for (int b = 0; b < 3; ++b) {
        float z = b == 0 ? v.setup.bogie : b == 1 ? -v.setup.bogie : 0.0f;
        Vec3 pt = p.position + p.rotation * Vec3(0, -v.setup.comHeight, z);
        RailFrame f;
        if (!findRail(world, pt, down, 0.6f, 0.6f, f, &cursors[base + i][b]) ||
            std::abs(f.lateralError) > 0.3f || std::abs(f.verticalError) > 0.3f) {
          // The set counts a vehicle once, however many of its points or steps are off the rail. A
          // point more than 0.3 m out counts as off even if a rail was found.
          if (derailed.insert(v.body).second) ++r.derailments;
          continue;
        }
        if (std::abs(f.tangent.y) > 1e-4f) level = false;
        // Track errors come from the bogies because the middle hangs inside a curve: with bogies
        // 5.5 m either side of centre on the 60 m curve, by about 5.5 * 5.5 / 120 = 0.25 m.
        if (b < 2) {
          if (occupies && track.inSwitchZone(pt)) *occupies = true;
          r.maxLateral = std::max(r.maxLateral, double(std::abs(f.lateralError)));
          r.maxVertical = std::max(r.maxVertical, double(std::abs(f.verticalError)));
          int br = track.branchOf(f.rail);
          if (br) branches |= br;
          if (br && br != (track.diverging() ? 2 : 1)) ++r.wrongBranch;
        } else {
          Vec3 fwd = p.rotation * Vec3(0, 0, 1), right = p.rotation * Vec3(1, 0, 0);
          // Angles are taken against the rail's up, not the world's, so a train following a grade
          // reads near zero. The clamp keeps rounding from pushing asin out of its domain and
          // returning NaN.
          double pitch = std::asin(std::clamp(double(glm::dot(fwd, f.up)), -1.0, 1.0)) * 180 / kPi;
          double roll = std::asin(std::clamp(double(glm::dot(right, f.up)), -1.0, 1.0)) * 180 / kPi;
          r.maxPitch = std::max(r.maxPitch, std::abs(pitch));
          r.maxRoll = std::max(r.maxRoll, std::abs(roll));
        }
      }
      // Speed counts only on level rail and once the ramp has reached the command exactly, which
      // keeps starting, braking and grades out of the error.
      if (speedCounts && level && commanded != 0 && v.currentSpeed == commanded) {
        double e = std::abs(glm::length(v.body->velocity()) - std::abs(commanded)) / std::abs(commanded) * 100;
        errSum += e;
        ++errCount;
        r.maxSpeedError = std::max(r.maxSpeedError, e);
      }
    }
    return branches;
  }
};

// The first call records where the vehicles stand, so it must come once they are at rest; later
// calls keep the largest distance any of them has moved since.
struct Creep {
  std::vector<Vec3> start;
  double max = 0;
  void track(Train& t) {
    auto& vs = t.vehicles();
    if (start.empty())
      for (auto& v : vs) start.push_back(v.body->pose().position);
    for (std::size_t i = 0; i < vs.size(); ++i)
      max = std::max(max, double(glm::length(vs[i].body->pose().position - start[i])));
  }
};

}  // namespace

std::vector<CaseSetup> joinCases(const std::vector<float>& radii) {
  std::vector<CaseSetup> out;
  for (float radius : radii)
    for (float kmh : {20.0f, 40.0f})
      for (int wagons : {10, 60}) {
        CaseSetup c;
        c.kind = CaseSetup::Kind::Joins;
        c.radius = radius;
        c.kmh = kmh;
        c.wagons = wagons;
        c.name = "joins R" + std::to_string(int(radius)) + " loco+" + std::to_string(wagons) + " " +
                 std::to_string(int(kmh)) + " km/h";
        out.push_back(c);
      }
  return out;
}

namespace {

// A train over baked track: a straight that holds the whole train, then four quarter curves of the
// case's radius, alternating left and right with 30 m straights between, then a straight run-out;
// the curves and their straights are cut into 20 m pieces. Errors are measured against the path.
CaseResult runJoins(const CaseSetup& setup) {
  CaseResult r;
  r.name = setup.name;
  r.lateralBar = 0.02;
  r.maxLateralAtJoins = 0;
  World world;
  configureWorld(world);
  auto builds = makeTrain(setup.wagons);
  double trainLength = 0;
  for (auto& v : builds) trainLength += v.span;
  // The lead straight holds the whole train behind its start at lead - 10, with room to spare
  // before the beginning of the path.
  const double lead = trainLength + 40, R = setup.radius, quarter = R * kPi / 2;
  std::vector<Path::Element> elements{{lead, 0}};
  for (int k = 0; k < 4; ++k) {
    elements.push_back({quarter, (k % 2 ? -1.0 : 1.0) / R});
    elements.push_back({30, 0});
  }
  elements.push_back({trainLength + 60, 0});
  Path path(0, 0, 0, elements, false);
  const double curvesFrom = lead, curvesTo = lead + 4 * (quarter + 30);
  buildBakedRail(world, path, 0, curvesFrom, 100);
  const double pieceLength = 20;
  buildBakedRail(world, path, curvesFrom, curvesTo, pieceLength);
  buildBakedRail(world, path, curvesTo, path.length(), 100);
  // Repeats the piece count of buildBakedRail to find where the joins lie; the two formulas must
  // stay the same. With R = 200 the 1376.6 m give 69 pieces of about 19.95 m.
  const int pieces = std::max(1, int(std::ceil((curvesTo - curvesFrom) / pieceLength - 1e-9)));
  const double joinStep = (curvesTo - curvesFrom) / pieces;

  // The truth: the path itself, sampled densely enough that its Hermite curve is the arc.
  CentreLine truth;
  const double ds = 0.25;
  for (double s = 0; s <= path.length() + 1e-9; s += ds) {
    TrackFrame f = path.frame(s);
    truth.position.push_back(f.position);
    truth.tangent.push_back(f.tangent);
    truth.up.push_back(f.up);
  }

  Placement at = [&](double s) { return path.frame(s); };
  Train train(world, builds, at, lead - 10, true);
  const float dt = world.settings().fixedStep, v = setup.kmh / 3.6f;
  // Starts the train at full speed, as the ramp would otherwise use up part of the run.
  for (auto& veh : train.vehicles()) veh.currentSpeed = v;
  std::vector<std::array<std::size_t, 2>> cursors(train.vehicles().size(), {0, 0});
  std::vector<std::array<bool, 2>> hinted(train.vehicles().size(), {false, false});
  // Takes the lead vehicle a train length and 10 m past the curves, so the tail clears them too
  // while 50 m of run-out remain.
  const double distance = curvesTo - (lead - 10) + trainLength + 10;
  const int steps = int(distance / v / dt);
  for (int i = 0; i < steps && !r.derailments; ++i) {
    train.physicsStep(dt, v, 1, 1);
    world.step(dt);
    r.simSeconds = (i + 1) * dt;
    for (std::size_t n = 0; n < train.vehicles().size(); ++n) {
      Vehicle& veh = train.vehicles()[n];
      WorldPose p = veh.body->pose();
      for (int b = 0; b < 2; ++b) {
        Vec3 pt = p.position + p.rotation * Vec3(0, -veh.setup.comHeight, b == 0 ? veh.setup.bogie : -veh.setup.bogie);
        std::size_t seg = cursors[n][b];
        float t = 0;
        Vec3 c, tan, up;
        // The first search for a bogie has no hint; later ones start from the segment found in the
        // previous step.
        nearestOnCentreLine(truth, pt, seg, t, c, tan, up, hinted[n][b]);
        cursors[n][b] = seg;
        hinted[n][b] = true;
        Vec3 lateral = glm::normalize(glm::cross(up, tan));
        double lat = std::abs(glm::dot(pt - c, lateral)), vert = std::abs(glm::dot(pt - c, up));
        // The break leaves just this vehicle's bogie loop, so several vehicles can each add one in
        // the same step before the outer loop stops.
        if (!veh.guide[b]->onRail() || lat > 0.3) {
          ++r.derailments;
          break;
        }
        const double s = (seg + t) * ds;
        if (s < curvesFrom - 20 || s > curvesTo + 20) continue;  // the straights either side
        r.maxLateral = std::max(r.maxLateral, lat);
        r.maxVertical = std::max(r.maxVertical, vert);
        // Adding ten steps keeps the fmod argument positive up to 20 m before the curves. With a
        // 20 m step, a point 57 m in gives 17, which is 3 m from the next join and counts.
        const double fromJoin = std::fmod(s - curvesFrom + joinStep * 10, joinStep);
        if (std::min(fromJoin, joinStep - fromJoin) < 5) r.maxLateralAtJoins = std::max(r.maxLateralAtJoins, lat);
      }
    }
  }
  char buf[64];
  std::snprintf(buf, sizeof buf, "at joins %.4f m", r.maxLateralAtJoins);
  r.note = buf;
  return r;
}

}  // namespace

CaseResult runCase(const CaseSetup& setup) {
  if (setup.kind == CaseSetup::Kind::Joins) return runJoins(setup);
  CaseResult r;
  r.name = setup.name;
  World world;
  configureWorld(world);
  TestTrack track(world);
  Placement at = [&](double s) { return track.main().frame(s); };
  const float dt = world.settings().fixedStep;
  const int steps = int(std::lround(setup.seconds / dt));
  Meter meter{world, track, r, {}, {}};
  double errSum = 0;
  long errCount = 0;
  const float accel = 0.7f, brake = 1.0f;

  if (setup.kind == CaseSetup::Kind::Run || setup.kind == CaseSetup::Kind::Hold) {
    double s = 250;
    // The full 3 % runs from 60 to 310 m after gradeStart, so a locomotive at 300 m with ten
    // wagons stands wholly on it, while 40 wagons trail back onto the level.
    if (setup.kind == CaseSetup::Kind::Hold && setup.onGrade) s = track.gradeStart() + 300;
    Train train(world, makeTrain(setup.wagons), at, s, true);
    float cruise = setup.kmh / 3.6f * setup.direction;
    // The last fifth of the run, at most 60 s, is for braking: 100 s brakes at 80, 600 s at 540.
    float brakeAt = setup.seconds - std::min(60.0f, setup.seconds * 0.2f);
    int passBranches = 0;
    bool lastOccupied = false;
    Creep creep;
    for (int i = 0; i < steps; ++i) {
      float t = i * dt;
      float cmd = setup.kind == CaseSetup::Kind::Hold ? 0.0f : (t < brakeAt ? cruise : 0.0f);
      train.physicsStep(dt, cmd, accel, brake);
      world.step(dt);
      bool occupied = false;
      passBranches |= meter.measure(train, 0, cmd, true, errSum, errCount, &occupied);
      // Acts on the step when the last bogie leaves the zone. The pass is tallied before the
      // switch is thrown, so the next pass takes the other track with an empty tally.
      if (lastOccupied && !occupied) {
        if (passBranches & 1) ++r.throughPasses;
        if (passBranches & 2) ++r.divergingPasses;
        passBranches = 0;
        track.throwSwitch();  // the train has cleared the passing loop
      }
      lastOccupied = occupied;
      bool still = cmd == 0 && train.vehicles().front().currentSpeed == 0;
      if (still) creep.track(train);
      r.simSeconds = (i + 1) * dt;
      if (r.derailments) break;
    }
    // If the train never came to rest, start is empty and creep keeps its initial value. At 1 m/s²
    // a stop from 120 km/h takes about 33 s.
    if (!creep.start.empty()) r.creep = creep.max;
  } else if (setup.kind == CaseSetup::Kind::Loose) {
    Train wagon(world, {VehicleBuild{14, 40000, 4.5f, 1.5f}}, at, 100, true);
    Body* b = wagon.vehicles().front().body;
    b->setVelocity(b->pose().rotation * Vec3(0, 0, 1.5f));
    Creep creep;
    double startZ = b->pose().position.z;
    double restAt = -1;
    for (int i = 0; i < steps; ++i) {
      wagon.coastStep();
      world.step(dt);
      meter.measure(wagon, 0, 0, false, errSum, errCount);
      // Rest is noted once, at the first step below 1 mm/s, and creep counts from there. A wagon
      // that moves off again shows up as creep.
      if (restAt < 0 && glm::length(b->velocity()) < 1e-3f) restAt = (i + 1) * dt;
      if (restAt >= 0) creep.track(wagon);
      r.simSeconds = (i + 1) * dt;
      if (r.derailments) break;
    }
    // Change in z serves as the distance because the wagon starts on the first straight, which
    // runs along +z.
    double rolled = b->pose().position.z - startZ;
    r.creep = restAt >= 0 ? creep.max : 1e9;
    char buf[96];
    std::snprintf(buf, sizeof buf, "rolled %.1f m, at rest after %.0f s", rolled, restAt);
    r.note = buf;
    // 1e9 fails the creep limit on purpose: a wagon that stuck at once would otherwise pass with
    // almost no creep, as would one that never came to rest without the line above.
    if (rolled < 1.0) r.creep = 1e9;
  } else {
    auto builds = makeTrain(setup.wagons);
    double length = 0;
    for (auto& v : builds) length += v.span;
    Train first(world, builds, at, 250, true);
    // With ten wagons the length is 158 m, so the second train starts at -608, which the loop
    // wraps. The gap leaves time to throw the switch between the trains.
    Train second(world, builds, at, 250 - length - 700, true);
    float cruise = setup.kmh / 3.6f;
    bool lastFirst = false;
    int firstBranches = 0, secondBranches = 0;
    bool thrown = false;
    for (int i = 0; i < steps; ++i) {
      first.physicsStep(dt, cruise, 2.0f, 2.0f);
      second.physicsStep(dt, cruise, 2.0f, 2.0f);
      world.step(dt);
      bool occupied1 = false;
      firstBranches |= meter.measure(first, 0, cruise, true, errSum, errCount, &occupied1);
      secondBranches |= meter.measure(second, first.vehicles().size(), cruise, true, errSum, errCount);
      // thrown limits this to one change, so the second train meets the diverging track even if
      // the first comes round again.
      if (lastFirst && !occupied1 && !thrown) {
        track.throwSwitch();
        thrown = true;
      }
      lastFirst = occupied1;
      r.simSeconds = (i + 1) * dt;
      if (r.derailments) break;
    }
    r.throughPasses = (firstBranches & 1 ? 1 : 0) + (secondBranches & 1 ? 1 : 0);
    r.divergingPasses = (firstBranches & 2 ? 1 : 0) + (secondBranches & 2 ? 1 : 0);
    // Compares for equality, so a train that touched both tracks, giving 3, fails just like one
    // that touched neither.
    if (firstBranches != 1 || secondBranches != 2) ++r.wrongBranch;
    r.note = std::string("first train ") + (firstBranches == 1 ? "through" : "WRONG") + ", second " +
             (secondBranches == 2 ? "diverging" : "WRONG");
  }
  if (errCount) r.meanSpeedError = errSum / errCount;
  return r;
}

}  // namespace railscene
