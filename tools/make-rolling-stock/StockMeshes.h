#pragma once
// The rolling stock's meshes, made in code: bodies in three levels of detail (a painted shell and
// the unpainted details), bogie frames, wheelsets, coupling gear, door leaves and loads.
// Bodies are modelled from the rail top (y = 0) with the vehicle's centre at x = z = 0.
#include <memory>
#include <string>
#include <vector>

#include "platform/render/Mesh.h"

namespace stock {

// Sub-meshes of every detail mesh, in this order (the farthest level has only one).
enum Detail { kDark = 0, kSteel, kGlass, kRoof, kInterior, kDetailCount };

// The lenses of the lamps that can be lit are meshes of their own, so the templates can show
// them lit or dark with the lights: BODY_head_lamps_lodN (white, at the front), BODY_tail_lamps_lodN
// (red) and BODY_cabin_lamps_lodN (the coach's ceiling lamps), where a body has them.
inline const char* const kLampKinds[] = {"head_lamps", "tail_lamps", "cabin_lamps"};

// Vehicle measurements the templates and tests rely on.
struct Dimensions {
  static constexpr float kGauge = 1.435f;         // between the rails' inner faces
  static constexpr float kWheelRadius = 0.5f;     // at the tread's contact line
  static constexpr float kBackToBack = 1.360f;    // between the wheels' inner faces
  static constexpr float kFlange = 0.03f;         // flange thickness
  static constexpr float kBufferHeight = 1.06f;   // buffer and coupler centres above rail top
  static constexpr float kBufferSpacing = 1.75f;  // between the buffers' centres
  static constexpr float kBufferLength = 0.6f;    // headstock to buffer face
  static constexpr float kDriverRadius = 0.8f;    // the steam locomotive's driving wheels
  // The driving wheels' cranks: left-hand crank pins point up (+y) at rest, right-hand ones
  // forward (+z); the coupling rods ride the pins, the connecting rods outside them.
  static constexpr float kCrankRadius = 0.36f;
  static constexpr float kCrankPinX = 0.89f;      // pin centre, either side
  static constexpr float kCrankPinHalf = 0.11f;
  static constexpr float kCouplingRodX = 0.95f;
  static constexpr float kConnectingRodX = 1.08f;
  static constexpr float kCylinderX = 1.12f;      // piston rod and crosshead line
  static constexpr float kCylinderY = 1.05f;      // above rail top
  static constexpr float kConnectingRod = 3.1f;   // main crank pin to crosshead
};

struct NamedMesh {
  std::string file;  // file name in content/meshes/stock/
  std::shared_ptr<platform::render::Mesh> mesh;
  int triangles = 0;
};

// Every stock mesh, in a fixed order.
std::vector<NamedMesh> allMeshes();

}  // namespace stock
