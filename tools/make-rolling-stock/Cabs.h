#pragma once
// The locomotives' driving cabs, seen from the driver's seat: the interior (walls with the window
// openings, floor, roof, desk or backhead, seat, dials) in three levels of detail, the moving
// parts (needles, levers, handles, lamp lenses), and the "Cab" object that carries them in a
// locomotive template on a layer of its own, each moving part tied to the value it shows.
// Modelled like the bodies: from the rail top, the vehicle's centre at x = z = 0.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "StockMeshes.h"

namespace stock {

// Drawn only while the cab camera is live.
constexpr int kCabLayer = 13;

// Sub-meshes of every cab mesh, in this order.
enum CabPart { kCabWall = 0, kCabDesk, kCabSeat, kCabMetal, kCabFace, kCabMarks, kCabPane, kCabGlow, kCabPartCount };

// The cab meshes of the three locomotives and their shared moving parts.
std::vector<NamedMesh> cabMeshes();

// Replaces the "Cab" child of a locomotive template's root with the cab of `body` ("diesel",
// "electric" or "steam"); `railY` is the rail top in the template's frame.
void dressCab(nlohmann::ordered_json& root, const std::string& body, double railY);
// Takes a template's cab off again, its renderers out of the levels of detail (a locomotive
// that only runs as a wagon has no one at its desk).
void removeCab(nlohmann::ordered_json& root);

}  // namespace stock
