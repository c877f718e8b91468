#pragma once
// The path of a path mesh object: a chain of cubic Bezier segments in world space, with the
// arc-length tables and the layout of whole mesh copies along it.
#include <string>
#include <vector>

#include "platform/core/Core.h"

class Bezier {
 public:
  platform::EventList UpdateMeshEvent;  // raised after edits that change the shape
  std::vector<int> NumMeshesPerSegment;
  int NumMeshes = 0;
  std::vector<platform::Vec3> points;  // anchors at 0, 3, 6, …, handles between
  platform::Vec3 tangent{0.0f};

  Bezier() = default;
  explicit Bezier(const platform::Vec3& start);

  int NumPoints() const { return static_cast<int>(points.size()); }
  int NumSegments() const { return (NumPoints() - 4) / 3 + 1; }
  int NumAnchorPoints() const { return NumSegments() + 1; }
  std::vector<platform::Vec3> AnchorPoints() const { return GetAnchorPoints(); }
  void AnchorPoints(const std::vector<platform::Vec3>& apoints) { SetAnchorPoints(apoints); }

  // The cubic of four points; t is not clamped.
  static platform::Vec3 GetPoint(const std::vector<platform::Vec3>& p, float t);
  // Unit tangent of four points, t clamped to [0, 1]; also kept in `tangent`.
  platform::Vec3 GetTangent(const std::vector<platform::Vec3>& p, float t);

  std::vector<platform::Vec3> GetPointsInSegment(int i) const;
  platform::Vec3 singlePoint(int i) const;
  std::vector<platform::Vec3> GetPoints() const { return points; }
  std::vector<platform::Vec3> GetAnchorPoints() const;
  void SetAnchorPoints(const std::vector<platform::Vec3>& apoints);
  void MovePoint(int i, const platform::Vec3& pos);
  void MoveStartingPositionOfSegment(int segment, const platform::Vec3& newPos);
  void PositionChanged(const platform::Vec3& changeinPos);
  // Lines the segment's first handle up with the end of the previous segment.
  void StraightenControlPoints(int segment);
  // "Z" levels x, "Y" levels y, "X" levels z of the segment's points to its first point's.
  void StraightenSegment(int segment, const std::string& axis);
  void StraightenCurve(const std::string& axis);
  void AddSegment();
  void RemoveSegment(int segment);
  platform::Vec3 GetCenterPivot() const;
  void RotatePoints(int RotationAngle);

  // Per segment, cumulative chord lengths sampled every 0.0025 of the parameter.
  std::vector<std::vector<float>> ReferenceLengths() const;
  // Per segment, the arc lengths of the slice points of the whole copies that fit; counts the copies.
  std::vector<std::vector<float>> MeshLengthsOnCurve(const std::vector<float>& distinctVertexPositions,
                                                     const std::vector<float>& lengthsOfSegments);
  // Arc length to parameter through one segment's table, rounded to 4 decimals.
  static float CalculatetValue(const std::vector<float>& array, float length);

  static void describe(platform::TypeBuilder<Bezier>& b);

 private:
  bool validSegment(int segment, const char* operation) const;
};
