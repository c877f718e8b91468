#pragma once
// The renderer's meshes are the engine's geometry meshes (platform/geometry), which the physics
// reads too without depending on the renderer.
#include "platform/geometry/Mesh.h"

namespace platform::render {
using geometry::Bounds;
using geometry::decodeMesh;
using geometry::encodeMesh;
using geometry::Mesh;
using geometry::readMeshFile;
using geometry::writeMeshFile;
}  // namespace platform::render
