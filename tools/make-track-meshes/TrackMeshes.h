#pragma once
// The base meshes of standard-gauge track, made in code by sweeping cross-sections along z:
// ballast bed, sleepers and two rails in three levels of detail, the rail collider strip, and
// the minimap and indicator strips. Every piece runs from z = -0.6 to 0.6 (one 1.2 m segment).
#include <memory>
#include <string>
#include <vector>

#include "world/SplineMeshTypes.h"

namespace trackmeshes {

// Track dimensions in metres, in the frame of the spline (y up, track centre at x = 0).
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
};

struct NamedMesh {
  std::string file;  // file name in the track mesh folder, e.g. "track_lod0.mesh"
  std::shared_ptr<Varnock::Splines::SplineMesh> mesh;
};

// Sub-meshes of the visible levels: 0 ballast, 1 sleepers, 2 rails.
std::shared_ptr<Varnock::Splines::SplineMesh> visibleLevel(int lod);
std::shared_ptr<Varnock::Splines::SplineMesh> railCollider();
std::shared_ptr<Varnock::Splines::SplineMesh> minimapStrip();
std::shared_ptr<Varnock::Splines::SplineMesh> indicatorStrip();
// Every mesh the track content uses, in a fixed order.
std::vector<NamedMesh> allMeshes();

}  // namespace trackmeshes
