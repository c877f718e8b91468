#pragma once
// Triangle geometry shared by the renderer and the physics: vertex channels, sub-meshes with 32-bit index lists, and bounds.
//
// Mesh file (".mesh", the engine's own, little-endian binary):
//   char[4]  "TMSH"
//   u32      version (1)
//   u32      vertex count V
//   u32      channel flags: 1 normals, 2 tangents, 4 uv0, 8 uv1 (positions are always present)
//   u32      sub-mesh count S
//   u32[S]   index count of each sub-mesh (a multiple of 3)
//   f32[3V]  positions, then, when flagged: f32[3V] normals, f32[4V] tangents,
//            f32[2V] uv0, f32[2V] uv1
//   u32[..]  the index lists of every sub-mesh, one after the other
// Bounds are recomputed on load. An index past the vertex count rejects the whole file.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/SceneObject.h"  // before Asset.h, whose inline Template code needs it
#include "platform/core/Asset.h"
#include "platform/core/Math.h"

namespace platform::geometry {

// Axis-aligned box by centre and half size.
struct Bounds {
  Vec3 center{0.0f};
  Vec3 extents{0.0f};
  Vec3 min() const { return center - extents; }
  Vec3 max() const { return center + extents; }
  Vec3 size() const { return extents * 2.0f; }
  static Bounds fromMinMax(const Vec3& lo, const Vec3& hi) { return {(lo + hi) * 0.5f, (hi - lo) * 0.5f}; }
  void encapsulate(const Bounds& b);
  // The box around this one after a transform (scale, rotation and translation).
  Bounds transformed(const Mat4& m) const;
};

class Mesh : public Asset {
 public:
  ~Mesh() override;
  std::string name;
  std::vector<Vec3> vertices;
  std::vector<Vec3> normals;   // empty or one per vertex
  std::vector<Vec4> tangents;  // xyz tangent, w handedness; empty or one per vertex
  std::vector<Vec2> uv;        // channel 0
  std::vector<Vec2> uv2;       // channel 1
  std::vector<std::vector<std::uint32_t>> subMeshes;  // triangle lists
  Bounds bounds;

  int subMeshCount() const { return static_cast<int>(subMeshes.size()); }
  void setSubMeshCount(int n) { subMeshes.resize(n < 0 ? 0 : n); }
  void setTriangles(std::vector<std::uint32_t> indices, int subMesh);
  const std::vector<std::uint32_t>& triangles(int subMesh) const;
  void clear();
  // Call after editing vertices: culling uses the bounds (it also marks the mesh dirty).
  void recalculateBounds();
  void recalculateNormals();
  // Tangents from uv0 (needed only by normal-mapped materials).
  void recalculateTangents();
  // Checks channel sizes and index ranges; the message names the mesh.
  bool validate(std::string& error) const;

  // Raise after editing so the backend uploads the geometry again.
  void markDirty() { ++revision; }
  std::uint64_t revision = 1;
  // Backend's handle (0 until uploaded); owned by the backend.
  unsigned backendId = 0;
  std::uint64_t uploadedRevision = 0;
  // Set by a backend to hear of meshes going away, so it can free their buffers.
  static inline void (*onRelease)(const Mesh&) = nullptr;

  // Unit primitives centred on the origin: cube of side 1, sphere of diameter 1, cylinder of
  // diameter 1 and height 2 along y, plane of 10 × 10 on x/z facing +y (uv 0 … 1).
  static std::shared_ptr<Mesh> cube();
  static std::shared_ptr<Mesh> sphere(int segments = 24, int rings = 16);
  static std::shared_ptr<Mesh> cylinder(int segments = 24);
  static std::shared_ptr<Mesh> plane(int divisions = 10);
};

// Reads a mesh file; null with `error` naming the file and the fault.
std::shared_ptr<Mesh> readMeshFile(const std::string& file, std::string& error);
bool writeMeshFile(const Mesh& mesh, const std::string& file, std::string& error);
// The same format in memory (the track baker and tests use these).
std::vector<std::uint8_t> encodeMesh(const Mesh& mesh);
std::shared_ptr<Mesh> decodeMesh(const std::uint8_t* data, std::size_t size, const std::string& name,
                                 std::string& error);

}  // namespace platform::geometry
