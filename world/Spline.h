#pragma once
// A chain of cubic Bezier curves in its object's local frame, with per-point rotations, handle
// rules, per-joint normals and a loop flag; every track in the world is laid along one.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/FloatCurve.h"
#include "platform/core/Math.h"
#include "platform/core/Registry.h"
#include "world/OrientedPoint.h"
#include "world/SplineTheme.h"

namespace platform::render {
class Texture;
}

namespace Varnock::Splines {

class SplineMeshRenderer;

enum class BezierHandlesAlignment { Aligned = 0, Mirrored = 1, Free = 2, Automatic = 3 };
enum class HandlesVisibility { ShowOnlyActiveHandles = 0, ShowAllHandles = 1, DebugOrientedPoints = 2 };
enum class Vector3Axis { x = 0, y = 1, z = 2 };

// Objects carrying it are hidden while sampled points are dropped onto the ground.
class SMR_IgnoredObject : public platform::Component {};

class Spline : public platform::Component {
 public:
  using Vec3 = platform::Vec3;
  using Quat = platform::Quat;

  // Casts a ray and reports the first ground hit. Installed by the physics layer; while none is
  // installed, follow-terrain leaves the points where the curve put them.
  using GroundProbe = std::function<bool(const Vec3& origin, const Vec3& direction, float distance, Vec3& hit)>;
  static void SetGroundProbe(GroundProbe probe);

  Spline();

  // ---- properties ----
  float NewCurveLength() const { return _newCurveLength; }
  void SetNewCurveLength(float v);
  float NewCurveAngle() const { return _newCurveAngle; }
  void SetNewCurveAngle(float v);
  const std::vector<Vec3>& ControlPointsPositions() const { return _controlPointsPositions; }
  void SetControlPointsPositions(std::vector<Vec3> v) { _controlPointsPositions = std::move(v); }
  const std::vector<Quat>& ControlPointsRotations() const { return _controlPointsRotations; }
  void SetControlPointsRotations(std::vector<Quat> v) { _controlPointsRotations = std::move(v); }
  const std::vector<BezierHandlesAlignment>& Modes() const { return _modes; }
  void SetModes(std::vector<BezierHandlesAlignment> v) { _modes = std::move(v); }
  const std::vector<Vec3>& ControlPointsNormals() const { return _controlPointsNormals; }
  void SetControlPointsNormals(std::vector<Vec3> v) { _controlPointsNormals = std::move(v); }
  bool Loop() const { return _loop; }
  void SetLoop(bool v);
  bool StaticSpline() const { return _staticSpline; }
  void SetStaticSpline(bool v) { _staticSpline = v; }
  bool FollowTerrain() const { return _followTerrain; }
  void SetFollowTerrain(bool v) { _followTerrain = v; }
  float TerrainCheckDistance() const { return _terrainCheckDistance; }
  void SetTerrainCheckDistance(float v) { _terrainCheckDistance = v; }
  int TerraformingWidth() const { return _terraformingWidth; }
  void SetTerraformingWidth(int v) { _terraformingWidth = v < 0 ? 0 : v; }
  int EmbankmentWidth() const { return _embankmentWidth; }
  void SetEmbankmentWidth(int v) { _embankmentWidth = v < 0 ? 0 : v; }
  const platform::FloatCurve& EmbankmentSlope() const { return _embankmentSlope; }
  void SetEmbankmentSlope(platform::FloatCurve c) { _embankmentSlope = std::move(c); }
  float MinTextureBlending() const { return _minTextureBlending; }
  void SetMinTextureBlending(float v);
  float MaxTextureBlending() const { return _maxTextureBlending; }
  void SetMaxTextureBlending(float v);
  float AutoHandleSpacing() const { return _autoHandleSpacing; }
  void SetAutoHandleSpacing(float v);
  HandlesVisibility HandlesVisibilityMode() const { return _handlesVisibility; }
  void SetHandlesVisibilityMode(HandlesVisibility v) { _handlesVisibility = v; }
  Vector3Axis FlattenAxis() const { return _flattenAxis; }
  void SetFlattenAxis(Vector3Axis v) { _flattenAxis = v; }
  platform::Vec2 ParallelSplineDirection() const { return _parallelSplineDirection; }
  void SetParallelSplineDirection(platform::Vec2 v) { _parallelSplineDirection = v; }
  const std::vector<OrientedPoint>& OrientedPoints() const { return _orientedPoints; }
  void SetOrientedPoints(std::vector<OrientedPoint> v) { _orientedPoints = std::move(v); }
  float TerraformingStepsCount() const { return _terraformingStepsCount; }
  float TerraformingCurrentStep() const { return _terraformingCurrentStep; }
  float TerraformingProgress() const;

  int CurveCount() const { return _controlPointsPositions.empty() ? 0 : (ControlPointCount() - 1) / 3; }
  int ControlPointCount() const { return static_cast<int>(_controlPointsPositions.size()); }
  float Length() const { return chordLength(); }

  // ---- evaluation (world space unless stated) ----
  Vec3 GetPoint(float t) const;
  Vec3 GetVelocity(float t) const;
  Vec3 GetDirection(float t) const;
  Quat GetRotation(float t) const;  // local sense: no frame rotation
  Vec3 GetNormal(float t) const;
  OrientedPoint GetOrientedPoint(float t) const;

  // Explicit forms on one curve; points are local and not transformed.
  static Vec3 GetPoint(const Vec3& p0, const Vec3& p1, const Vec3& p2, const Vec3& p3, float t);
  Vec3 GetVelocity(const Vec3& p0, const Vec3& p1, const Vec3& p2, const Vec3& p3, float t) const;
  Vec3 GetDirection(const Vec3& p0, const Vec3& p1, const Vec3& p2, const Vec3& p3, float t) const;
  Vec3 GetNormal(const Vec3& n1, const Vec3& n2, float t) const;
  OrientedPoint GetOrientedPoint(const Vec3& p0, const Vec3& p1, const Vec3& p2, const Vec3& p3, const Quat& r0,
                                 const Quat& r1, const Quat& r2, const Quat& r3, const Vec3& n1, const Vec3& n2,
                                 float t) const;

  std::vector<OrientedPoint> GetOrientedPoints(int steps) const;
  std::vector<OrientedPoint> CalculateOrientedPoints(float spacing, bool overrideSplineOrientedPoints,
                                                     float resolution);
  float GetTotalDistance(bool realDistance);
  int GetCurveStartingPointIndex(float t) const;
  int GetCurveStartingPointIndex(int orientedPointIndex) const;
  int GetClosestOrientedPointIndex(float t, bool alwaysRoundToLowerIndex);
  bool CheckChanges();
  void DeleteOrientedPoints() { _orientedPoints.clear(); }

  // ---- control points ----
  Vec3 GetControlPointPosition(int index);
  void SetControlPointPosition(int index, const Vec3& point);
  Quat GetControlPointRotation(int index) const;
  void SetControlPointRotation(int index, const Quat& rotation);
  BezierHandlesAlignment GetHandlesAlignment(int index) const;
  void SetHandlesAlignment(int index, BezierHandlesAlignment alignment, bool enforceMode);
  Vec3 GetControlPointNormal(int index);
  void SetControlPointNormal(int index, const Vec3& normal);
  void EnforceHandleAlignment(int index);
  void UpdateAllHandlesAligment();
  void Reset();
  void ResetNormals();
  void ResetNormals(const Vec3& normal);
  void ValidateNormals();
  void ResetRotations();
  void ResetRotations(const Quat& rotation);
  void AddCurve();
  void RemoveCurve();
  void EnforceLoop();
  void ResetLastCurve();
  // Inserts a joint in the middle of curve `curveIndex` without changing the shape.
  void SubdivideCurve(int curveIndex);

  // ---- links with the mesh renderer ----
  void UpdateMeshRenderer(bool forceUpdate);
  static void ValidateMeshRendererCaps(SplineMeshRenderer* previous, SplineMeshRenderer* next);
  // Returns the new object holding the far part, or null when nothing was split.
  platform::SceneObject* SplitSpline(int selectedIndex);
  platform::SceneObject* AppendSpline();

  // True while every control point is finite and there is at least one curve.
  bool HasValidCurves() const;
  // Empty while positions (3·C + 1 of them), rotations (one per position) and modes (one per
  // joint) agree in length; otherwise what disagrees. Loading refuses a spline that answers text.
  std::string ArraysError() const;

  const std::shared_ptr<SplineTheme>& Theme() const { return _theme; }
  const std::shared_ptr<platform::render::Texture>& TerraformingTexture() const { return _terraformingTexture; }

  void onEnable() override;

  static void describe(platform::TypeBuilder<Spline>& b);

 private:
  float chordLength() const;
  bool frameReady() const { return _controlPointsPositions.size() >= 4; }
  void mapParameter(float t, int count, int& index, float& s) const;
  bool validIndex(int index, const char* what) const;
  // Logs an error naming the spline and the operation when the arrays disagree.
  bool arraysUsable(const char* operation) const;

  float _newCurveLength = 15.0f;
  float _newCurveAngle = 90.0f;
  std::shared_ptr<SplineTheme> _theme;
  std::vector<Vec3> _controlPointsPositions;
  std::vector<Quat> _controlPointsRotations;
  std::vector<BezierHandlesAlignment> _modes;
  std::vector<Vec3> _controlPointsNormals;
  bool _loop = false;
  bool _staticSpline = true;
  bool _followTerrain = false;
  float _terrainCheckDistance = 20.0f;
  int _terraformingWidth = 3;
  int _embankmentWidth = 3;
  platform::FloatCurve _embankmentSlope;
  std::shared_ptr<platform::render::Texture> _terraformingTexture;
  float _minTextureBlending = 0.4f;
  float _maxTextureBlending = 0.6f;
  float _autoHandleSpacing = 0.33f;
  HandlesVisibility _handlesVisibility = HandlesVisibility::ShowOnlyActiveHandles;
  Vector3Axis _flattenAxis = Vector3Axis::y;
  platform::Vec2 _parallelSplineDirection{5.0f, 0.0f};
  Vec3 _lastTransformPosition{0.0f};
  Quat _lastTransformRotation{1, 0, 0, 0};
  std::vector<OrientedPoint> _orientedPoints;
  float _terraformingStepsCount = 0.0f;
  float _terraformingCurrentStep = 0.0f;
};

}  // namespace Varnock::Splines
