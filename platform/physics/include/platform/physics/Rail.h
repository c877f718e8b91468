#pragma once
// Rail colliders and the per-bogie guide that keeps a vehicle on the centre line of the active rails.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/physics/World.h"

class btTypedConstraint;

namespace platform::physics {

// Samples of the line a rail collider was swept from, about 0.5 m apart, in the collider's frame.
// It runs a few metres past the strip's ends so a bogie crossing a piece end always finds it.
struct CentreLine {
  std::vector<Vec3> position;
  std::vector<Vec3> tangent;  // unit, along the direction of sweeping
  std::vector<Vec3> up;       // unit, normal to the running surface
  std::size_t size() const { return position.size(); }
};

// Cross-section of a rail collider: points (lateral offset, height) from left to right.
struct RailProfile {
  std::vector<glm::vec2> points;
  // The flat running strip: 3.2 m wide at rail height.
  static RailProfile flatStrip(float width = 3.2f);
};

// Sweeps the profile along the samples [first, last] of a centre line into a triangle mesh.
MeshData sweepRailProfile(const CentreLine& line, const RailProfile& profile, std::size_t first,
                          std::size_t last);

// The track frame at a point: nearest point on the centre line of the rail below it.
struct RailFrame {
  Collider* rail = nullptr;
  Vec3 centre{0.0f};    // world
  Vec3 tangent{0.0f};   // world, unit
  Vec3 up{0.0f};        // world, unit
  Vec3 lateral{0.0f};   // up x tangent
  float lateralError = 0.0f;   // of the queried point from the centre line, along `lateral`
  float verticalError = 0.0f;  // along `up`
  std::size_t segment = 0;
  float t = 0.0f;
};

// Remembers where on which rail the last search ended, so the next one walks a few samples.
struct RailCursor {
  std::uint32_t railId = 0;
  std::size_t segment = 0;
};

// Nearest point on a collider's centre line to a point given in the collider's frame.
bool nearestOnCentreLine(const CentreLine& line, const Vec3& local, std::size_t& segment, float& t,
                         Vec3& centre, Vec3& tangent, Vec3& up, bool haveHint);

// The track frame on a given rail collider's centre line nearest to `point`.
bool railFrameOn(Collider* rail, const Vec3& point, RailFrame& out, RailCursor* cursor = nullptr);

// Finds the active rail collider under `point` (ray along `down`) and the track frame there.
bool findRail(World& world, const Vec3& point, const Vec3& down, float above, float below, RailFrame& out,
              RailCursor* cursor = nullptr);

struct RailGuideDesc {
  // Body-local point on the running surface under the bogie's pivot.
  Vec3 bogie{0.0f};
  // Ray from this far above the running surface to this far below it.
  float rayAbove = 0.6f;
  float rayBelow = 0.6f;
  // Error corrected per step (fraction), and its clamp in metres per step.
  float correction = 1.0f;
  float maxCorrection = 0.02f;
  // Above this lateral error the guide lets go (derailed).
  float maxError = 0.3f;
  // Impulse limit = impulseFactor x weightShare x body weight x dt.
  float impulseFactor = 8.0f;
  float weightShare = 0.5f;
  // The running surface carries the bogie through two one-sided rows this far apart (wheel lines),
  // so piece ends and triangle seams of the rail mesh never touch the running gear.
  bool support = true;
  float supportSpacing = 1.5f;
  float supportImpulseFactor = 10.0f;  // x quarter of the body's weight x dt, per row
  // Holds the stopping position while the body's velocity was written as zero.
  bool hold = true;
  // Deceleration of a free-rolling body (no velocity written), m/s^2.
  float rollingResistance = 0.05f;
};

// One constraint row per bogie, solved inside Bullet's solver at the body's centre-of-mass height,
// pulling the bogie towards the centre line of whichever rail collider lies under it.
class RailGuide {
 public:
  Body* body() const { return body_; }
  const RailGuideDesc& desc() const { return desc_; }
  void setDesc(const RailGuideDesc& d) { desc_ = d; }
  bool enabled() const { return enabled_; }
  void setEnabled(bool on) { enabled_ = on; }
  // State of the last step.
  bool onRail() const { return onRail_; }
  bool holding() const { return holding_; }
  const RailFrame& frame() const { return frame_; }
  void* user = nullptr;

 private:
  friend class World;
  RailGuide() = default;
  void prepare(float h);

  World* world_ = nullptr;
  Body* body_ = nullptr;
  RailGuideDesc desc_;
  bool enabled_ = true;
  bool onRail_ = false;
  bool holding_ = false;
  RailFrame frame_;
  RailCursor cursor_;
  Collider* lastRail_ = nullptr;  // the rail found last step, while it stays in the world
  std::uint32_t holdRail_ = 0;
  Vec3 holdLocal_{0.0f};  // held bogie point, in the rail collider's frame
  std::unique_ptr<btTypedConstraint> constraint_;
  bool inWorld_ = false;

 public:
  // Filled by prepare(), read by the solver: lateral, then longitudinal (hold or rolling
  // resistance), then the two support rows.
  struct Row {
    Vec3 axis{0.0f}, point{0.0f};
    float rhs = 0.0f, lo = 0.0f, hi = 0.0f;
  };
  Row rows[4];
  int rowCount = 0;
};

}  // namespace platform::physics
