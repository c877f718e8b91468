/*
 * Lays copies of a base mesh end to end along a spline, bends them between neighbouring frames,
 * welds matching corners and hands the results to meshes on child objects. ExtrudeMesh drives a
 * run: it checks the spline, matches the child outputs to the profile, sets up the LOD group, then
 * generates the visible meshes, colliders, minimap meshes and indicators, and places the caps. For
 * an output, ScanBaseMesh must run before CreateMesh, which fills shared output lists that
 * WriteOutputMesh then moves into the target mesh. A visible mesh that meets the vertex limit can
 * hand the run over to a spline split. Visible meshes also leave a record, from which a run during
 * such a split can keep unchanged leading segments.
 */
#include "world/SplineMeshRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "world/Spline.h"

namespace Varnock::Splines {

using namespace platform;

PLATFORM_REGISTER(SplineMeshRenderer);

namespace {

// "1,234" for 1234.4: thousands separators, no decimals, halves away from zero.
std::string thousands(float value) {
  const long long v = std::llround(static_cast<double>(value));
  // The sign is set aside so that the grouping below counts digits alone: -1234 is grouped as
  // 1,234 and gets its minus at the end. A value such as -0.4 rounds to zero and prints without a
  // sign.
  std::string digits = std::to_string(v < 0 ? -v : v);
  std::string out;
  const int n = static_cast<int>(digits.size());
  for (int i = 0; i < n; ++i) {
    // A comma goes in wherever the number of digits still to come is a multiple of three. For
    // 1234567 that is at i = 1 and i = 4, giving 1,234,567; i = 0 is excluded so that 123 does not
    // start with a comma.
    if (i > 0 && (n - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return v < 0 ? "-" + out : out;
}

bool finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Accepts null. The way of removal depends on whether the engine is playing, so callers must not
// count on the object being gone on return while it is.
void destroyNow(SceneObject* o) {
  if (!o) return;
  Engine& e = Engine::current();
  e.playing() ? e.destroy(o) : e.destroyImmediate(o);
}

// Returns null when nothing matches. A child already marked for destruction is passed over, so
// that FetchReferences makes a new helper instead of adopting one that is about to vanish.
SceneObject* findDirectChild(SceneObject& parent, const std::string& name) {
  for (auto& c : parent.children())
    if (c->name() == name && !c->destroyRequested()) return c.get();
  return nullptr;
}

SceneObject* newChild(SceneObject& parent, const std::string& name) {
  SceneObject* o = Engine::current().createObject(name, &parent);
  o->transform().setLocalPosition(Vec3(0.0f));
  o->transform().setLocalRotation(math::kIdentity);
  return o;
}

// The square of 1e-5, compared with squared distances so that no root is needed. The same bound
// serves positions, normals and uvs.
constexpr float kWeldTolerance = 1e-10f;  // squared distance
constexpr double kCellsPerUnit = 1e3;     // lookup cells of 1 mm, wider than the tolerance
// How near a cell's side a point must be for the neighbouring cell to be searched as well: the
// tolerance in cells, with a little to spare for rounding.
constexpr double kCellMargin = 0.011;

// Four floats worked on at once (one vertex per lane), by the compiler's vector extension.
typedef float F4 __attribute__((vector_size(16)));

// floor() of a scaled coordinate, in cells; values past the integer range (or NaN, which never
// welds) all go to cell 0, where insertion and search agree.
std::int64_t cellOf(double scaled) {
  // The negated comparison is what catches NaN, for which a plain "greater or equal" test would be
  // false and let the cast below run on a value it cannot represent.
  if (!(std::fabs(scaled) < 4e18)) return 0;
  const auto i = static_cast<std::int64_t>(scaled);
  // The cast truncates toward zero, so negative fractions need one taken off: -2.5 becomes -2,
  // which is greater than -2.5, and ends as -3. For 2.5 and for the exact value -2.0 nothing is
  // taken off.
  return i - static_cast<std::int64_t>(static_cast<double>(i) > scaled);  // no branch: signs are a coin toss
}

// The mask must be a power of two minus one. Distant cells may share a bucket without harm,
// because FindWeld compares the real distances of what it meets there.
std::uint32_t bucketOf(std::int64_t x, std::int64_t y, std::int64_t z, std::uint32_t mask) {
  const std::uint64_t h = static_cast<std::uint64_t>(x) * 73856093ull ^ static_cast<std::uint64_t>(y) * 19349663ull ^
                          static_cast<std::uint64_t>(z) * 83492791ull;
  // The mask keeps just the low bits, so higher bits are folded down first to let them take part
  // in the choice of bucket.
  return static_cast<std::uint32_t>(h ^ (h >> 29)) & mask;
}

// Working buffers lent to whichever renderer is generating on this thread, so that each new piece
// of a split spline does not fault in fresh pages for them.
struct WorkingBuffers {
  std::vector<Vec3> baseVertices, baseNormals, segmentVertices, segmentNormals;
  std::vector<Vec4> baseTangents, segmentTangents;
  std::vector<Vec2> baseUv;
  std::vector<float> baseSoA, bent;
  std::vector<int> weldHeads, weldNext, welds;
};
thread_local WorkingBuffers t_working;

}  // namespace

// ---- properties ------------------------------------------------------------------------------------

void SplineMeshRenderer::SetSpline(Spline* spline) {
  // Setting null does not leave the renderer without a spline for long: the generation that
  // follows calls FetchReferences, which falls back to a Spline on the same object.
  _spline.reset(spline);
  ExtrudeMesh();
}

void SplineMeshRenderer::SetMeshGenerationProfile(std::shared_ptr<SMR_MeshGenerationProfile> profile) {
  // A null profile is stored too; ExtrudeMesh then warns and returns, and the meshes made earlier
  // stay as they are.
  _meshGenerationProfile = std::move(profile);
  ExtrudeMesh();
}

// Linear remap without clamping: 5 from 0..10 onto 0..1 gives 0.5, and 15 gives 1.5. The two old
// bounds must differ, since their difference is the divisor.
float SplineMeshRenderer::GetLerpValue(float value, float oldMin, float oldMax, float newMin, float newMax) {
  return (value - oldMin) / (oldMax - oldMin) * (newMax - newMin) + newMin;
}

void SplineMeshRenderer::onEnable() { FetchReferences(); }

// Fills in references that are empty and leaves set ones alone, so it can be called repeatedly.
// The two Aux children are looked up by name before being created, which keeps a renderer that
// lost its references from piling up duplicates.
void SplineMeshRenderer::FetchReferences() {
  if (!_spline) _spline.reset(getComponent<Spline>());
  if (!_LODGroup) _LODGroup.reset(getComponent<render::LODGroup>());
  if (!_auxTransform1) {
    SceneObject* a = findDirectChild(sceneObject(), "Aux1");
    _auxTransform1.reset(a ? a : newChild(sceneObject(), "Aux1"));
  }
  if (!_auxTransform2) {
    SceneObject* a = findDirectChild(sceneObject(), "Aux2");
    _auxTransform2.reset(a ? a : newChild(sceneObject(), "Aux2"));
  }
}

// Extends the path through the spline itself; the result is null when there is no spline to
// extend.
SceneObject* SplineMeshRenderer::ConnectNewRenderer() { return _spline ? _spline->AppendSpline() : nullptr; }

// ---- generation --------------------------------------------------------------------------------------

bool SplineMeshRenderer::SplineUsable() const {
  const std::string& me = name();
  if (!_spline) {
    log::warning(me + ": there is no Spline to follow. Add a Spline to the object and try again.");
    return false;
  }
  const auto& p = _spline->ControlPointsPositions();
  if (p.size() < 4) {
    log::warning(me + ": the spline needs at least one curve (four control points) for mesh generation.");
    return false;
  }
  for (const Vec3& v : p)
    if (!finite(v)) {
      log::warning(me + ": the spline has control points that are not finite numbers. No mesh was generated.");
      return false;
    }
  // Neighbouring curves share an end point, so the start advances by three: seven control points
  // hold two curves, starting at points 0 and 3.
  for (size_t i = 0; i + 3 < p.size(); i += 3) {
    // The sum of the three sides between the control points is close to zero only when the four
    // points practically coincide. Such a curve gives no direction to build frames from.
    const float net = glm::length(p[i + 1] - p[i]) + glm::length(p[i + 2] - p[i + 1]) + glm::length(p[i + 3] - p[i + 2]);
    if (!(net > 1e-5f)) {
      log::warning(me + ": curve " + std::to_string(i / 3) + " of the spline has zero length. No mesh was generated.");
      return false;
    }
  }
  return true;
}

// Regenerates everything from the current spline and profile. The early returns come before the
// outputs are touched, so a run refused for a missing profile, a missing engine or an unusable
// spline leaves the existing meshes in place.
void SplineMeshRenderer::ExtrudeMesh() {
  if (!_meshGenerationProfile) {
    log::warning(name() + ": Mesh Generation Profile Cannot be null. Please Select a profile and try again.");
    return;
  }
  if (!Engine::currentOrNull()) return;
  // Must precede SplineUsable, which reads the spline reference that this call may still have to
  // find.
  FetchReferences();
  if (!SplineUsable()) return;
  const SMR_MeshGenerationProfile& profile = *_meshGenerationProfile;

  // The order matters: the LOD levels are built from the list of visible meshes, which is settled
  // by this scan.
  ScanGenerationProfile();
  ConfigureLODGroup();

  bool exceeded = false;
  int splitIndex = 0;
  ProceduralMeshGeneration(profile.baseMeshLODS, _generatedMeshes, exceeded, splitIndex);
  // Without auto split, or when a split is refused below, the run carries on and the visible mesh
  // keeps the part that fitted under the limit.
  if (exceeded && _autoSplit) {
    // A split only helps when the part before the limit holds at least one whole segment.
    if (splitIndex < 0) {
      log::warning(name() + ": one segment of the base mesh alone exceeds the vertices limit; the spline cannot be split.");
    } else if (_splitDepth > 1000) {
      log::warning(name() + ": auto split stopped after 1000 splits.");
    } else {
      // Splitting can lead back into this method on the same renderer, so the depth counter bounds
      // that nesting. It is raised before the split and lowered after it.
      ++_splitDepth;
      // This handle is tested after the split, so that the members are touched again only if the
      // renderer still exists.
      Ref<SplineMeshRenderer> self(this);
      // Armed only for the duration of the split. A generation of this renderer during that time
      // may reuse the segments just made, because cutting the spline can leave its first part
      // unchanged.
      _resumeArmed = true;
      _spline->SplitSpline(splitIndex);
      if (self) {
        --_splitDepth;
        _resumeArmed = false;
      }
      // The run ends here because the spline it was working on has just been cut; the colliders,
      // minimap meshes, materials and caps below would otherwise be made from state that the split
      // may already have replaced.
      return;
    }
  }

  // These passes never cause a split. Meeting the limit in one of them cuts that output short and
  // ends its pass, and the flag is dropped.
  bool ignored = false;
  int ignoredIndex = 0;
  ProceduralMeshGeneration(profile.meshColliders, _generatedColliders, ignored, ignoredIndex);
  WriteCentreLines(profile.meshColliders);
  ProceduralMeshGeneration(profile.miniMapMeshes, _generatedMinimapMeshes, ignored, ignoredIndex);

  if (renderIndicators) {
    ProceduralMeshGeneration(profile.idicatorMeshes, _generatedIdicatorMeshes, ignored, ignoredIndex);
    // Indicators are hung under the first collider's object. With no collider they keep the parent
    // they have.
    SceneObject* holder = !_generatedColliders.empty() && _generatedColliders[0] ? &_generatedColliders[0]->sceneObject() : nullptr;
    for (auto& ind : _generatedIdicatorMeshes) {
      if (!ind) continue;
      ind->SetMaterials(profile.idicatorMats);
      ind->sceneObject().setLayer(13);
      if (holder) ind->transform().setParent(&holder->transform());
    }
  } else {
    // ScanGenerationProfile finds or creates indicator objects whatever the flag says, so with
    // indicators turned off they are removed again here.
    for (auto& ind : _generatedIdicatorMeshes)
      if (ind) Engine::current().destroyImmediate(&ind->sceneObject());
    _generatedIdicatorMeshes.clear();
  }

  for (auto& m : _generatedMeshes)
    if (m) m->SetMaterials(profile.materials, profile.shadowMode);
  // The group's bounds were fitted before generation; fit them to the new meshes as well.
  if (_LODGroup) _LODGroup->recalculateBounds();
  for (auto& m : _generatedMinimapMeshes)
    if (m) {
      m->SetMaterials(profile.minimapMats);
      m->sceneObject().setLayer(12);
    }
  SpawnCaps();
}

// Makes the number of outputs equal to the number of base meshes, by adding children or removing
// them from the end. Existing outputs keep their index, which is what pairs them with a base mesh.
template <class T>
void SplineMeshRenderer::EqualizeBaseAndTargetArrays(const std::vector<std::shared_ptr<SplineMesh>>& baseMeshes,
                                                     std::vector<Ref<T>>& outputs, const char* namePrefix,
                                                     bool colliderKind) {
  const int b = static_cast<int>(baseMeshes.size());
  const int n = static_cast<int>(outputs.size());
  if (b == n) return;
  if (b > n) {
    for (int i = n + 1; i <= b; ++i) {
      // Colliders are numbered from one and the other kinds from zero. Going from one output to
      // three adds Mesh_LOD1 and Mesh_LOD2 for visible meshes, but Collider_2 and Collider_3 for
      // colliders.
      SceneObject* o = newChild(sceneObject(), namePrefix + std::to_string(colliderKind ? i : i - 1));
      T* output = o->addComponent<T>();
      if constexpr (std::is_same_v<T, SMR_GeneratedCollider>) output->meshCollider();
      outputs.emplace_back(output);
    }
    return;
  }
  // Runs backwards so that pop_back removes the very entry whose object was destroyed: with four
  // outputs and two base meshes, 3 goes first and then 2. An entry whose object is already gone is
  // simply dropped.
  for (int i = n - 1; i >= b; --i) {
    if (outputs[i]) Engine::current().destroyImmediate(&outputs[i]->sceneObject());
    outputs.pop_back();
  }
}

// Rebuilds the four output lists from the child objects, so references left over from deleted or
// copied objects do not survive. The order in which the children are found decides which base mesh
// an output is paired with.
void SplineMeshRenderer::ScanGenerationProfile() {
  auto collect = [this](auto& outputs, bool includeInactive) {
    using Ref_t = typename std::remove_reference_t<decltype(outputs)>::value_type;
    outputs.clear();
    for (auto* c : sceneObject().getComponentsInChildren<std::remove_pointer_t<decltype(std::declval<Ref_t>().get())>>(includeInactive))
      outputs.emplace_back(c);
  };
  // Inactive visible meshes are not collected and so do not count toward the profile's number of
  // LODs; the other three kinds are collected whether active or not.
  collect(_generatedMeshes, false);
  collect(_generatedColliders, true);
  collect(_generatedIdicatorMeshes, true);
  collect(_generatedMinimapMeshes, true);

  const SMR_MeshGenerationProfile& p = *_meshGenerationProfile;
  EqualizeBaseAndTargetArrays(p.baseMeshLODS, _generatedMeshes, "Mesh_LOD", false);
  EqualizeBaseAndTargetArrays(p.idicatorMeshes, _generatedIdicatorMeshes, "Indicator_", false);
  EqualizeBaseAndTargetArrays(p.meshColliders, _generatedColliders, "Collider_", true);
  EqualizeBaseAndTargetArrays(p.miniMapMeshes, _generatedMinimapMeshes, "miniMap_", false);
  // Physic materials are paired with colliders by index. A collider past the end of the profile's
  // list is given null, which replaces whatever it had from an earlier profile.
  for (size_t k = 0; k < _generatedColliders.size(); ++k)
    if (_generatedColliders[k])
      _generatedColliders[k]->SetPhysicMaterial(k < p.physicMaterials.size() ? p.physicMaterials[k] : nullptr);
}

// Puts one visible mesh into each LOD level. The transition heights fall with the index and the
// last level takes the profile's culling ratio: three meshes give about 0.667 (1 / 1.5), 0.4 (1 /
// 2.5) and the ratio. A single mesh has the ratio alone.
void SplineMeshRenderer::ConfigureLODGroup() {
  const int n = static_cast<int>(_generatedMeshes.size());
  _lodTransitionHeights.clear();
  for (int i = 0; i < n; ++i)
    _lodTransitionHeights.push_back(i < n - 1 ? 1.0f / (static_cast<float>(i) + 1.5f) : _meshGenerationProfile->cullingRatio);
  if (!_LODGroup) {
    auto* g = getComponent<render::LODGroup>();
    _LODGroup.reset(g ? g : sceneObject().addComponent<render::LODGroup>());
  }
  std::vector<render::LOD> levels;
  for (int i = 0; i < n; ++i) {
    render::LOD lod;
    lod.screenRelativeTransitionHeight = _lodTransitionHeights[i];
    // A missing mesh still produces a level, only without a renderer, so that the levels and the
    // heights stay aligned by index.
    if (_generatedMeshes[i]) lod.renderers.emplace_back(_generatedMeshes[i]->meshRenderer());
    levels.push_back(std::move(lod));
  }
  _LODGroup->setLODs(std::move(levels));
  _LODGroup->recalculateBounds();
}

// Swapping is its own inverse: the first call borrows the thread's buffers and the second gives
// them back, with no elements copied. Calls must therefore come in pairs on one thread.
void SplineMeshRenderer::SwapWorkingBuffers() {
  WorkingBuffers& w = t_working;
  _baseMesh_vertices.swap(w.baseVertices);
  _baseMesh_normals.swap(w.baseNormals);
  _baseMesh_tangents.swap(w.baseTangents);
  _baseMesh_uv.swap(w.baseUv);
  _baseSoA.swap(w.baseSoA);
  _bent.swap(w.bent);
  _segmentVertices.swap(w.segmentVertices);
  _segmentNormals.swap(w.segmentNormals);
  _segmentTangents.swap(w.segmentTangents);
  _weldHeads.swap(w.weldHeads);
  _weldNext.swap(w.weldNext);
  _welds.swap(w.welds);
}

// Generates one output per base mesh, pairing them by index. A missing or unsuitable base mesh is
// skipped before anything is written, so its output keeps its previous contents.
template <class T>
void SplineMeshRenderer::ProceduralMeshGeneration(const std::vector<std::shared_ptr<SplineMesh>>& baseMeshes,
                                                  std::vector<Ref<T>>& outputs, bool& exceeded, int& splitIndex) {
  exceeded = false;
  splitIndex = 0;
  // Borrowed for the loop and handed back after it; nothing in the loop generates another mesh.
  SwapWorkingBuffers();
  // Done by a destructor so that the buffers go back on every way out of the function, an
  // exception included.
  struct GiveBack {
    SplineMeshRenderer* r;
    ~GiveBack() { r->SwapWorkingBuffers(); }
  } giveBack{this};
  for (size_t k = 0; k < outputs.size() && k < baseMeshes.size(); ++k) {
    FetchReferences();
    if (!_auxTransform1 || !outputs[k]) continue;
    // The helpers start each output from the same pose at the world origin; CreateMesh moves them
    // along the spline afterwards.
    _auxTransform1->transform().setPositionAndRotation(Vec3(0.0f), math::kIdentity);
    if (_auxTransform2) _auxTransform2->transform().setPositionAndRotation(Vec3(0.0f), math::kIdentity);
    ClearOutputLists();
    const SplineMesh* base = baseMeshes[k].get();
    if (!base) {
      log::warning(name() + ": base mesh " + std::to_string(k) + " of the profile is missing.");
      continue;
    }
    if (!ScanBaseMesh(*base)) continue;
    SplineMesh* target = outputs[k]->Mesh();
    GenerationRecord* record = nullptr;
    bool mayResume = false;
    if constexpr (std::is_same_v<T, SMR_GeneratedMesh>) {
      // The list grows to its full size before the address of an element is taken, so that pointer
      // stays valid while the output is generated. Records exist for visible meshes only.
      if (_records.size() < baseMeshes.size()) _records.resize(baseMeshes.size());
      record = &_records[k];
      // The old record is judged before the lines below overwrite it. It counts only if it was
      // finished and was made from this same base mesh into this same target.
      mayResume = _resumeArmed && record->complete && record->base == base && record->target == target;
      // Stays false until CreateMesh reaches its end, so an early return there leaves a record
      // that no later run will resume from.
      record->complete = false;
      record->base = base;
      record->target = target;
    }
    CreateMesh(exceeded, splitIndex, record, mayResume);
    // This is a borrowed pointer into the profile's mesh, so it is dropped as soon as the segments
    // are built.
    _scannedMesh = nullptr;
    WriteOutputMesh(*target);
    // Outputs after the one that met the limit are left as they were; for visible meshes the split
    // usually follows.
    if (exceeded) break;
  }
}

// Checks a base mesh and copies it into the working buffers. False means that it cannot be used,
// and the caller must not go on to CreateMesh with what was copied so far.
bool SplineMeshRenderer::ScanBaseMesh(const SplineMesh& mesh) {
  const int n = static_cast<int>(mesh.vertices.size());
  if (mesh.uv.empty() || static_cast<int>(mesh.uv.size()) != n) {
    log::warning(mesh.name + " is not UV mapped. Mesh segment must be UV mapped for mesh generation to work.");
    return false;
  }
  // AddMeshSegment uses these indices directly on its per-vertex arrays without checking them, so
  // a single bad index rules out the whole mesh.
  for (auto& sub : mesh.subMeshes)
    for (std::uint32_t i : sub)
      if (i >= static_cast<std::uint32_t>(n)) {
        log::warning(mesh.name + " has a triangle index past its vertices. The base mesh was skipped.");
        return false;
      }
  _baseMesh_VertexCount = n;
  _baseMesh_SubMeshCount = mesh.subMeshCount();
  _baseMesh_vertices = mesh.vertices;
  _baseMesh_normals = mesh.normals;
  // Missing normals and tangents are filled with zeros so that later code can index them by
  // vertex. Zero normals all compare equal, so such a mesh welds on position and uv alone.
  _baseMesh_normals.resize(n, Vec3(0.0f));
  _baseMesh_tangents = mesh.tangents;
  _baseMesh_tangents.resize(n, Vec4(0.0f));
  _baseMesh_uv = mesh.uv;
  _scannedMesh = &mesh;
  // Both bounds start at zero, so the range includes z = 0 even if the mesh does not. A mesh from
  // z = 1 to z = 3 has length 3, and its nearest vertices sit a third of the way into the segment.
  _baseMeshMinZ = 0.0f;
  _baseMeshMaxZ = 0.0f;
  for (const Vec3& v : _baseMesh_vertices) {
    _verticeScanned = v;
    _baseMeshMinZ = std::min(_baseMeshMinZ, v.z);
    _baseMeshMaxZ = std::max(_baseMeshMaxZ, v.z);
  }
  _baseMeshLength = _baseMeshMaxZ - _baseMeshMinZ;
  // The base mesh by component for bending; the depth of each vertex as a share of the length.
  const size_t N = (static_cast<size_t>(n) + 3) & ~static_cast<size_t>(3);
  _baseStride = N;
  // Nine blocks of N floats: position x and y, the normal, the tangent and the depth share. N is
  // the vertex count rounded up to a multiple of four, so 5 vertices take 8 slots, and the zero
  // fill gives the spare ones defined values.
  _baseSoA.assign(N * 9, 0.0f);
  const float range = _baseMeshMaxZ - _baseMeshMinZ;
  for (size_t v = 0; v < static_cast<size_t>(n); ++v) {
    _baseSoA[v] = _baseMesh_vertices[v].x;
    _baseSoA[N + v] = _baseMesh_vertices[v].y;
    _baseSoA[2 * N + v] = _baseMesh_normals[v].x;
    _baseSoA[3 * N + v] = _baseMesh_normals[v].y;
    _baseSoA[4 * N + v] = _baseMesh_normals[v].z;
    _baseSoA[5 * N + v] = _baseMesh_tangents[v].x;
    _baseSoA[6 * N + v] = _baseMesh_tangents[v].y;
    _baseSoA[7 * N + v] = _baseMesh_tangents[v].z;
    // A vertex at the low end gets 0 and will follow the start frame, one at the high end gets 1
    // and will follow the end frame. This share replaces the z coordinate, which is not stored for
    // bending.
    _baseSoA[8 * N + v] = std::clamp((_baseMesh_vertices[v].z - _baseMeshMinZ) / range, 0.0f, 1.0f);
  }
  // Frames one base-mesh length apart: a mesh with no depth would never advance along the spline.
  if (!(_baseMeshLength > 1e-4f) || !std::isfinite(_baseMeshLength)) {
    log::warning(mesh.name + " has no length along z. Mesh segment must have a length for mesh generation to work.");
    return false;
  }
  return true;
}

void SplineMeshRenderer::ClearOutputLists() {
  _vertices.clear();
  _normals.clear();
  _uvs.clear();
  _tangents.clear();
  for (auto& t : _subMeshTriangles) t.clear();
  // The outer submesh list keeps its size between meshes, so this count, and not the size of that
  // list, says how many submeshes the current output has.
  _subMeshesUsed = 0;
  _weldNext.clear();
}

// Builds the output lists for the scanned base mesh, one bent copy between each pair of
// neighbouring frames. On reaching the limit it stops with the part built so far and reports where
// the spline could be split.
void SplineMeshRenderer::CreateMesh(bool& exceeded, int& splitIndex, GenerationRecord* record, bool mayResume) {
  exceeded = false;
  if (!_spline || !_auxTransform1 || !_auxTransform2 || !_scannedMesh) return;
  _splineLength = _spline->Length();
  // Neighbouring frames enclose one segment, so 11 frames make 10 copies of the base mesh, and
  // fewer than two frames make none.
  const std::vector<OrientedPoint> points = _spline->CalculateOrientedPoints(_baseMeshLength, true, 10.0f);
  _triangleWorldToLocal = transform().worldToLocal();
  const Mat4 localToWorld = transform().localToWorld();
  // Only the last base-mesh's worth of vertices is ever searched, so the table need only be a
  // few times that; older entries stay behind in it and end every walk that reaches them.
  std::uint32_t buckets = 1024;
  while (buckets < 4u * static_cast<std::uint32_t>(_baseMesh_VertexCount) && buckets < (1u << 20)) buckets <<= 1;
  // The bucket count is a power of two, as the mask needs. A base mesh of 300 vertices asks for
  // 1200 buckets and gets 2048, so its mask is 2047.
  _weldMask = buckets - 1;
  _weldHeads.assign(buckets, -1);
  _welds.assign(_baseMesh_VertexCount, -1);
  // Compares bits and not values, since kept segments must be exactly what a fresh run would
  // produce. Two zeros of different sign count as different, which costs no more than generating
  // the segment again.
  auto same = [](const auto& a, const auto& b) { return std::memcmp(&a, &b, sizeof a) == 0; };
  // Kept segments: the recorded output is taken back and cut at the first segment that differs.
  size_t kept = 0;
  bool resuming = false;
  if (record) {
    // These are the inputs that shape the output besides the frames themselves.
    // TakeBackRecordedOutput has to stay last: it moves data out of the mesh, which must not
    // happen if one of the other tests fails.
    resuming = mayResume && same(record->worldToLocal, _triangleWorldToLocal) &&
               same(record->localToWorld, localToWorld) && same(record->offset, _meshOffset) &&
               record->subMeshCount == _baseMesh_SubMeshCount && record->autoSplit == _autoSplit &&
               record->verticesLimit == _verticesLimit && TakeBackRecordedOutput(*record);
    if (!resuming) {
      record->frames.clear();
      record->marks.clear();
    }
    record->worldToLocal = _triangleWorldToLocal;
    record->localToWorld = localToWorld;
    record->offset = _meshOffset;
    record->subMeshCount = _baseMesh_SubMeshCount;
    record->autoSplit = _autoSplit;
    record->verticesLimit = _verticesLimit;
  }
  // Written once into storage sized for the whole output (or for as much as the limit allows).
  const size_t segments = points.size() > 1 ? points.size() - 1 : 0;
  const size_t limit = static_cast<size_t>(_autoSplit ? _verticesLimit : kMaxVertices) + 3;
  // An estimate that ignores welding. It affects only how often the lists reallocate, not what
  // ends up in them.
  const size_t vertexRoom = std::min(limit, segments * static_cast<size_t>(_baseMesh_VertexCount));
  _vertices.reserve(vertexRoom);
  _normals.reserve(vertexRoom);
  _uvs.reserve(vertexRoom);
  _tangents.reserve(vertexRoom);
  _weldNext.reserve(vertexRoom);
  if (static_cast<int>(_subMeshTriangles.size()) < _baseMesh_SubMeshCount) _subMeshTriangles.resize(_baseMesh_SubMeshCount);
  for (int s = 0; s < _baseMesh_SubMeshCount; ++s)
    _subMeshTriangles[s].reserve(std::min(segments * _scannedMesh->subMeshes[s].size(), 8 * limit));
  Transform& a1 = _auxTransform1->transform();
  Transform& a2 = _auxTransform2->transform();
  for (size_t i = 0; i + 1 < points.size(); ++i) {
    const OrientedPoint& p = points[i];
    const OrientedPoint& q = points[i + 1];
    // The helper objects serve as calculators: they are placed at the start and end of the
    // segment, and their world matrices are read back for bending.
    a1.setPositionAndRotation(p.Position() + _meshOffset, math::lookRotation(p.Forward(), p.Up()));
    a2.setPositionAndRotation(q.Position() + _meshOffset, math::lookRotation(q.Forward(), q.Up()));
    _triangleLocalToWorld_Start = a1.localToWorld();
    _triangleLocalToWorld_End = a2.localToWorld();
    if (resuming) {
      // Frames are stored in pairs, start and end, so segment 3 uses entries 6 and 7. A segment
      // with equal frames is kept without being bent again.
      if (2 * i + 1 < record->frames.size() && same(record->frames[2 * i], _triangleLocalToWorld_Start) &&
          same(record->frames[2 * i + 1], _triangleLocalToWorld_End)) {
        kept = i + 1;
        continue;
      }
      // The first difference ends the comparison for good, since later segments weld to the
      // vertices of the ones before them. If segments 0 to 4 matched, the output is cut to its
      // sizes at the start of segment 5, which is then generated as usual.
      RewindOutputTo(*record, static_cast<int>(kept));
      resuming = false;
    }
    // The sizes are noted before the segment and its frames only after it succeeded. A segment
    // stopped by the limit thus has a mark but no frames, and a later rewind to it removes its
    // partial triangles.
    if (record) MarkOutputSizes(record->marks);
    AddMeshSegment(*_scannedMesh, exceeded);
    if (exceeded) {
      // A limit hit inside the very first segment cannot be cured by splitting.
      splitIndex = i == 0 ? -1 : _spline->GetCurveStartingPointIndex(static_cast<int>(i));
      // Switched after AddMeshSegment has reported the limit, because that message depends on the
      // mode in force until now.
      _meshGenerationMethod = MeshGenerationMethod::Manual;
      break;
    }
    if (record) {
      record->frames.push_back(_triangleLocalToWorld_Start);
      record->frames.push_back(_triangleLocalToWorld_End);
    }
  }
  // Reached while still resuming when no difference was met, as with a spline that merely became
  // shorter: with 8 segments recorded and 5 now needed, the last 3 are cut off here.
  if (resuming) RewindOutputTo(*record, static_cast<int>(kept));
  if (record) {
    // The closing sizes let a later run check that the mesh still holds this output, and serve as
    // the mark behind the last segment.
    record->final.clear();
    MarkOutputSizes(record->final);
    record->complete = true;
  }
}

// Vertex count, submeshes in use, then the index count of each of the base mesh's submeshes.
void SplineMeshRenderer::MarkOutputSizes(std::vector<int>& into) const {
  into.push_back(static_cast<int>(_vertices.size()));
  into.push_back(_subMeshesUsed);
  // Submeshes that do not exist yet are written as zero, so that a mark has a fixed length. With
  // two submeshes it is four numbers long, and the mark of segment 5 starts at entry 20.
  for (int s = 0; s < _baseMesh_SubMeshCount; ++s)
    into.push_back(s < static_cast<int>(_subMeshTriangles.size()) ? static_cast<int>(_subMeshTriangles[s].size()) : 0);
}

// Moves the recorded generation's output back out of its mesh, if the mesh still holds exactly it.
bool SplineMeshRenderer::TakeBackRecordedOutput(GenerationRecord& record) {
  const int stride = 2 + record.subMeshCount;
  if (static_cast<int>(record.final.size()) != stride) return false;
  SplineMesh& m = *record.target;
  const size_t n = static_cast<size_t>(record.final[0]);
  const int used = record.final[1];
  // The tests come before the first swap, so a refusal leaves the mesh untouched. Outputs of fewer
  // than two vertices are refused because WriteOutputMesh does not hand over tangents for them.
  if (n < 2 || m.vertices.size() != n || m.normals.size() != n || m.uv.size() != n || m.tangents.size() != n ||
      static_cast<int>(m.subMeshes.size()) != used || used > record.subMeshCount)
    return false;
  for (int s = 0; s < used; ++s)
    if (static_cast<int>(m.subMeshes[s].size()) != record.final[2 + s]) return false;
  // From here the mesh has no usable geometry until WriteOutputMesh fills it again, so the caller
  // must carry the generation through.
  _vertices.swap(m.vertices);
  _normals.swap(m.normals);
  _uvs.swap(m.uv);
  _tangents.swap(m.tangents);
  if (static_cast<int>(_subMeshTriangles.size()) < record.subMeshCount) _subMeshTriangles.resize(record.subMeshCount);
  for (int s = 0; s < used; ++s) _subMeshTriangles[s].swap(m.subMeshes[s]);
  _subMeshesUsed = used;
  return true;
}

// Cuts the output back to its sizes at the start of `segment` and re-indexes the kept vertices
// for welding in their original order, which rebuilds the lookup exactly as it stood then.
void SplineMeshRenderer::RewindOutputTo(GenerationRecord& record, int segment) {
  const int stride = 2 + record.subMeshCount;
  const size_t at = static_cast<size_t>(segment) * stride;
  // When the segment lies past the last mark, everything recorded is being kept and the closing
  // sizes apply. With 8 marks of 4 numbers, segment 5 reads from entry 20, while segment 8 would
  // start at 32 and uses the closing sizes.
  const std::vector<int> mark(at < record.marks.size() ? record.marks.begin() + at : record.final.begin(),
                              at < record.marks.size() ? record.marks.begin() + at + stride : record.final.end());
  const size_t n = static_cast<size_t>(mark[0]);
  _vertices.resize(n);
  _normals.resize(n);
  _uvs.resize(n);
  _tangents.resize(n);
  _subMeshesUsed = mark[1];
  for (int s = 0; s < record.subMeshCount && s < static_cast<int>(_subMeshTriangles.size()); ++s)
    _subMeshTriangles[s].resize(static_cast<size_t>(mark[2 + s]));
  // Relies on CreateMesh having just reset the bucket heads to -1; entries left there would link
  // to vertices that no longer exist.
  _weldNext.clear();
  for (int v = 0; v < static_cast<int>(n); ++v) IndexVertex(v, HomeBucket(_vertices[v]));
  // The record is cut along with the output, so that the marks and frames of the segments
  // generated next are appended at the right places.
  record.marks.resize(static_cast<size_t>(segment) * stride);
  record.frames.resize(2 * static_cast<size_t>(segment));
}

// Bends every base vertex once for this segment; triangles share their corners' results. Written
// out per component, one vertex per lane, with each product and sum in the order the matrix and
// vector operators use, so the results are the same bits as bending one vertex at a time:
// a 4x4 product is (c0 x + c1 y) + (c2 z + c3 w), a 3x3 one (c0 x + c1 y) + c2 z.
void SplineMeshRenderer::BendSegment() {
  const int n = _baseMesh_VertexCount;
  const Mat4& S = _triangleLocalToWorld_Start;
  const Mat4& E = _triangleLocalToWorld_End;
  const Mat4& W = _triangleWorldToLocal;
  const size_t N = _baseStride;  // n rounded up to whole lanes; the padding is bent and ignored
  _bent.resize(N * 9);
  float* out = _bent.data();
  const float* in = _baseSoA.data();
  const float *bx = in, *by = in + N, *nx = in + 2 * N, *ny = in + 3 * N, *nz = in + 4 * N, *tx = in + 5 * N,
              *ty = in + 6 * N, *tz = in + 7 * N, *fz = in + 8 * N;
  const float one = 1.0f;
  auto load = [](const float* p) {
    F4 x;
    std::memcpy(&x, p, sizeof x);
    return x;
  };
  auto store = [](float* p, F4 x) { std::memcpy(p, &x, sizeof x); };
  for (int r = 0; r < 3; ++r) {
    // Adding a scalar to a zero vector spreads it over the four lanes. The loop handles one output
    // coordinate at a time, so r picks the matrix row.
    const F4 s0 = F4{} + S[0][r], s1 = F4{} + S[1][r], s2 = F4{} + S[2][r];
    const F4 e0 = F4{} + E[0][r], e1 = F4{} + E[1][r], e2 = F4{} + E[2][r];
    // The cross-section point has z 0 and w 1; both products stay, as they do in the 4x4 product.
    const F4 sc = F4{} + (S[2][r] * 0.0f + S[3][r] * one), ec = F4{} + (E[2][r] * 0.0f + E[3][r] * one);
    float* px = out + r * N;
    float* pn = out + (3 + r) * N;
    float* pt = out + (6 + r) * N;
    for (size_t v = 0; v < N; v += 4) {
      const F4 f = load(fz + v);
      const F4 x = load(bx + v), y = load(by + v);
      const F4 ps = (s0 * x + s1 * y) + sc;
      const F4 pe = (e0 * x + e1 * y) + ec;
      // The vertex's x and y are placed on both frames' cross-sections and joined by a straight
      // line. With 2 at the start, 6 at the end and a share of 0.25 the result is 3. At share 1 it
      // follows the next segment's start frame, which lets neighbouring copies meet.
      store(px + v, ps + (pe - ps) * f);
      const F4 a = load(nx + v), b = load(ny + v), c = load(nz + v);
      // Directions are turned by both frames without the translation and then blended by the same
      // share as the position. The same is done for the tangents below.
      const F4 ns = (s0 * a + s1 * b) + s2 * c;
      const F4 ne = (e0 * a + e1 * b) + e2 * c;
      store(pn + v, ns + (ne - ns) * f);
      const F4 g = load(tx + v), h = load(ty + v), k = load(tz + v);
      const F4 gs = (s0 * g + s1 * h) + s2 * k;
      const F4 ge = (e0 * g + e1 * h) + e2 * k;
      store(pt + v, gs + (ge - gs) * f);
    }
  }
  // Into the renderer's frame.
  _segmentVertices.resize(n);
  _segmentNormals.resize(n);
  _segmentTangents.resize(n);
  const float *qx = out, *qy = out + N, *qz = out + 2 * N;
  const float *mx = out + 3 * N, *my = out + 4 * N, *mz = out + 5 * N;
  const float *gx = out + 6 * N, *gy = out + 7 * N, *gz = out + 8 * N;
  const size_t count = static_cast<size_t>(n);
  F4 w0[3], w1[3], w2[3], wc[3];
  for (int r = 0; r < 3; ++r) {
    w0[r] = F4{} + W[0][r];
    w1[r] = F4{} + W[1][r];
    w2[r] = F4{} + W[2][r];
    wc[r] = F4{} + W[3][r] * one;
  }
  Vec3* sv = _segmentVertices.data();
  Vec3* sn = _segmentNormals.data();
  Vec4* st = _segmentTangents.data();
  for (size_t v = 0; v < count; v += 4) {
    const F4 x = load(qx + v), y = load(qy + v), z = load(qz + v);
    const F4 a = load(mx + v), b = load(my + v), c = load(mz + v);
    const F4 g = load(gx + v), h = load(gy + v), k = load(gz + v);
    F4 p[3], q[3], t[3];
    for (int r = 0; r < 3; ++r) {
      p[r] = (w0[r] * x + w1[r] * y) + (w2[r] * z + wc[r]);
      q[r] = (w0[r] * a + w1[r] * b) + w2[r] * c;
      t[r] = (w0[r] * g + w1[r] * h) + w2[r] * k;
    }
    // The last group may hold fewer than four real vertices: with 5 vertices the second group
    // writes one. Writing all four lanes would run past the end of the arrays.
    const size_t lanes = std::min<size_t>(4, count - v);
    for (size_t i = 0; i < lanes; ++i) {
      sv[v + i] = Vec3(p[0][i], p[1][i], p[2][i]);
      sn[v + i] = Vec3(q[0][i], q[1][i], q[2][i]);
      st[v + i] = Vec4(t[0][i], t[1][i], t[2][i], 0.0f);
    }
  }
}

// Appends one bent copy of the base mesh to the output. When the limit is met it returns at once,
// and the triangles already added for this segment stay in the lists.
void SplineMeshRenderer::AddMeshSegment(const SplineMesh& baseMesh, bool& exceeded) {
  BendSegment();
  // The remembered results belong to the previous segment's bent positions, so they must be
  // forgotten before this one starts.
  std::fill(_welds.begin(), _welds.end(), -1);
  // Each triangle's corners weld to the lowest matching output vertex among the last base-mesh's
  // worth, or become new ones. What a base vertex welded to (or became) is kept for its later
  // corners: that result stays right while it lies inside the search window, as any other match
  // would be lower and would have been found the first time.
  const int limit = _autoSplit ? _verticesLimit : kMaxVertices;
  const int n = _baseMesh_VertexCount;
  int* welds = _welds.data();
  for (int s = 0; s < baseMesh.subMeshCount(); ++s) {
    const std::vector<std::uint32_t>& indices = baseMesh.subMeshes[s];
    if (static_cast<int>(_subMeshTriangles.size()) < s + 1) _subMeshTriangles.resize(s + 1);
    _subMeshesUsed = std::max(_subMeshesUsed, s + 1);
    std::vector<std::uint32_t>& triangles = _subMeshTriangles[s];
    const std::uint32_t* corner = indices.data();
    for (size_t t = 0; t + 2 < indices.size(); t += 3, corner += 3) {
      const int count = static_cast<int>(_vertices.size());
      // Tested before looking for welds, as if the three corners were new. With a limit of 100 the
      // last triangle is accepted at 97 vertices, and at 98 generation stops even if the triangle
      // would have welded completely.
      if (count + 3 > limit) {
        exceeded = true;
        ReportVertexLimit();
        return;
      }
      // Start of the search window: with 700 output vertices and a base mesh of 300, only vertices
      // 400 to 699 can be welded to. It is fixed for the triangle, before its own corners are
      // added.
      const int from = std::max(0, count - n);
      int result[3];
      std::uint32_t home[3];
      int added = 0;
      for (int c = 0; c < 3; ++c) {
        const std::uint32_t v = corner[c];
        const int known = welds[v];
        // The window start is at least zero, so this one test turns away both -1 for "not seen
        // yet" and results that have dropped out of the window.
        if (known >= from) {
          result[c] = known;
          continue;
        }
        // The bucket goes into the slot of the next new vertex. If a weld is found the slot is
        // simply overwritten by the next search, because the counter has not moved.
        const int found = FindWeld(v, from, home[added]);
        if (found >= 0) {
          result[c] = found;
          continue;
        }
        result[c] = count + added;
        _vertices.push_back(_segmentVertices[v]);
        _normals.push_back(_segmentNormals[v]);
        _uvs.push_back(_baseMesh_uv[v]);
        _tangents.push_back(_segmentTangents[v]);
        ++added;
      }
      triangles.push_back(static_cast<std::uint32_t>(result[0]));
      triangles.push_back(static_cast<std::uint32_t>(result[1]));
      triangles.push_back(static_cast<std::uint32_t>(result[2]));
      // Corners of this triangle become weld candidates only for the triangles after it.
      for (int k = 0; k < added; ++k) IndexVertex(count + k, home[k]);
      for (int c = 0; c < 3; ++c) welds[corner[c]] = result[c];
    }
  }
  exceeded = false;
}

void SplineMeshRenderer::ReportVertexLimit() const {
  if (_autoSplit) {
    log::warning("Vertices limit reached. Auto split triggered.");
    return;
  }
  std::string text =
      "Meshes cannot have more than 65000 vertices. \nIf you need to go even further, please use the Split Spline "
      "operation to reduce the size of your spline and keep building using the newly created spline OR enable "
      "the Auto Split Property";
  // Read while the mode is still the old one; CreateMesh sets it to manual after this report.
  if (_meshGenerationMethod == MeshGenerationMethod::Realtime) text += "\nRealtime mesh generation disabled.";
  log::warning(text);
}

// Has to agree with the home bucket computed in FindWeld: vertices are filed under that one in
// normal generation and under this one after a rewind.
std::uint32_t SplineMeshRenderer::HomeBucket(const Vec3& p) const {
  return bucketOf(cellOf(static_cast<double>(p.x) * kCellsPerUnit), cellOf(static_cast<double>(p.y) * kCellsPerUnit),
                  cellOf(static_cast<double>(p.z) * kCellsPerUnit), _weldMask);
}

// Each bucket is a linked list threaded through _weldNext, with the newest vertex at its head.
// Adding vertex 9 to a bucket headed by 4 stores 4 as the link of 9 and makes 9 the head. The
// index must equal the current length of _weldNext.
void SplineMeshRenderer::IndexVertex(int index, std::uint32_t bucket) {
  _weldNext.push_back(_weldHeads[bucket]);
  _weldHeads[bucket] = index;
}

// The lowest output vertex in [from, count) whose position, normal and uv all lie within the
// weld tolerance of base vertex v as bent for this segment, or -1; `home` gets the bucket of its
// own cell. Chains run newest first, so a walk stops below `from`.
int SplineMeshRenderer::FindWeld(std::uint32_t v, int from, std::uint32_t& home) const {
  const Vec3& p = _segmentVertices[v];
  const Vec3& nrm = _segmentNormals[v];
  const Vec2& uv = _baseMesh_uv[v];
  std::int64_t cell[3], lo[3], hi[3];
  bool straddles = false;
  for (int a = 0; a < 3; ++a) {
    const double scaled = static_cast<double>(p[a]) * kCellsPerUnit;
    cell[a] = cellOf(scaled);
    const double frac = scaled - static_cast<double>(cell[a]);
    // At a scaled coordinate of 5.004 the lower side is within the margin, so cells 4 and 5 are
    // searched; at 5.995 it is cells 5 and 6; at 5.5 cell 5 is enough.
    lo[a] = cell[a] - (frac < kCellMargin ? 1 : 0);
    hi[a] = cell[a] + (frac > 1.0 - kCellMargin ? 1 : 0);
    straddles |= lo[a] != hi[a];
  }
  home = bucketOf(cell[0], cell[1], cell[2], _weldMask);
  int best = -1;
  auto walk = [&](std::uint32_t b) {
    // One condition ends the walk both at the end of the chain (-1) and at the first vertex older
    // than the window, because the links lead to ever lower indices.
    for (int w = _weldHeads[b]; w >= from; w = _weldNext[w]) {
      const Vec3 dp = _vertices[w] - p;
      const Vec3 dn = _normals[w] - nrm;
      const Vec2 du = _uvs[w] - uv;
      // The walk goes on after a match, since a lower one may follow. The comparison with the best
      // so far matters when several cells are searched one after another.
      if (glm::dot(dp, dp) <= kWeldTolerance && glm::dot(dn, dn) <= kWeldTolerance &&
          glm::dot(du, du) <= kWeldTolerance && (best < 0 || w < best))
        best = w;
    }
  };
  if (!straddles) {
    walk(home);
    return best;
  }
  // Near a side: every cell the tolerance reaches (a bucket met twice only repeats the same minimum).
  for (std::int64_t x = lo[0]; x <= hi[0]; ++x)
    for (std::int64_t y = lo[1]; y <= hi[1]; ++y)
      for (std::int64_t z = lo[2]; z <= hi[2]; ++z) walk(bucketOf(x, y, z, _weldMask));
  return best;
}

// Moves the output lists into the target mesh and, in manual mode, logs a summary. Afterwards the
// lists hold whatever the cleared mesh had, so they must not be read as the result.
void SplineMeshRenderer::WriteOutputMesh(SplineMesh& mesh) {
  mesh.clear();
  // Taken before the swap below, which leaves the list with other contents.
  const std::size_t tangentCount = _tangents.size();
  // Handed over rather than copied; the lists are cleared before the next generation anyway.
  mesh.uv2 = _uvs;
  mesh.vertices.swap(_vertices);
  mesh.normals.swap(_normals);
  mesh.uv.swap(_uvs);
  if (_tangents.size() >= 2) mesh.tangents.swap(_tangents);
  // The submesh lists must exist before the loop can swap the indices into them.
  mesh.setSubMeshCount(_subMeshesUsed);
  for (int s = 0; s < _subMeshesUsed; ++s) mesh.subMeshes[s].swap(_subMeshTriangles[s]);
  const std::size_t vertexCount = mesh.vertices.size(), normalCount = mesh.normals.size(),
                    uvCount = mesh.uv.size();
  mesh.recalculateBounds();
  mesh.markDirty();
  if (_meshGenerationMethod != MeshGenerationMethod::Manual) return;
  if (vertexCount == 0) {
    log::message("Could not generated mesh. Check warning messages for more details.");
    return;
  }
  // A quotient and not a count of the copies laid: welding lowers the vertex total, so ten copies
  // of a 24-vertex mesh welded down to 200 vertices are logged as 8.
  const int segments = _baseMesh_VertexCount > 0 ? static_cast<int>(vertexCount) / _baseMesh_VertexCount : 0;
  log::message(name() + " Mesh Generated\nVertices: " + std::to_string(vertexCount) +
               " Normals: " + std::to_string(normalCount) + " Uvs: " + std::to_string(uvCount) +
               " Tangents: " + std::to_string(tangentCount) + " subMeshCount: " +
               std::to_string(_baseMesh_SubMeshCount) + " (Base Mesh Vertices: " +
               std::to_string(_baseMesh_VertexCount) + " Segments Count: " + std::to_string(segments) +
               " Length: " + thousands(_splineLength) + "m)");
}

// Gives each collider a sampled line along its top surface, in that collider's own space. It does
// nothing without colliders or a spline, or when sampling yields fewer than two points.
void SplineMeshRenderer::WriteCentreLines(const std::vector<std::shared_ptr<SplineMesh>>& baseMeshes) {
  if (_generatedColliders.empty() || !_spline) return;
  // Sampled without touching the spline's cache, which holds the last generation's frames.
  const std::vector<OrientedPoint> pts = _spline->CalculateOrientedPoints(RailCentreLine::kSpacing, false, 10.0f);
  if (pts.size() < 2) return;
  const bool open = !_spline->Loop();
  for (size_t k = 0; k < _generatedColliders.size(); ++k) {
    auto& c = _generatedColliders[k];
    if (!c) continue;
    RailCentreLine line;
    // The line runs on the collider's running surface: the top of its base mesh, as wide as it.
    const SplineMesh* base = k < baseMeshes.size() ? baseMeshes[k].get() : nullptr;
    float top = 0.0f, left = 0.0f, right = 0.0f;
    if (base && !base->vertices.empty()) {
      // Starting values beyond ordinary coordinates, so that the first vertex replaces them. A
      // missing or empty base mesh skips this and yields a line of width zero at the height of the
      // spline.
      top = right = -1e30f;
      left = 1e30f;
      for (const Vec3& v : base->vertices) {
        top = std::max(top, v.y);
        left = std::min(left, v.x);
        right = std::max(right, v.x);
      }
    }
    line.width = right - left;
    const Transform& frame = c->transform();
    auto add = [&](const Vec3& worldPoint, const Vec3& worldForward, const Vec3& worldUp) {
      // The point is raised along the local up direction rather than the world's, so the line
      // stays on the surface where the track banks. The mesh offset is added just as it was for
      // the segments.
      line.position.push_back(frame.inverseTransformPoint(worldPoint + _meshOffset + worldUp * top));
      // Normalised after the conversion, because scale in the collider's transform can change the
      // length of a direction.
      line.tangent.push_back(math::normalized(frame.inverseTransformDirection(worldForward)));
      line.up.push_back(math::normalized(frame.inverseTransformDirection(worldUp)));
    };
    const int overrun = static_cast<int>(RailCentreLine::kOverrun / RailCentreLine::kSpacing);
    // An open line is extended straight past its ends, while a loop has no ends to extend.
    // Counting down keeps the points in travel order: with an overrun of 3 they lie 3, 2 and 1
    // spacings before the start.
    if (open)
      for (int k = overrun; k >= 1; --k)
        add(pts.front().Position() - pts.front().Forward() * (RailCentreLine::kSpacing * static_cast<float>(k)),
            pts.front().Forward(), pts.front().Up());
    for (const OrientedPoint& p : pts) add(p.Position(), p.Forward(), p.Up());
    if (open)
      for (int k = 1; k <= overrun; ++k)
        add(pts.back().Position() + pts.back().Forward() * (RailCentreLine::kSpacing * static_cast<float>(k)),
            pts.back().Forward(), pts.back().Up());
    c->SetCentreLine(std::move(line));
  }
}

// ---- caps ----------------------------------------------------------------------------------------------

void SplineMeshRenderer::SpawnCaps() {
  if (!_meshGenerationProfile || !_spline || !Engine::currentOrNull()) return;
  std::vector<SceneObject*> old;
  // Caps are recognised by their tag and gathered before the first one is destroyed, so the search
  // is not disturbed. The renderer's own object is left out, as it would otherwise destroy itself.
  for (auto* tag : sceneObject().getComponentsInChildren<SMR_MeshCapTag>(true))
    if (&tag->sceneObject() != &sceneObject()) old.push_back(&tag->sceneObject());
  for (SceneObject* o : old) destroyNow(o);
  // Comes after the removal, so that a spline turned into a loop loses the caps it had while open.
  if (_spline->Loop()) return;
  auto place = [this](const Template& tpl, float t, const char* capName) {
    if (!tpl) return;
    SceneObject* cap = Engine::current().instantiate(tpl, &sceneObject());
    if (!cap) return;
    cap->setName(capName);
    const Vec3 at = _spline->GetPoint(t);
    // The spline point is treated as a world position and converted, since the cap is a child of
    // this object.
    cap->transform().setLocalPosition(transform().inverseTransformPoint(at));
    cap->transform().lookAt(at + _spline->GetDirection(t), math::kUp);
    // The tag is what lets the next run find and remove this cap; it is added only if the template
    // does not bring one.
    if (!cap->getComponent<SMR_MeshCapTag>()) cap->addComponent<SMR_MeshCapTag>();
  };
  // The ends are addressed by the curve parameter, 0 for the start and 1 for the end, and both
  // caps face the way the spline runs there.
  if (_startCap) place(_meshGenerationProfile->startCap, 0.0f, "StartingCap");
  if (_endCap) place(_meshGenerationProfile->endCap, 1.0f, "EndingCap");
}

// ---- content -------------------------------------------------------------------------------------------

void SplineMeshRenderer::describe(TypeBuilder<SplineMeshRenderer>& b) {
  using R = SplineMeshRenderer;
  // The names are plain strings, so renaming a member does not rename its field. The generated
  // lists are exposed as well, although ScanGenerationProfile rebuilds them from the child objects
  // on each run.
  b.field("_spline", &R::_spline)
      .field("_meshGenerationMethod", &R::_meshGenerationMethod)
      .field("_meshGenerationProfile", &R::_meshGenerationProfile)
      .field("_meshOffset", &R::_meshOffset)
      .field("_autoSplit", &R::_autoSplit)
      .field("_verticesLimit", &R::_verticesLimit)
      .field("_startCap", &R::_startCap)
      .field("_endCap", &R::_endCap)
      .field("_generatedMeshes", &R::_generatedMeshes)
      .field("_generatedColliders", &R::_generatedColliders)
      .field("_generatedIdicatorMeshes", &R::_generatedIdicatorMeshes)
      .field("_generatedMinimapMeshes", &R::_generatedMinimapMeshes)
      .field("renderIndicators", &R::renderIndicators);
}

}  // namespace Varnock::Splines
