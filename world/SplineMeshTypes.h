#pragma once
// The renderer's and the physics layer's types as the spline mesh renderer names them.
#include "platform/core/Asset.h"
#include "platform/render/LODGroup.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"

namespace Varnock::Splines {

using SplineMesh = platform::render::Mesh;
using SplineMaterial = platform::render::Material;
using ShadowCastingMode = platform::render::ShadowCastingMode;

}  // namespace Varnock::Splines

// Rail colliders and the ground probe use the physics layer when the game is built with it.
#if __has_include("platform/physics/PhysicsSystem.h")
#define VARNOCK_SPLINES_PHYSICS 1
#include "platform/physics/Components.h"
namespace Varnock::Splines {
using SplinePhysicMaterial = platform::physics::PhysicsMaterial;
}  // namespace Varnock::Splines
#else
#define VARNOCK_SPLINES_PHYSICS 0
namespace Varnock::Splines {
class SplinePhysicMaterial : public platform::Asset {};

}  // namespace Varnock::Splines
#endif
