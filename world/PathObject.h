#pragma once
// Lays whole copies of one mesh end to end along a Bezier path, each bent onto the curve slice by
// slice, with an optional collider of one box per copy. An authoring step: the result is stored.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Core.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "world/PathBezier.h"

// Lists of flags: std::vector<bool> hands out proxies, so it needs its own reading and writing.
template <> struct platform::Codec<std::vector<bool>> {
  static void read(std::vector<bool>& v, const json& j, LoadContext& c) {
    if (!j.is_array()) return c.fail(detail::typeError("an array", j));
    v.clear();
    for (const json& e : j) {
      bool b = false;
      Codec<bool>::read(b, e, c);
      if (c.failed()) return;
      v.push_back(b);
    }
  }
  static json write(const std::vector<bool>& v, WriteContext&) {
    json a = json::array();
    for (bool b : v) a.push_back(b);
    return a;
  }
  static void copy(std::vector<bool>& d, const std::vector<bool>& s, CopyContext&) { d = s; }
};

enum class ExtrusionAxis { Z = 0, X = 1 };

// Inspector state of a path mesh object.
struct PathObjectEditorData {
  std::vector<bool> foldOutSegmentDataInInspector;
  std::vector<std::string> extrusionAxisArray{"Z", "X"};
  int extrudeAlongAxisComboBoxSelectionIndex = 0;
  int ExtrudeAlongAxisCB = 0;
  bool displaySegmentNumbers = true;
  bool updateMeshContinuously = false;
  bool drawNormals = false;
  bool drawTangents = false;
  bool drawBinormals = false;
  int straightenSegmentIndex = 0;

  // The fold-out flag of a segment; asking for the one past the end appends it first.
  bool operator[](int segment);
  void set(int segment, bool value);

  static void describe(platform::TypeBuilder<PathObjectEditorData>& b);
};

class PathObject : public platform::Component {
 public:
  PathObjectEditorData editorData;
  Bezier bezier;
  std::shared_ptr<platform::render::Mesh> mesh;
  std::shared_ptr<platform::render::Material> material;
  std::vector<float> distinctVertexPositions;
  std::vector<platform::Vec3> verticesOffset;
  std::vector<platform::Vec3> tangentsAveraged;
  std::vector<platform::Vec3> tangents;
  std::vector<platform::Vec3> points;
  std::vector<platform::Vec3> binorms;
  std::vector<platform::Vec3> normals;
  int VertCount = 0;
  float MeshWidth = 0.0f;
  float MeshLength = 0.0f;
  float MeshHeight = 0.0f;
  float CustomWidthOfCollider = 0.0f;
  float CustomHeightOfCollider = 0.0f;
  bool UseMeshCollider = true;
  bool NewMeshNeedsUpdate = false;
  int RotationAngle = 0;
  ExtrusionAxis extrusionAxis = ExtrusionAxis::Z;

  void CreateNewPath();
  void ChangeExtrusionAxis(const std::string& axis);
  void RotatePath();
  // Measures the base mesh (slice positions, size), then places it.
  void UpdateNewMesh();
  void UpdateMesh();
  void UpdateCollider();
  void DisableCollider();
  void ResetCollider();

  platform::Quat GetOrientation(const platform::Vec3& tng, const platform::Vec3& binorm) const;
  platform::Quat GetOrientation(const platform::Vec3& tng) const;
  platform::Vec3 GetNormal(const platform::Vec3& tng, const platform::Vec3& binorm) const;
  platform::Vec3 GetBinormal(const platform::Vec3& tangent) const;

  // The mesh made by the last placement, and the box collider's mesh (null when there is none).
  const std::shared_ptr<platform::render::Mesh>& generatedMesh() const { return generated_; }
  const std::shared_ptr<platform::render::Mesh>& colliderMesh() const { return collider_; }

  // With the editor data's draw flags set, shows the frame at every slice point as debug lines.
  void afterFrame() override;

  static void describe(platform::TypeBuilder<PathObject>& b);

 private:
  void setColliderMesh(std::shared_ptr<platform::render::Mesh> m);
  std::shared_ptr<platform::render::Mesh> generated_;
  std::shared_ptr<platform::render::Mesh> collider_;
};
