#pragma once
// The meshes of one standard-gauge turnout, built from the branch's centre line: the combined bed
// and switch timbers, stock and closure rails, the frog (crossing nose and wing rails), check
// rails and the point machine, and a set of switch blades for each position, in three levels of
// detail like the plain track.
#include <memory>
#include <string>
#include <vector>

#include "TrackSection.h"

namespace turnoutmeshes {

using platform::Vec2;
using platform::Vec3;
using Mesh = platform::render::Mesh;

// A turnout in its own frame: the blade tips (points) at the origin, the main line along +z, y up
// as on the track's spline. The branch is described as if it left to the right (+x); `side` -1
// mirrors the finished meshes for a branch leaving to the left.
struct TurnoutGeometry {
  std::vector<Vec2> branch;  // branch centre line as (z, x) from (0, 0), z rising, x >= 0
  int side = 1;              // +1 branch to the right of the main line's heading, -1 to the left
  float mainLength = 0.0f;   // along the main line, where its own track resumes

  // The branch as a circular arc of `radius` leaving at the points, `length` metres along both
  // the main line and the arc.
  static TurnoutGeometry arc(float radius, int side, float length);

  // Branch centre offset and the z of the branch's last sample.
  float branchX(float z) const;
  float branchEndZ() const { return branch.empty() ? 0.0f : branch.back().x; }
  // Where the blades end (their heel), where the inner rails cross, and the tip of the nose.
  float heelZ() const;
  float crossingZ() const;
  float noseZ() const;
  // False, with the reason, when the branch is too short or too close to the main line for a
  // frog, or its samples do not run forward from the points.
  bool valid(std::string& why) const;
};

// The meshes of one level of detail. `fixed` has sub-meshes 0 ballast, 1 timbers, 2 rails,
// 3 point machine; each blade set has one sub-mesh (steel).
struct TurnoutLevel {
  std::shared_ptr<Mesh> fixed, straightBlades, divergingBlades;
};

// Levels 0 (full rail profile, timbers with sides), 1 (block rails) and 2 (rail tops, no timbers).
// The geometry must be valid.
TurnoutLevel buildLevel(const TurnoutGeometry& g, int lod);

// Rail-centre positions a blade set puts at distance z from the points, for the running rail on
// the gauge side of each stock rail (right-hand frame): the straight blade, the curved blade.
struct BladeCentres {
  float straight, curved;
};
BladeCentres bladeCentres(const TurnoutGeometry& g, float z, bool divergingSet);

}  // namespace turnoutmeshes
