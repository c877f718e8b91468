#pragma once
// Bends short base meshes along a spline into track geometry: one visible mesh per level of
// detail, collider, minimap and indicator meshes, each on a child object, plus end caps.
// Generation is an authoring step; at play the component only looks up its parts.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/core/Registry.h"
#include "world/SMR_GeneratedOutputs.h"
#include "world/SMR_MeshGenerationProfile.h"

namespace Varnock::Splines {

class Spline;

enum class MeshGenerationMethod { Manual = 0, Realtime = 1 };

class SplineMeshRenderer : public platform::Component {
 public:
  using Vec2 = platform::Vec2;
  using Vec3 = platform::Vec3;
  using Vec4 = platform::Vec4;
  using Mat4 = platform::Mat4;

  static constexpr int kMaxVertices = 65000;

  Spline* GetSpline() const { return _spline.get(); }
  void SetSpline(Spline* spline);
  const std::shared_ptr<SMR_MeshGenerationProfile>& MeshGenerationProfile() const { return _meshGenerationProfile; }
  void SetMeshGenerationProfile(std::shared_ptr<SMR_MeshGenerationProfile> profile);
  MeshGenerationMethod MeshGenerationMethodValue() const { return _meshGenerationMethod; }
  void SetMeshGenerationMethod(MeshGenerationMethod m) { _meshGenerationMethod = m; }
  Vec3 MeshOffset() const { return _meshOffset; }
  void SetMeshOffset(const Vec3& v) { _meshOffset = v; }
  bool AutoSplit() const { return _autoSplit; }
  void SetAutoSplit(bool v) { _autoSplit = v; }
  int VerticesLimit() const { return _verticesLimit; }
  void SetVerticesLimit(int v) { _verticesLimit = v < 0 ? 0 : (v > kMaxVertices ? kMaxVertices : v); }
  bool StartCap() const { return _startCap; }
  void SetStartCap(bool v) { _startCap = v; }
  bool EndCap() const { return _endCap; }
  void SetEndCap(bool v) { _endCap = v; }
  const std::vector<platform::Ref<SMR_GeneratedMesh>>& GeneratedMeshes() const { return _generatedMeshes; }
  const std::vector<platform::Ref<SMR_GeneratedCollider>>& GeneratedColliders() const { return _generatedColliders; }
  const std::vector<platform::Ref<SMR_GeneratedIndicator>>& GeneratedIndicators() const {
    return _generatedIdicatorMeshes;
  }
  const std::vector<platform::Ref<SMR_GeneratedMiniMap>>& GeneratedMinimaps() const { return _generatedMinimapMeshes; }
  // Screen-relative transition height of each visible level, as last configured.
  const std::vector<float>& LODTransitionHeights() const { return _lodTransitionHeights; }
  bool renderIndicators = false;

  void ExtrudeMesh();
  void SpawnCaps();
  platform::SceneObject* ConnectNewRenderer();
  static float GetLerpValue(float value, float oldMin, float oldMax, float newMin, float newMax);

  void onEnable() override;

  static void describe(platform::TypeBuilder<SplineMeshRenderer>& b);

 private:
  template <class T>
  void EqualizeBaseAndTargetArrays(const std::vector<std::shared_ptr<SplineMesh>>& baseMeshes,
                                   std::vector<platform::Ref<T>>& outputs, const char* namePrefix, bool colliderKind);
  void FetchReferences();
  void ScanGenerationProfile();
  void ConfigureLODGroup();
  // What one visible level's last generation went through: the frames of each finished segment
  // and the output sizes at each segment's start. When an auto split regenerates the shortened
  // first part, the segments whose frames come out bit for bit the same are kept instead of bent
  // again: a segment's output depends only on its frames and on the output before it.
  struct GenerationRecord {
    const SplineMesh* base = nullptr;
    SplineMesh* target = nullptr;
    Mat4 worldToLocal{1.0f}, localToWorld{1.0f};
    Vec3 offset{0.0f};
    bool complete = false, autoSplit = false;
    int subMeshCount = 0, verticesLimit = 0;
    std::vector<Mat4> frames;  // start and end frame of each finished segment
    std::vector<int> marks;    // per segment start: vertices, submeshes used, then each submesh's indices
    std::vector<int> final;    // the same sizes at the end of the generation
  };
  template <class T>
  void ProceduralMeshGeneration(const std::vector<std::shared_ptr<SplineMesh>>& baseMeshes,
                                std::vector<platform::Ref<T>>& outputs, bool& exceeded, int& splitIndex);
  bool ScanBaseMesh(const SplineMesh& mesh);
  void SwapWorkingBuffers();
  void ClearOutputLists();
  void CreateMesh(bool& exceeded, int& splitIndex, GenerationRecord* record, bool mayResume);
  void MarkOutputSizes(std::vector<int>& into) const;
  bool TakeBackRecordedOutput(GenerationRecord& record);
  void RewindOutputTo(GenerationRecord& record, int segment);
  void AddMeshSegment(const SplineMesh& baseMesh, bool& exceeded);
  void BendSegment();
  void ReportVertexLimit() const;
  void WriteOutputMesh(SplineMesh& mesh);
  bool SplineUsable() const;
  void WriteCentreLines(const std::vector<std::shared_ptr<SplineMesh>>& baseMeshes);
  int FindWeld(std::uint32_t baseVertex, int from, std::uint32_t& home) const;
  std::uint32_t HomeBucket(const Vec3& p) const;
  void IndexVertex(int index, std::uint32_t bucket);

  platform::Ref<Spline> _spline;
  MeshGenerationMethod _meshGenerationMethod = MeshGenerationMethod::Manual;
  std::shared_ptr<SMR_MeshGenerationProfile> _meshGenerationProfile;
  Vec3 _meshOffset{0.0f};
  bool _autoSplit = true;
  int _verticesLimit = kMaxVertices;
  bool _startCap = true;
  bool _endCap = true;
  std::vector<platform::Ref<SMR_GeneratedMesh>> _generatedMeshes;
  std::vector<platform::Ref<SMR_GeneratedCollider>> _generatedColliders;
  std::vector<platform::Ref<SMR_GeneratedIndicator>> _generatedIdicatorMeshes;
  std::vector<platform::Ref<SMR_GeneratedMiniMap>> _generatedMinimapMeshes;
  float _splineLength = 0.0f;
  platform::Ref<platform::SceneObject> _auxTransform1, _auxTransform2;
  std::vector<float> _lodTransitionHeights;
  platform::Ref<platform::render::LODGroup> _LODGroup;

  // The scanned base mesh.
  float _baseMeshLength = 0.0f, _baseMeshMinZ = 0.0f, _baseMeshMaxZ = 0.0f;
  Vec3 _verticeScanned{0.0f};
  int _baseMesh_VertexCount = 0, _baseMesh_SubMeshCount = 0;
  std::vector<Vec3> _baseMesh_vertices, _baseMesh_normals;
  std::vector<Vec4> _baseMesh_tangents;
  std::vector<Vec2> _baseMesh_uv;
  std::vector<float> _baseSoA;  // x, y, normal, tangent and depth share of each vertex, by component
  std::vector<float> _bent;     // the segment bent in world space, by component
  size_t _baseStride = 0;       // components per list in both, rounded up to whole lanes
  const SplineMesh* _scannedMesh = nullptr;

  // The segment and triangle being bent (working buffers, reused).
  Mat4 _triangleLocalToWorld_Start{1.0f}, _triangleLocalToWorld_End{1.0f}, _triangleWorldToLocal{1.0f};
  // Every base vertex bent once per segment; the triangles' corners read from here.
  std::vector<Vec3> _segmentVertices, _segmentNormals;
  std::vector<Vec4> _segmentTangents;

  // The output mesh being built.
  std::vector<Vec3> _vertices, _normals;
  std::vector<Vec2> _uvs;
  std::vector<Vec4> _tangents;
  std::vector<std::vector<std::uint32_t>> _subMeshTriangles;
  int _subMeshesUsed = 0;
  // Weld lookup: output vertices chained per position cell, newest first.
  std::vector<int> _weldHeads, _weldNext;
  std::uint32_t _weldMask = 0;
  std::vector<int> _welds;  // per base vertex: what it welded to (or became) in this segment, or -1
  int _splitDepth = 0;
  std::vector<GenerationRecord> _records;  // per visible level
  bool _resumeArmed = false;               // only while this renderer's own auto split runs
};

}  // namespace Varnock::Splines
