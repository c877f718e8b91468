#pragma once
// Places a turnout at a switch for a scene generator: makes its meshes from the branch's centre
// line and the scene objects that show them, with the two blade sets ready to be thrown by the
// switch.
//
// Use:
//   turnout::TurnoutPlacement p;
//   p.name = "Siding 1 turnout";
//   p.points = {200, 2.4f, 110};  p.heading = {0, 0, -1};
//   p.side = -1;                   // the siding lies towards +x: left of a -z heading
//   p.branch = centreLine;         // world points of the branch, from the points outward
//   p.mainLength = 34.8f;          // along the main line, where its own visible track resumes
//   turnout::TurnoutContent t;
//   if (!turnout::makeTurnout(p, "track/turnouts/game", nextId, t, error)) ...;  // error: why
//   scene["objects"].push_back(t.object);            // one object, ids nextId, nextId + 1, ...
//   for (auto& [path, bytes] : t.meshes) files.put(path, bytes);   // paths inside content/
//   turnout::wireToSwitch(switchComponent["fields"], t);
//
// `points` is at the height of the track's spline (the bed's foot; rails run 0.6 m above); the
// branch's heights are not used. The branch is given up to where its own visible track resumes
// (3 m or so from the main line's centre): the samples of its baked rail collider or
// sampleBezierChain of its spline's control points serve; samples behind the points are ignored.
// Under the turnout the tracks should show no visible mesh of their own: give the pieces of main
// line and branch that run through it the guide profile
// (track/track_guide_profile.json: rail collider and minimap only), and the branch beyond it the
// branch profile (track/track_branch_profile.json), whose bed lies below the main line's where
// the two beds still overlap.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "TurnoutMeshes.h"
#include "platform/core/Registry.h"

namespace turnout {

using platform::Vec3;

struct TurnoutPlacement {
  std::string name;           // the turnout object's name; its mesh files are named after it
  Vec3 points{0.0f};          // track centre at the blade tips
  Vec3 heading{0, 0, 1};      // along the main line, from the points towards the frog (at a
                              // trailing junction, against the way the main line is laid)
  int side = 1;               // +1: the branch leaves to the right of `heading` (x is right of
                              // z, so heading +z: towards +x), -1: to the left
  std::vector<Vec3> branch;   // the branch's centre line in world space, from the points outward
  float mainLength = 0.0f;    // along the main line from the points, where its own track resumes
  bool diverging = false;     // the switch's starting position: true when it starts on the branch
};

struct TurnoutContent {
  platform::json object;      // the turnout's scene object, with a level-of-detail group
  int straightBlades = 0;     // ids of the two blade-set objects under it
  int divergingBlades = 0;
  std::map<std::string, std::vector<std::uint8_t>> meshes;  // content-relative path -> bytes
  turnoutmeshes::TurnoutGeometry geometry;  // in the turnout's own frame
};

// Builds the turnout; object and component ids are taken from `nextId` upwards. False, with
// `error` naming the turnout and the reason, when the branch does not make a turnout (too short,
// not starting at the points, never clear of the main line's rails).
bool makeTurnout(const TurnoutPlacement& placement, const std::string& meshFolder, int& nextId, TurnoutContent& out,
                 std::string& error);

// Adds both blade sets to a RailroadSwitch_v3's `_railsColliders` (its fields object), whose
// every throw inverts each listed object: the set that shows is the one for the switch's position.
void wireToSwitch(platform::json& switchFields, const TurnoutContent& turnout);

// Points along a chain of cubic Bezier curves (control points p0 p1 p2 p3 p4 ..., as a spline
// stores them), about `spacing` apart, ends included.
std::vector<Vec3> sampleBezierChain(const std::vector<Vec3>& controlPoints, float spacing);

}  // namespace turnout
