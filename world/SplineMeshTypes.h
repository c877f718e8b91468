#pragma once
// The renderer's types as the spline mesh renderer names them, and the physics material stand-in.
#include "platform/core/Asset.h"
#include "platform/render/LODGroup.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"

namespace Varnock::Splines {

using SplineMesh = platform::render::Mesh;
using SplineMaterial = platform::render::Material;
using ShadowCastingMode = platform::render::ShadowCastingMode;

// Stand-in until the physics layer names its material type.
class SplinePhysicMaterial : public platform::Asset {};

}  // namespace Varnock::Splines
