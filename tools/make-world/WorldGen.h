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
};

// Points where a branch leaves or rejoins the main line. `heading` points out over the points
// towards where the two tracks part; `branchEnd` says which end of the branch meets them.
struct Junction {
  std::string name;
  Vec3 points{0.0f};
  Vec3 heading{0.0f};
  std::string branch;
  bool branchEnd = false;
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
  Vec3 terrainOrigin{0.0f};
  int terrainResolution = 1025;
  float cellSize = 3.0f;
};

// The track bed on the spline: the ballast's foot lies on the curve, its top 0.28 m above, 1.6 m
// each side at the top and 2.3 m at the foot. The terrain is kept this far below the foot.
constexpr float kBedTop = 0.28f, kBedTopHalfWidth = 1.6f, kBedFootHalfWidth = 2.3f;
constexpr float kTerrainDrop = 0.03f;

Plan layout();

struct Output {
  Plan plan;  // the layout with the structures placed along it
  std::map<std::string, std::string> files;                 // content path → text
  std::map<std::string, std::vector<std::uint8_t>> binary;  // content path → bytes
};

// Everything the tool writes before the track is baked: the scene names the track profile in
// `contentDir` and is baked afterwards. False with `error` naming the asset.
bool generate(const std::string& contentDir, Output& out, std::string& error);

constexpr const char* kScene = "scenes/world.json";

}  // namespace worldgen
