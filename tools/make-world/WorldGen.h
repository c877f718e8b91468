#pragma once
// Lays out the open-country world: one connected loop of track as splines (a long straight with
// room for a station yard, curves of several radii, grades, a cutting through a hill, a bridge
// over a river valley), terrain shaped to meet the track bed, and groves of trees and bushes.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/core/Math.h"

namespace worldgen {

using platform::Vec3;

// A track leaving the main line: a chain of cubic Bézier pieces (3n + 1 control points).
struct Branch {
  std::string name;
  std::vector<Vec3> points;
  const char* profile = nullptr;  // tracks joined to no switch: the main profile unless given
};

// Points where a branch leaves or rejoins the main line. `heading` points out over the points
// towards where the two tracks part; `branchEnd` says which end of the branch meets them.
struct Junction {
  std::string name;
  Vec3 points{0.0f};
  Vec3 heading{0.0f};
  std::string branch;
  bool branchEnd = false;
  // The turnout: it runs this far along the main line from the points, and the branch has its
  // own track again from chain parameter `branchCut` (whole numbers are the branch's knots).
  float turnoutLength = 0.0f;
  float branchCut = 0.0f;
  // Along the main line from the points towards the frog.
  Vec3 towardsFrog() const { return branchEnd ? -heading : heading; }
};

// The end of a siding; `heading` points into the stop.
struct BufferStop {
  std::string branch;
  Vec3 at{0.0f};
  Vec3 heading{0.0f};
};

// The track as laid: curves in world space, one spline per piece, and where the structures are
// along it (metres from the start).
struct Plan {
  std::vector<std::vector<Vec3>> curves;  // four control points per piece
  float length = 0.0f;
  float bridgeFrom = 0.0f, bridgeTo = 0.0f;
  float cuttingFrom = 0.0f, cuttingTo = 0.0f;
  float yardFrom = 0.0f, yardTo = 0.0f;
  // The yard on the long straight: a passing loop and two sidings.
  std::vector<Branch> branches;
  std::vector<Junction> junctions;
  std::vector<BufferStop> bufferStops;
  float yardHeight = 0.0f;
  float platformFrom = 0.0f, platformTo = 0.0f, platformZ = 0.0f;
  // The town stands on level ground inside the loop, behind the platform; its footprint is in
  // the town's own frame (x across, z away from the line).
  Vec3 townAt{0.0f};
  float townHalfWidth = 66.0f, townFrom = -6.0f, townTo = 114.0f;
  Vec3 trainStart{0.0f};  // the locomotive's spline point at the platform, heading +x
  // Tracks joined to no switch (the turntable's exits, the local line), on the main profile, and
  // round pads the terrain is levelled to (the turntable's pit), each at its centre's height.
  std::vector<Branch> lines;
  struct Pad {
    Vec3 centre{0.0f};
    float radius = 0.0f;
  };
  std::vector<Pad> pads;
  Vec3 terrainOrigin{0.0f};
  int terrainResolution = 1025;
  float cellSize = 3.0f;
};

// The track bed on the spline: the ballast's foot lies on the curve, its top 0.28 m above, 1.6 m
// each side at the top and 2.3 m at the foot. The terrain is kept this far below the foot.
constexpr float kBedTop = 0.28f, kBedTopHalfWidth = 1.6f, kBedFootHalfWidth = 2.3f;
constexpr float kTerrainDrop = 0.03f;

Plan layout();

// The turntable's lead (a branch from the main line), its exits and its pit; the local line.
// Each in a file of its own (TurntableYard.cpp, LocalLine.cpp), called by layout().
void layoutTurntableYard(Plan& plan);
void layoutLocalLine(Plan& plan);
void layoutSplineLine(Plan& plan);  // SplineLine.cpp

// The part of a chain of cubic Bézier pieces between chain parameters u0 < u1 (piece k spans
// k … k + 1), as a chain of its own that lies exactly on the original.
std::vector<Vec3> subChain(const std::vector<Vec3>& chain, float u0, float u1);

// Profiles of the track's pieces: the main line; collider and minimap only, under turnouts; the
// visible track alone beside those guides, on the main line and (4 cm lower) on branches.
constexpr const char* kMainProfile = "track/track_profile.json";
constexpr const char* kGuideProfile = "track/track_guide_profile.json";
constexpr const char* kVisibleProfile = "track/track_visible_profile.json";
constexpr const char* kBranchVisibleProfile = "track/track_branch_visible_profile.json";

struct Output {
  Plan plan;  // the layout with the structures placed along it
  std::map<std::string, std::string> files;                 // content path → text
  std::map<std::string, std::vector<std::uint8_t>> binary;  // content path → bytes
};

// Everything the tool writes before the track is baked: the scene names the track profile in
// `contentDir` and is baked afterwards. False with `error` naming the asset.
bool generate(const std::string& contentDir, Output& out, std::string& error);

constexpr const char* kScene = "scenes/world.json";

// The outputs too large to store: every build makes them (and .gitignore leaves them out).
inline bool madeByBuild(const std::string& path) {
  for (const char* folder : {"meshes/world/", "track/baked/world/", "track/turnouts/game/"})
    if (path.rfind(folder, 0) == 0) return true;
  return false;
}

}  // namespace worldgen
