#pragma once
// The renderer's and the physics layer's types as the spline mesh renderer names them.
#include "platform/core/Asset.h"
#include "platform/physics/Components.h"
#include "platform/render/LODGroup.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"

namespace Varnock::Splines {

using SplineMesh = platform::render::Mesh;
using SplineMaterial = platform::render::Material;
using ShadowCastingMode = platform::render::ShadowCastingMode;

using SplinePhysicMaterial = platform::physics::PhysicsMaterial;
}  // namespace Varnock::Splines
