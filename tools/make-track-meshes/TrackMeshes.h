#pragma once
// The base meshes of standard-gauge track, made in code by sweeping cross-sections along z:
// ballast bed, sleepers and two rails in three levels of detail (and the same for branches, whose
// bed lies lower), the rail collider strip, and the minimap and indicator strips. Every piece runs
// from z = -0.6 to 0.6 (one 1.2 m segment).
#include <memory>
#include <string>
#include <vector>

#include "TrackSection.h"
#include "world/SplineMeshTypes.h"

namespace trackmeshes {

using TrackDimensions = tracksection::TrackDimensions;

struct NamedMesh {
  std::string file;  // file name in the track mesh folder, e.g. "track_lod0.mesh"
  std::shared_ptr<Varnock::Splines::SplineMesh> mesh;
};

// Sub-meshes of the visible levels: 0 ballast, 1 sleepers, 2 rails.
std::shared_ptr<Varnock::Splines::SplineMesh> visibleLevel(int lod);
// A branch's levels: the bed lies kBranchBedDrop lower, rails and sleeper tops as on the main line.
std::shared_ptr<Varnock::Splines::SplineMesh> branchLevel(int lod);
std::shared_ptr<Varnock::Splines::SplineMesh> railCollider();
std::shared_ptr<Varnock::Splines::SplineMesh> minimapStrip();
std::shared_ptr<Varnock::Splines::SplineMesh> indicatorStrip();
// Every mesh the track content uses, in a fixed order.
std::vector<NamedMesh> allMeshes();

}  // namespace trackmeshes
