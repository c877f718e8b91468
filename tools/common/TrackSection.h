#pragma once
// Standard-gauge track as the content tools model it: dimensions, the cross-sections of ballast
// bed and rail, and the flat-faced pieces the track and turnout meshes are built from.
#include <vector>

#include "platform/render/Mesh.h"

namespace tracksection {

using platform::Vec2;
using platform::Vec3;

// Track dimensions in metres, in the frame of the track (y up, track centre at x = 0).
struct TrackDimensions {
  static constexpr float kGauge = 1.435f;          // between the rails' inner head faces
  static constexpr float kSegmentLength = 1.2f;    // two sleepers per segment
  static constexpr float kBallastTop = 0.28f;
  static constexpr float kBallastTopHalfWidth = 1.6f;
  static constexpr float kBallastFootHalfWidth = 2.3f;
  static constexpr float kSleeperTop = 0.428f;
  static constexpr float kSleeperHalfLength = 1.3f;
  static constexpr float kSleeperHalfWidth = 0.13f;
  static constexpr float kRailHeight = 0.172f;
  static constexpr float kRailHeadHalfWidth = 0.036f;
  static constexpr float kRailTop = kSleeperTop + kRailHeight;  // 0.6: where wheels run
  // Rail collider: a flat running strip at rail-top height (the guidance runs from the centre
  // line the baker stores, not from the collider's shape).
  static constexpr float kColliderHalfWidth = 1.6f;
  // A branch's bed lies this much below the main line's, so where two beds overlap past a
  // turnout the main bed is the one seen.
  static constexpr float kBranchBedDrop = 0.04f;
};

// Centre of each rail head from the track centre line.
constexpr float railCentre() { return 0.5f * TrackDimensions::kGauge + TrackDimensions::kRailHeadHalfWidth; }

// Ballast bed outline, clockwise seen from +z, with its top at `top`.
std::vector<Vec2> ballastOutline(float top = TrackDimensions::kBallastTop);
// A flat-bottom rail around its own centre line, standing on the sleepers: foot, web and head at
// level of detail 0, a plain block at 1, the head's top alone at 2 and above.
std::vector<Vec2> railOutline(int lod);

// A flat quad facing n; the winding is chosen so its front side is the one n points out of.
void quad(platform::render::Mesh& m, int sub, const Vec3 (&p)[4], const Vec3& n, const Vec2 (&uv)[4]);
// An axis-aligned box without its bottom face; `sides` false leaves only the top.
void box(platform::render::Mesh& m, int sub, Vec3 lo, Vec3 hi, bool sides);

}  // namespace tracksection
