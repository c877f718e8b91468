/*
 * Bends copies of a base mesh along the Bezier path and shows the result on this object.
 * UpdateNewMesh measures the base mesh, collecting its distinct slice positions along the
 * extrusion axis, then calls UpdateMesh, which spreads the slices over the curve, builds a frame
 * at each and writes the copies. UpdateMesh refuses to run without that measurement.
 * UpdateCollider reads the points, smoothed tangents and copy count left by the latest build, so
 * it has to follow one.
 */
#include "world/PathObject.h"

#include <algorithm>
#include <cmath>

#include "platform/render/DrawLists.h"
#include "platform/render/MeshRenderer.h"
#include "platform/physics/PhysicsSystem.h"

using namespace platform;
using render::Mesh;

PLATFORM_REGISTER(PathObject);

bool PathObjectEditorData::operator[](int segment) {
  // Reading the index just past the end adds a false flag, so a new segment gets one on first
  // access. With 3 flags, index 3 extends the list, while index 5 is logged and reads as false.
  if (segment == static_cast<int>(foldOutSegmentDataInInspector.size())) foldOutSegmentDataInInspector.push_back(false);
  if (segment < 0 || segment >= static_cast<int>(foldOutSegmentDataInInspector.size())) {
    log::error("PathObjectEditorData: segment " + std::to_string(segment) + " has no fold-out flag");
    return false;
  }
  return foldOutSegmentDataInInspector[segment];
}

void PathObjectEditorData::set(int segment, bool value) {
  // Grows by one in the same way as reading, so flags can be written in ascending order without
  // sizing the list first.
  if (segment == static_cast<int>(foldOutSegmentDataInInspector.size())) foldOutSegmentDataInInspector.push_back(false);
  if (segment < 0 || segment >= static_cast<int>(foldOutSegmentDataInInspector.size())) {
    log::error("PathObjectEditorData: segment " + std::to_string(segment) + " has no fold-out flag");
    return;
  }
  foldOutSegmentDataInInspector[segment] = value;
}

void PathObject::CreateNewPath() {
  // Path points are in world space, so the path starts at this object's position.
  bezier = Bezier(transform().position());
  editorData = PathObjectEditorData{};
  editorData.foldOutSegmentDataInInspector.assign(bezier.NumSegments(), false);
  // Every edit that fires the event calls UpdateMesh at once: StraightenCurve on three segments
  // calls it four times, once per segment and once at the end.
  bezier.UpdateMeshEvent.addListener([this] { UpdateMesh(); });
}

// Any other text leaves the axis as it was. The stored offsets still belong to the old axis until
// UpdateNewMesh measures the mesh again.
void PathObject::ChangeExtrusionAxis(const std::string& axis) {
  if (axis == "X") extrusionAxis = ExtrusionAxis::X;
  else if (axis == "Z") extrusionAxis = ExtrusionAxis::Z;
}

// Rotating fires no event, so the mesh keeps its old shape until the next UpdateMesh.
void PathObject::RotatePath() { bezier.RotatePoints(RotationAngle); }

// The sideways direction, which stays horizontal: a tangent of (0, 0, 1) gives (1, 0, 0). The
// tangent must not be parallel to up, or the cross product has no direction.
Vec3 PathObject::GetBinormal(const Vec3& tangent) const { return math::normalized(glm::cross(math::kUp, tangent)); }

// Expects the binormal of the same tangent; (0, 0, 1) and (1, 0, 0) give (0, 1, 0).
Vec3 PathObject::GetNormal(const Vec3& tng, const Vec3& binorm) const { return math::normalized(glm::cross(tng, binorm)); }

Quat PathObject::GetOrientation(const Vec3& tng, const Vec3& binorm) const {
  const Vec3 normal = GetNormal(tng, binorm);
  // A mesh extruded along x needs its x axis on the tangent. Looking along the negative binormal
  // with the normal as up does that: for a tangent of (0, 0, 1), local z goes to (-1, 0, 0) and
  // local x to (0, 0, 1).
  if (extrusionAxis == ExtrusionAxis::X) return math::lookRotation(-binorm, normal);
  return math::lookRotation(tng, normal);
}

Quat PathObject::GetOrientation(const Vec3& tng) const { return GetOrientation(tng, GetBinormal(tng)); }

namespace {
// Along-path axis of the base mesh: z, or x when extruding along x.
float& along(Vec3& v, ExtrusionAxis a) { return a == ExtrusionAxis::X ? v.x : v.z; }
float along(const Vec3& v, ExtrusionAxis a) { return a == ExtrusionAxis::X ? v.x : v.z; }
float across(const Vec3& v, ExtrusionAxis a) { return a == ExtrusionAxis::X ? v.z : v.x; }

// Joins all sub-meshes into one list, which is why the built mesh has a single sub-mesh and one
// material.
std::vector<std::uint32_t> allTriangles(const Mesh& m) {
  std::vector<std::uint32_t> out;
  for (const auto& s : m.subMeshes) out.insert(out.end(), s.begin(), s.end());
  return out;
}
}  // namespace

void PathObject::UpdateNewMesh() {
  if (!mesh) {
    log::error("No mesh chosen");
    return;
  }
  const ExtrusionAxis ax = extrusionAxis;
  const auto& vs = mesh->vertices;
  if (vs.empty()) {
    log::error("The mesh " + mesh->path + " has no vertices");
    return;
  }
  float minAlong = along(vs[0], ax), minAcross = across(vs[0], ax), maxAcross = minAcross;
  float minY = vs[0].y, maxY = vs[0].y;
  for (const Vec3& v : vs) {
    minAlong = std::min(minAlong, along(v, ax));
    minAcross = std::min(minAcross, across(v, ax));
    maxAcross = std::max(maxAcross, across(v, ax));
    minY = std::min(minY, v.y);
    maxY = std::max(maxY, v.y);
  }
  verticesOffset.clear();
  distinctVertexPositions.clear();
  for (const Vec3& v : vs) {
    // Rounded to 4 decimals (halves to even) so near-equal positions share a slice.
    const double slice = std::nearbyint((static_cast<double>(along(v, ax)) - minAlong) * 10000.0) / 10000.0;
    // Only the coordinate along the path is shifted to start at zero: vertices at -1, 0 and 1
    // become slices 0, 1 and 2. The other two keep their offset from the path.
    Vec3 shifted = v;
    along(shifted, ax) = static_cast<float>(slice);
    verticesOffset.push_back(shifted);
    distinctVertexPositions.push_back(static_cast<float>(slice));
  }
  // Sorting comes first because unique drops only neighbouring duplicates. The result ascends from
  // 0, so its last entry is the mesh length.
  std::sort(distinctVertexPositions.begin(), distinctVertexPositions.end());
  distinctVertexPositions.erase(std::unique(distinctVertexPositions.begin(), distinctVertexPositions.end()),
                                distinctVertexPositions.end());
  MeshWidth = std::fabs(maxAcross) + std::fabs(minAcross);
  MeshHeight = std::fabs(maxY) + std::fabs(minY);
  MeshLength = distinctVertexPositions.back();
  // Measuring again discards collider sizes set by hand.
  CustomWidthOfCollider = MeshWidth;
  CustomHeightOfCollider = MeshHeight;
  UpdateMesh();
}

void PathObject::UpdateMesh() {
  if (!mesh) {
    log::error("No Mesh chosen");
    return;
  }
  if (!material) log::warning("No material chosen");
  // A base mesh edited since it was measured would index past the offsets.
  if (verticesOffset.size() != mesh->vertices.size() || distinctVertexPositions.size() < 2) {
    log::error("The mesh of " + sceneObject().path() + " has not been prepared; run UpdateNewMesh first");
    return;
  }

  // 1. Slice points along the curve.
  const auto tables = bezier.ReferenceLengths();
  std::vector<float> lengths;
  // The last cumulative entry is the whole length of the segment.
  for (const auto& t : tables) lengths.push_back(t.back());
  // Also sets bezier.NumMeshes, which is read further down as the number of copies.
  const auto distances = bezier.MeshLengthsOnCurve(distinctVertexPositions, lengths);
  points.clear();
  tangents.clear();
  for (size_t j = 0; j < distances.size(); ++j) {
    const std::vector<Vec3> seg = bezier.GetPointsInSegment(static_cast<int>(j));
    for (float d : distances[j]) {
      // Must use the table the length came from, as distances restart at zero in each segment.
      const float t = Bezier::CalculatetValue(tables[j], d);
      points.push_back(Bezier::GetPoint(seg, t));
      tangents.push_back(bezier.GetTangent(seg, t));
    }
  }

  // 2. Smoothed tangents and the frame at each slice point.
  tangentsAveraged = tangents;
  // Each inner tangent is averaged with the one before it; the first and last stay as they are.
  // Reading from the unsmoothed list keeps the averaging from building up: (1, 0, 0) followed by
  // (0, 0, 1) gives about (0.71, 0, 0.71).
  for (size_t i = 1; i + 1 < tangents.size(); ++i) tangentsAveraged[i] = math::normalized(tangents[i - 1] + tangents[i]);
  tangents = tangentsAveraged;
  binorms.clear();
  normals.clear();
  // Frames come from the smoothed tangents, so all per-point lists share one index.
  for (const Vec3& t : tangents) {
    binorms.push_back(GetBinormal(t));
    normals.push_back(GetNormal(t, binorms.back()));
  }

  // 3–4. Every copy's vertices bent onto their slice points.
  const ExtrusionAxis ax = extrusionAxis;
  const int slices = static_cast<int>(distinctVertexPositions.size());
  const int copies = bezier.NumMeshes;
  const Vec3 origin = transform().position();
  const auto& baseNormals = mesh->normals;
  const auto baseTriangles = allTriangles(*mesh);
  const size_t baseCount = mesh->vertices.size();

  // Maps each base vertex to its slice once, for use by every copy. There is no early exit, so if
  // several slices lie within the tolerance the highest one wins.
  std::vector<int> sliceOf(baseCount, 0);
  for (size_t v = 0; v < baseCount; ++v)
    for (int s = 0; s < slices; ++s)
      if (std::fabs(distinctVertexPositions[s] - along(verticesOffset[v], ax)) <= 0.001f) sliceOf[v] = s;

  // One rotation per slice point, so vertices on the same slice turn together and the
  // cross-section stays flat.
  std::vector<Quat> orientation;
  for (size_t i = 0; i < points.size(); ++i) orientation.push_back(GetOrientation(tangents[i], binorms[i]));

  auto out = std::make_shared<Mesh>();
  out->name = sceneObject().name();
  out->vertices.reserve(baseCount * copies);
  for (int k = 0; k < copies; ++k) {
    for (size_t v = 0; v < baseCount; ++v) {
      // Neighbouring copies share a slice point, hence slices - 1. With 3 slices, copy 0 uses
      // points 0 to 2 and copy 1 uses 2 to 4, so slice 1 of copy 2 is point 5.
      const size_t at = static_cast<size_t>(sliceOf[v] + k * (slices - 1));
      // Giving up here leaves the mesh on the filter unchanged, though the point and frame lists
      // already describe the new path.
      if (at >= points.size()) {
        log::error("PathObject on " + sceneObject().path() + ": slice point " + std::to_string(at) + " is missing");
        return;
      }
      Vec3 section = verticesOffset[v];
      // The slice point already carries the distance along the path; keeping the coordinate would
      // count it twice.
      along(section, ax) = 0.0f;
      // Rotates the flat section, moves it to its world-space slice point, then subtracts this
      // object's position to store it relative to the object.
      out->vertices.push_back(orientation[at] * section + points[at] - origin);
      if (baseNormals.size() == baseCount) out->normals.push_back(orientation[at] * baseNormals[v]);
    }
  }

  // 5. Triangles and texture coordinates repeated per copy.
  std::vector<std::uint32_t> triangles;
  triangles.reserve(baseTriangles.size() * copies);
  for (int k = 0; k < copies; ++k) {
    // Shifts indices to the copy's own vertices: with 24 base vertices, index 5 in copy 2 becomes
    // 53.
    for (std::uint32_t i : baseTriangles) triangles.push_back(i + static_cast<std::uint32_t>(k * baseCount));
    if (mesh->uv.size() == baseCount) out->uv.insert(out->uv.end(), mesh->uv.begin(), mesh->uv.end());
  }
  out->setSubMeshCount(1);
  out->setTriangles(std::move(triangles), 0);
  // Comes after the triangles are set, since normals are computed from them. Used when the base
  // mesh has no complete set of normals.
  if (out->normals.empty()) out->recalculateNormals();
  out->recalculateBounds();

  // 6. The result on this object's filter and renderer.
  auto* filter = getComponent<render::MeshFilter>();
  if (!filter) filter = sceneObject().addComponent<render::MeshFilter>();
  filter->mesh = out;
  auto* renderer = getComponent<render::MeshRenderer>();
  if (!renderer) renderer = sceneObject().addComponent<render::MeshRenderer>();
  // Without a material the renderer keeps what it already has.
  if (material) renderer->setMaterials({material});
  generated_ = out;
  VertCount = static_cast<int>(out->vertices.size());

  // 7.
  if (UseMeshCollider) UpdateCollider();
}

// Builds one straight box per copy rather than following the bend. With the flag off it clears the
// collider mesh; UpdateMesh calls it only with the flag on, so removing a collider takes a direct
// call here or to DisableCollider.
void PathObject::UpdateCollider() {
  if (!UseMeshCollider) {
    setColliderMesh(nullptr);
    return;
  }
  const auto cube = Mesh::cube();
  std::vector<Vec3> box = cube->vertices;
  for (Vec3& v : box) {
    // Runs from 0 to the mesh length along z, so the box starts at the copy's first slice. Width
    // and height are centred on the path: a width of 4 spans -2 to 2.
    v.z = v.z > 0.0f ? MeshLength : (v.z < 0.0f ? 0.0f : v.z);
    v.x = (v.x < 0.0f ? -0.5f : 0.5f) * CustomWidthOfCollider;
    v.y = (v.y < 0.0f ? -0.5f : 0.5f) * CustomHeightOfCollider;
  }
  const auto cubeTriangles = allTriangles(*cube);
  const int slices = static_cast<int>(distinctVertexPositions.size());
  const Vec3 origin = transform().position();

  auto out = std::make_shared<Mesh>();
  out->name = sceneObject().name() + " collider";
  std::vector<std::uint32_t> triangles;
  for (int k = 0; k < bezier.NumMeshes; ++k) {
    // The first slice point of copy k, with the same shared-slice counting as the visible mesh.
    const size_t at = static_cast<size_t>(k * (slices - 1));
    if (at >= points.size() || at >= tangentsAveraged.size()) break;
    const Vec3 t = tangentsAveraged[at];
    // For a tangent of (0, 0, 1) the second vector is (0, -1, 0), which rolls the box half a turn.
    // Its shape stays the same because it is centred in width and height. The box lies along z
    // whatever the extrusion axis.
    const Quat q = math::lookRotation(t, math::normalized(glm::cross(t, glm::cross(t, math::kUp))));
    // Read before this copy's vertices are added, so its triangles point at its own box.
    const auto base = static_cast<std::uint32_t>(out->vertices.size());
    for (const Vec3& v : box) out->vertices.push_back(q * v + points[at] - origin);
    for (std::uint32_t i : cubeTriangles) triangles.push_back(base + i);
  }
  out->setSubMeshCount(1);
  out->setTriangles(std::move(triangles), 0);
  out->recalculateBounds();
  setColliderMesh(out);
}

void PathObject::setColliderMesh(std::shared_ptr<Mesh> m) {
  collider_ = m;
  auto* mc = getComponent<physics::MeshCollider>();
  // A collider component is added only when there is a mesh to give it; clearing an object without
  // one adds nothing.
  if (!mc && m) mc = sceneObject().addComponent<physics::MeshCollider>();
  if (mc) {
    mc->sharedMesh = m;
    mc->refresh();
  }
}

// UseMeshCollider is left alone, so if it is on, the next UpdateMesh builds the collider again.
void PathObject::DisableCollider() { setColliderMesh(nullptr); }

// Returns to the size measured by UpdateNewMesh; whether a collider results still depends on
// UseMeshCollider.
void PathObject::ResetCollider() {
  CustomWidthOfCollider = MeshWidth;
  CustomHeightOfCollider = MeshHeight;
  UpdateCollider();
}

void PathObject::afterFrame() {
  // Leaves before touching the draw lists when no direction is switched on.
  if (!editorData.drawNormals && !editorData.drawTangents && !editorData.drawBinormals) return;
  auto& lines = render::FrameDrawLists::get().debugLines;
  constexpr float kLength = 15.0f;
  // Slice points are in world space and are drawn without a transform. The size checks cover lists
  // shorter than points.
  for (size_t i = 0; i < points.size(); ++i) {
    const Vec3 p = points[i];
    if (editorData.drawNormals && i < normals.size()) lines.push_back({p, p + normals[i] * kLength, {0, 0, 1, 1}});
    if (editorData.drawTangents && i < tangents.size()) lines.push_back({p, p + tangents[i] * kLength, {1, 0, 0, 1}});
    if (editorData.drawBinormals && i < binorms.size()) lines.push_back({p, p + binorms[i] * kLength, {0, 1, 1, 1}});
  }
}

void PathObjectEditorData::describe(TypeBuilder<PathObjectEditorData>& b) {
  b.field("foldOutSegmentDataInInspector", &PathObjectEditorData::foldOutSegmentDataInInspector)
      .field("extrusionAxisArray", &PathObjectEditorData::extrusionAxisArray)
      .field("extrudeAlongAxisComboBoxSelectionIndex", &PathObjectEditorData::extrudeAlongAxisComboBoxSelectionIndex)
      .field("ExtrudeAlongAxisCB", &PathObjectEditorData::ExtrudeAlongAxisCB)
      .field("displaySegmentNumbers", &PathObjectEditorData::displaySegmentNumbers)
      .field("updateMeshContinuously", &PathObjectEditorData::updateMeshContinuously)
      .field("drawNormals", &PathObjectEditorData::drawNormals)
      .field("drawTangents", &PathObjectEditorData::drawTangents)
      .field("drawBinormals", &PathObjectEditorData::drawBinormals)
      .field("straightenSegmentIndex", &PathObjectEditorData::straightenSegmentIndex);
}

// The operations listed take no arguments. The built meshes in generated_ and collider_ are not
// among the fields.
void PathObject::describe(TypeBuilder<PathObject>& b) {
  b.field("editorData", &PathObject::editorData)
      .field("bezier", &PathObject::bezier)
      .field("mesh", &PathObject::mesh)
      .field("material", &PathObject::material)
      .field("distinctVertexPositions", &PathObject::distinctVertexPositions)
      .field("verticesOffset", &PathObject::verticesOffset)
      .field("tangentsAveraged", &PathObject::tangentsAveraged)
      .field("tangents", &PathObject::tangents)
      .field("points", &PathObject::points)
      .field("binorms", &PathObject::binorms)
      .field("normals", &PathObject::normals)
      .field("VertCount", &PathObject::VertCount)
      .field("MeshWidth", &PathObject::MeshWidth)
      .field("MeshLength", &PathObject::MeshLength)
      .field("MeshHeight", &PathObject::MeshHeight)
      .field("CustomWidthOfCollider", &PathObject::CustomWidthOfCollider)
      .field("CustomHeightOfCollider", &PathObject::CustomHeightOfCollider)
      .field("UseMeshCollider", &PathObject::UseMeshCollider)
      .field("NewMeshNeedsUpdate", &PathObject::NewMeshNeedsUpdate)
      .field("RotationAngle", &PathObject::RotationAngle)
      .field("extrusionAxis", &PathObject::extrusionAxis)
      .op("CreateNewPath", &PathObject::CreateNewPath)
      .op("RotatePath", &PathObject::RotatePath)
      .op("UpdateNewMesh", &PathObject::UpdateNewMesh)
      .op("UpdateMesh", &PathObject::UpdateMesh)
      .op("UpdateCollider", &PathObject::UpdateCollider)
      .op("DisableCollider", &PathObject::DisableCollider)
      .op("ResetCollider", &PathObject::ResetCollider);
}
