/*
 * Edits a chain of cubic segments kept in one flat point list, and converts arc length to curve
 * parameter for laying mesh copies along it. Neighbouring segments share an anchor, so segment s
 * uses points 3s to 3s + 3. For a layout, ReferenceLengths measures the segments,
 * MeshLengthsOnCurve spreads the mesh slices over those lengths, and CalculatetValue turns each
 * distance back into a parameter through the same table. Only some edits fire UpdateMeshEvent;
 * after the others, listeners hear nothing.
 */
#include "world/PathBezier.h"

#include <algorithm>
#include <cmath>
#include <limits>

using namespace platform;

Bezier::Bezier(const Vec3& s) : points{s, s + Vec3(10, 20, 0), s + Vec3(30, 20, 0), s + Vec3(40, 0, 0)} {}

Vec3 Bezier::GetPoint(const std::vector<Vec3>& p, float t) {
  if (p.size() < 4) return p.empty() ? Vec3(0.0f) : p.front();
  const float u = 1.0f - t;
  return u * u * u * p[0] + 3.0f * u * u * t * p[1] + 3.0f * u * t * t * p[2] + t * t * t * p[3];
}

Vec3 Bezier::GetTangent(const std::vector<Vec3>& p, float t) {
  // With too few points the tangent kept from the last successful call is returned.
  if (p.size() < 4) return tangent;
  t = math::clamp01(t);
  const Vec3 a = math::lerp(p[0], p[1], t);
  const Vec3 b = math::lerp(p[1], p[2], t);
  const Vec3 c = math::lerp(p[2], p[3], t);
  // The difference of the two last blends is a third of the derivative; normalising removes that
  // factor.
  tangent = math::normalized(math::lerp(b, c, t) - math::lerp(a, b, t));
  return tangent;
}

bool Bezier::validSegment(int segment, const char* operation) const {
  // The segment's end anchor must exist: with 7 points, segment 1 ends at point 6 and passes,
  // while segment 2 would need point 9.
  if (segment >= 0 && 3 * segment + 3 < NumPoints()) return true;
  log::error(std::string("Bezier.") + operation + ": segment " + std::to_string(segment) + " is not on the path");
  return false;
}

std::vector<Vec3> Bezier::GetPointsInSegment(int i) const {
  if (!validSegment(i, "GetPointsInSegment")) return {};
  return {points[3 * i], points[3 * i + 1], points[3 * i + 2], points[3 * i + 3]};
}

Vec3 Bezier::singlePoint(int i) const {
  if (i < 0 || i >= NumPoints()) {
    log::error("Bezier.singlePoint: point " + std::to_string(i) + " is not on the path");
    return Vec3(0.0f);
  }
  return points[i];
}

std::vector<Vec3> Bezier::GetAnchorPoints() const {
  std::vector<Vec3> out;
  for (int i = 0; i < NumPoints(); i += 3) out.push_back(points[i]);
  return out;
}

void Bezier::SetAnchorPoints(const std::vector<Vec3>& apoints) {
  // Stops at the shorter of the two lists; the handles stay where they are.
  for (size_t a = 0; a < apoints.size() && 3 * a < points.size(); ++a) points[3 * a] = apoints[a];
  UpdateMeshEvent.fire();
}

void Bezier::MovePoint(int i, const Vec3& pos) {
  if (i < 0 || i >= NumPoints()) {
    log::error("Bezier.MovePoint: point " + std::to_string(i) + " is not on the path");
    return;
  }
  points[i] = pos;
}

void Bezier::MoveStartingPositionOfSegment(int segment, const Vec3& newPos) {
  // Looser than validSegment, so the path's final anchor can be moved as well: with 7 points,
  // segment 2 means point 6.
  if (segment < 0 || 3 * segment >= NumPoints()) {
    log::error("Bezier.MoveStartingPositionOfSegment: segment " + std::to_string(segment) + " is not on the path");
    return;
  }
  points[3 * segment] = newPos;
  UpdateMeshEvent.fire();
}

void Bezier::PositionChanged(const Vec3& changeinPos) {
  for (Vec3& p : points) p += changeinPos;
}

void Bezier::StraightenControlPoints(int segment) {
  // The first segment has no previous end to line up with.
  if (segment < 1 || !validSegment(segment, "StraightenControlPoints")) return;
  const Vec3 first = points[3 * segment];
  // The direction runs from the previous segment's last handle through the shared anchor. Only the
  // direction of the following handle changes; its distance from the anchor is kept.
  const Vec3 d = math::normalized(first - points[3 * segment - 1]);
  points[3 * segment + 1] = first + d * math::magnitude(points[3 * segment + 1] - first);
}

void Bezier::StraightenSegment(int segment, const std::string& axis) {
  if (!validSegment(segment, "StraightenSegment")) return;
  const Vec3 first = points[3 * segment];
  for (int i = 3 * segment; i <= 3 * segment + 3; ++i) {
    if (axis == "Z") points[i].x = first.x;
    else if (axis == "Y") points[i].y = first.y;
    else if (axis == "X") points[i].z = first.z;
  }
  UpdateMeshEvent.fire();
}

void Bezier::StraightenCurve(const std::string& axis) {
  // Going forwards matters: each segment starts on an anchor the one before has just levelled, so
  // the whole curve takes the coordinate of point 0.
  for (int s = 0; s < NumSegments(); ++s) StraightenSegment(s, axis);
  UpdateMeshEvent.fire();
}

void Bezier::AddSegment() {
  if (points.size() < 2) return;
  for (int n = 0; n < 3; ++n) {
    const Vec3 last = points[points.size() - 1];
    const Vec3 before = points[points.size() - 2];
    // Repeats the last spacing, which keeps the join smooth. After (30, 20, 0) and (40, 0, 0) come
    // (50, -20, 0), (60, -40, 0) and (70, -60, 0).
    points.push_back(2.0f * last - before);
  }
}

void Bezier::RemoveSegment(int segment) {
  if (!validSegment(segment, "RemoveSegment")) return;
  // Keep at least one segment; fewer than four points is no path.
  if (NumPoints() < 7) return;
  // Removes the two handles and the end anchor, so the next segment then starts from this one's
  // first anchor. With 10 points, removing segment 1 erases points 4, 5 and 6.
  const int at = 3 * segment + 1;
  for (int n = 0; n < 3 && at < NumPoints(); ++n) points.erase(points.begin() + at);
}

// The middle of the box round all points, handles included, not their average.
Vec3 Bezier::GetCenterPivot() const {
  if (points.empty()) return Vec3(0.0f);
  Vec3 lo = points.front(), hi = points.front();
  for (const Vec3& p : points) {
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  return (lo + hi) * 0.5f;
}

void Bezier::RotatePoints(int RotationAngle) {
  // Taken once before the loop, because moving points would shift the centre.
  const Vec3 centre = GetCenterPivot();
  const Quat q = math::euler(0.0f, static_cast<float>(RotationAngle), 0.0f);
  for (Vec3& p : points) p = centre + q * (p - centre);
}

std::vector<std::vector<float>> Bezier::ReferenceLengths() const {
  std::vector<std::vector<float>> tables;
  if (points.empty()) return tables;
  Vec3 previous = points.front();
  for (int s = 0; s < NumSegments(); ++s) {
    const std::vector<Vec3> seg = GetPointsInSegment(s);
    std::vector<float> table{0.0f};
    float length = 0.0f;
    // Single precision on purpose: the last sample lands a little past the segment's end.
    for (float t = 0.0f; t < 1.0f;) {
      t += 0.0025f;
      const Vec3 p = GetPoint(seg, t);
      length += math::magnitude(p - previous);
      table.push_back(length);
      // Carried over to the next segment, whose first chord therefore starts at this last sample.
      previous = p;
    }
    tables.push_back(std::move(table));
  }
  return tables;
}

std::vector<std::vector<float>> Bezier::MeshLengthsOnCurve(const std::vector<float>& D, const std::vector<float>& L) {
  std::vector<std::vector<float>> lists;
  NumMeshes = 0;
  NumMeshesPerSegment.clear();
  // One slice position is a mesh without length along the path: nothing can be laid out.
  if (D.size() < 2) {
    log::error("Bezier.MeshLengthsOnCurve: the mesh has no length along its slice axis");
    return lists;
  }
  // i is the next slice within the current copy and r the path length left over after the last
  // slice that fitted. Both outlive a segment, so a copy may span a join. Slices {0, 1, 2} on a
  // length of 5.5 give 0 to 5 and two whole copies; r is 0.5, and the next slice lands 1 - 0.5 =
  // 0.5 into the following segment.
  size_t i = 1;
  float r = 0.0f;
  for (size_t j = 0; j < L.size(); ++j) {
    std::vector<float> list;
    if (j == 0) list.push_back(0.0f);
    int k = 0;
    float c = 0.0f;
    float step = 0.0f;
    bool firstStep = true;
    while (true) {
      // Past the last slice a copy is complete. The next one restarts at slice 1, since its slice
      // 0 is the point just placed. Slices of an unfinished copy stay in the lists but are not
      // counted.
      if (i >= D.size()) {
        ++NumMeshes;
        ++k;
        i = 1;
      }
      step = D[i] - D[i - 1];
      c = ((firstStep && j > 0) ? -r : c) + step;
      firstStep = false;
      if (c < 0.0f) {
        log::warning("currentDistance less than 0. Set Remainder to zero");
        r = 0.0f;
      }
      if (c > 0.0f && c <= L[j]) {
        list.push_back(c);
        ++i;
        continue;
      }
      break;
    }
    lists.push_back(std::move(list));
    NumMeshesPerSegment.push_back(k);
    r = L[j] - (c - step);
  }
  return lists;
}

float Bezier::CalculatetValue(const std::vector<float>& array, float length) {
  const int n = static_cast<int>(array.size());
  if (n == 0) return 0.0f;
  if (n == 1) return 0.0f;
  int best = 0;
  float bestGap = std::numeric_limits<float>::infinity();
  // Finds the nearest entry, the earlier one on a tie. For {0, 1, 3} and length 2 that is index 1;
  // its neighbour is index 2, the fraction between them is 0.5, and the parameter is 0.5 + 0.5 *
  // 0.5 = 0.75.
  for (int i = 0; i < n; ++i) {
    const float gap = std::fabs(array[i] - length);
    if (gap < bestGap) {
      bestGap = gap;
      best = i;
    }
  }
  auto tOf = [n](int i) { return static_cast<double>(i) / static_cast<double>(n - 1); };
  double t;
  if (array[best] == length) {
    t = tOf(best);
  } else {
    const int other = array[best] < length ? best + 1 : best - 1;
    // A length beyond either end takes that end's parameter, and equal neighbours are not divided
    // by.
    if (other < 0 || other >= n || array[other] == array[best]) {
      t = tOf(best);
    } else {
      const int lo = std::min(best, other), hi = std::max(best, other);
      const double f = (static_cast<double>(length) - array[lo]) / (static_cast<double>(array[hi]) - array[lo]);
      t = tOf(lo) + f * (tOf(hi) - tOf(lo));
    }
  }
  // nearbyint follows the default rounding mode, which rounds halves to even.
  return static_cast<float>(std::nearbyint(t * 10000.0) / 10000.0);
}

void Bezier::describe(TypeBuilder<Bezier>& b) {
  b.field("NumMeshesPerSegment", &Bezier::NumMeshesPerSegment)
      .field("NumMeshes", &Bezier::NumMeshes)
      .field("points", &Bezier::points)
      .field("tangent", &Bezier::tangent);
}
