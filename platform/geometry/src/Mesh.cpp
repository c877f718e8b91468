/*
 * Builds, checks, edits and serialises indexed triangle meshes. The asset loader at the end takes
 * a path and either builds a primitive or reads a file. File bytes go through decodeMesh, which
 * compares sizes with the header, fills the channels, runs validate and then computes the bounds.
 * Edits made through the methods here raise the mesh's revision, while direct writes to the public
 * vectors need markDirty or one of the recalculate calls. Tangents are built from the normals, so
 * recalculateNormals has to come before recalculateTangents.
 */
#include "platform/geometry/Mesh.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/core/Asset.h"
#include "platform/core/Files.h"

namespace platform::geometry {

// A default box is a point at the origin, not an empty set, so growing one from it pulls the
// origin in. Start from the first real box instead.
void Bounds::encapsulate(const Bounds& b) {
  Vec3 lo = glm::min(min(), b.min()), hi = glm::max(max(), b.max());
  *this = fromMinMax(lo, hi);
}

// Takes the absolute value of the matrix's 3 × 3 part, so the new half sizes cover all eight
// corners without visiting them. A cube with half size 1 turned 45 degrees about y gets 0.707 +
// 0.707 = 1.414 on x and z and keeps 1 on y.
Bounds Bounds::transformed(const Mat4& m) const {
  Vec3 c = Vec3(m * Vec4(center, 1.0f));
  Vec3 e{0.0f};
  // glm stores columns first, so m[j][i] is how much of input axis j reaches output axis i.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) e[i] += std::abs(m[j][i]) * extents[j];
  return {c, e};
}

// The hook runs while the members are still alive, so it can read backendId. A mesh that was not
// uploaded has nothing to free and is skipped.
Mesh::~Mesh() {
  if (backendId && onRelease) onRelease(*this);
}

// Replaces one triangle list, growing the sub-mesh list when needed: index 2 on an empty mesh
// leaves 0 and 1 as empty lists. A negative sub-mesh is ignored. The indices are not checked
// against the vertices here; validate does that.
void Mesh::setTriangles(std::vector<std::uint32_t> indices, int subMesh) {
  if (subMesh < 0) return;
  if (subMesh >= subMeshCount()) setSubMeshCount(subMesh + 1);
  subMeshes[subMesh] = std::move(indices);
  markDirty();
}

// An unknown sub-mesh yields a shared empty list that lives as long as the program, so the
// reference is valid either way. Changing the number of sub-meshes may move the lists and leave an
// earlier reference dangling.
const std::vector<std::uint32_t>& Mesh::triangles(int subMesh) const {
  static const std::vector<std::uint32_t> none;
  return subMesh >= 0 && subMesh < subMeshCount() ? subMeshes[subMesh] : none;
}

// Empties the geometry but keeps the name, the path and the backend's handle, so the same mesh can
// be refilled and uploaded again.
void Mesh::clear() {
  vertices.clear();
  normals.clear();
  tangents.clear();
  uv.clear();
  uv2.clear();
  subMeshes.clear();
  bounds = {};
  markDirty();
}

void Mesh::recalculateBounds() {
  // Vertices were edited if bounds are asked for again: the backend uploads them anew.
  markDirty();
  // Without vertices there is no first element to start from, so the box falls back to a point at
  // the origin.
  if (vertices.empty()) {
    bounds = {};
    return;
  }
  // Starting at a real vertex keeps the origin out of the box when the mesh lies away from it.
  Vec3 lo = vertices[0], hi = vertices[0];
  for (auto& v : vertices) lo = glm::min(lo, v), hi = glm::max(hi, v);
  bounds = Bounds::fromMinMax(lo, hi);
}

// Sums the face normals at the vertices they share, then normalises. Corners that share an index
// come out smooth, while vertices duplicated at one position keep a hard edge between them.
void Mesh::recalculateNormals() {
  normals.assign(vertices.size(), Vec3(0.0f));
  for (auto& sub : subMeshes)
    for (size_t i = 0; i + 2 < sub.size(); i += 3) {
      auto a = sub[i], b = sub[i + 1], c = sub[i + 2];
      // Skips a broken triangle instead of failing, so this can run on a mesh that validate has
      // not seen.
      if (a >= vertices.size() || b >= vertices.size() || c >= vertices.size()) continue;
      // Left-handed, clockwise front faces: (b - a) × (c - a) points out.
      Vec3 n = glm::cross(vertices[b] - vertices[a], vertices[c] - vertices[a]);
      // The cross product is left unnormalised: its length is twice the triangle's area, so large
      // faces weigh more in the sum.
      normals[a] += n, normals[b] += n, normals[c] += n;
    }
  for (auto& n : normals) n = math::normalized(n);
  markDirty();
}

// Finds the directions in which u and v grow across the triangles, sums them per vertex, then
// makes the tangent perpendicular to the normal.
void Mesh::recalculateTangents() {
  // Without one uv per vertex the old tangents and the revision stay as they were.
  if (uv.size() != vertices.size()) return;
  std::vector<Vec3> tan(vertices.size(), Vec3(0.0f)), bit(vertices.size(), Vec3(0.0f));
  for (auto& sub : subMeshes)
    for (size_t i = 0; i + 2 < sub.size(); i += 3) {
      auto a = sub[i], b = sub[i + 1], c = sub[i + 2];
      if (a >= vertices.size() || b >= vertices.size() || c >= vertices.size()) continue;
      Vec3 e1 = vertices[b] - vertices[a], e2 = vertices[c] - vertices[a];
      Vec2 d1 = uv[b] - uv[a], d2 = uv[c] - uv[a];
      float det = d1.x * d2.y - d2.x * d1.y;
      // The determinant is twice the triangle's signed area in uv space. Near zero the uvs have
      // collapsed to a line or point, give no direction, and would make the division blow up.
      if (std::abs(det) < 1e-12f) continue;
      float r = 1.0f / det;
      // Solves e1 = t·d1.x + s·d1.y and e2 = t·d2.x + s·d2.y. With d1 = (2, 0), d2 = (0, 1) and e1
      // = (4, 0, 0), det is 2 and t is (2, 0, 0), the step in position per unit of u.
      Vec3 t = (e1 * d2.y - e2 * d1.y) * r, s = (e2 * d1.x - e1 * d2.x) * r;
      for (auto k : {a, b, c}) tan[k] += t, bit[k] += s;
    }
  tangents.resize(vertices.size());
  for (size_t i = 0; i < vertices.size(); ++i) {
    // Up stands in for the normal when the mesh has none.
    Vec3 n = i < normals.size() ? normals[i] : Vec3(0, 1, 0);
    // Removing the part along the normal leaves the tangent in the surface plane.
    Vec3 t = math::normalized(tan[i] - n * glm::dot(n, tan[i]));
    // Vertices that gathered no usable tangent get an arbitrary one perpendicular to the normal.
    // The helper axis changes to x when the normal is close to ±y, where a cross product with y
    // would vanish.
    if (t == Vec3(0.0f)) t = math::normalized(glm::cross(n, std::abs(n.y) < 0.9f ? Vec3(0, 1, 0) : Vec3(1, 0, 0)));
    // The sign records whether the uvs are mirrored: cross(n, t) · w points to the side on which v
    // grows.
    float w = glm::dot(glm::cross(n, t), bit[i]) < 0.0f ? -1.0f : 1.0f;
    tangents[i] = Vec4(t, w);
  }
  markDirty();
}

// Stops at the first fault and leaves the error text untouched on success. An empty optional
// channel counts as absent, not as a mismatch.
bool Mesh::validate(std::string& error) const {
  const size_t n = vertices.size();
  auto bad = [&](const char* what) {
    error = "mesh '" + name + "': " + what + " count does not match the " + std::to_string(n) + " vertices";
    return false;
  };
  if (!normals.empty() && normals.size() != n) return bad("normal");
  if (!tangents.empty() && tangents.size() != n) return bad("tangent");
  if (!uv.empty() && uv.size() != n) return bad("uv0");
  if (!uv2.empty() && uv2.size() != n) return bad("uv1");
  for (size_t s = 0; s < subMeshes.size(); ++s) {
    if (subMeshes[s].size() % 3 != 0) {
      error = "mesh '" + name + "': sub-mesh " + std::to_string(s) + " has " +
              std::to_string(subMeshes[s].size()) + " indices, not a multiple of 3";
      return false;
    }
    for (auto i : subMeshes[s])
      if (i >= n) {
        error = "mesh '" + name + "': sub-mesh " + std::to_string(s) + " has index " + std::to_string(i) +
                " out of range (" + std::to_string(n) + " vertices)";
        return false;
      }
  }
  return true;
}

// ---- primitives ------------------------------------------------------------------------------

namespace {
// Last step of the primitives. The normals and uvs must be filled in already, since the tangents
// come from them. The path matches the names the asset loader accepts.
std::shared_ptr<Mesh> finish(std::shared_ptr<Mesh> m, const char* name) {
  m->name = name;
  m->path = std::string("primitives/") + name;
  m->recalculateBounds();
  m->recalculateTangents();
  return m;
}

// Adds a quad with corners a, b, c, d = lower left, lower right, upper right, upper left as seen
// from its front; front faces wind clockwise on screen.
void quad(Mesh& m, Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 n) {
  // Taken before the corners are added, so the indices point at this quad's own four vertices.
  // Sub-mesh 0 must already exist.
  auto base = static_cast<std::uint32_t>(m.vertices.size());
  for (Vec3 p : {a, b, c, d}) m.vertices.push_back(p), m.normals.push_back(n);
  m.uv.insert(m.uv.end(), {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
  // Triangles a, c, b and a, d, c. The second quad of a mesh starts at base 4 and adds 4, 6, 5, 4,
  // 7, 6.
  m.subMeshes[0].insert(m.subMeshes[0].end(), {base, base + 2, base + 1, base, base + 3, base + 2});
}
}  // namespace

// Six quads with separate corners, 24 vertices and 36 indices, so the normals stay flat at the
// edges.
std::shared_ptr<Mesh> Mesh::cube() {
  auto m = std::make_shared<Mesh>();
  m->subMeshes.resize(1);
  const float h = 0.5f;
  for (int axis = 0; axis < 3; ++axis)
    for (float s : {1.0f, -1.0f}) {
      Vec3 n{0.0f};
      n[axis] = s;
      // Seen from outside, u points right and v up; in a left-handed frame that is u × v = -n.
      Vec3 u{0.0f}, v{0.0f};
      u[(axis + 1) % 3] = 1.0f;
      v[(axis + 2) % 3] = 1.0f;
      // The two axes are taken in cyclic order, so u × v is the positive axis. Positive faces
      // therefore need the swap and negative ones do not.
      if (glm::dot(glm::cross(u, v), n) > 0) std::swap(u, v);
      Vec3 c = n * h;
      quad(*m, c - u * h - v * h, c + u * h - v * h, c + u * h + v * h, c - u * h + v * h, n);
    }
  return finish(m, "cube");
}

// Lays out a grid of rings from the top pole to the bottom. The last column repeats the first
// one's positions with u = 1, so the texture does not run backwards across the seam; the default
// sphere has 25 × 17 = 425 vertices.
std::shared_ptr<Mesh> Mesh::sphere(int segments, int rings) {
  auto m = std::make_shared<Mesh>();
  m->subMeshes.resize(1);
  // Fewer than 3 segments or 2 rings would not enclose a volume.
  segments = std::max(segments, 3), rings = std::max(rings, 2);
  for (int r = 0; r <= rings; ++r) {
    float phi = math::kPi * float(r) / float(rings);  // 0 at the top
    for (int s = 0; s <= segments; ++s) {
      float th = 2.0f * math::kPi * float(s) / float(segments);
      Vec3 n{std::sin(phi) * std::cos(th), std::cos(phi), std::sin(phi) * std::sin(th)};
      m->vertices.push_back(n * 0.5f);
      m->normals.push_back(n);
      m->uv.push_back({float(s) / float(segments), 1.0f - float(r) / float(rings)});
    }
  }
  auto& idx = m->subMeshes[0];
  for (int r = 0; r < rings; ++r)
    for (int s = 0; s < segments; ++s) {
      // a and b lie on ring r, with c and d below them on the next ring. With 24 segments, r = 1
      // and s = 0 give 25, 26, 50 and 51. At the poles one triangle of the pair shrinks to
      // practically no area.
      std::uint32_t a = r * (segments + 1) + s, b = a + 1, c = a + segments + 1, d = c + 1;
      idx.insert(idx.end(), {a, b, c, b, d, c});
    }
  return finish(m, "sphere");
}

std::shared_ptr<Mesh> Mesh::cylinder(int segments) {
  auto m = std::make_shared<Mesh>();
  m->subMeshes.resize(1);
  segments = std::max(segments, 3);
  auto& idx = m->subMeshes[0];
  // Side vertices come in pairs, bottom then top, so even indices are at the bottom and odd ones
  // at the top. The seam pair is repeated for its own u.
  for (int s = 0; s <= segments; ++s) {
    float th = 2.0f * math::kPi * float(s) / float(segments);
    Vec3 n{std::cos(th), 0, std::sin(th)};
    for (float y : {-1.0f, 1.0f}) {
      m->vertices.push_back(n * 0.5f + Vec3(0, y, 0));
      m->normals.push_back(n);
      m->uv.push_back({float(s) / float(segments), y > 0 ? 1.0f : 0.0f});
    }
  }
  for (int s = 0; s < segments; ++s) {
    std::uint32_t a = 2 * s, b = a + 1, c = a + 2, d = a + 3;
    idx.insert(idx.end(), {a, b, c, b, d, c});
  }
  // The caps get their own rim vertices because their normals point along y, not outwards. With 24
  // segments the side takes 50 vertices, so the cap centres are 50 and 76.
  for (float y : {-1.0f, 1.0f}) {
    auto centre = static_cast<std::uint32_t>(m->vertices.size());
    m->vertices.push_back({0, y, 0});
    // y doubles as the unit normal, which works because the caps sit at exactly ±1.
    m->normals.push_back({0, y, 0});
    m->uv.push_back({0.5f, 0.5f});
    for (int s = 0; s <= segments; ++s) {
      float th = 2.0f * math::kPi * float(s) / float(segments);
      m->vertices.push_back({0.5f * std::cos(th), y, 0.5f * std::sin(th)});
      m->normals.push_back({0, y, 0});
      m->uv.push_back({0.5f + 0.5f * std::cos(th), 0.5f + 0.5f * std::sin(th)});
    }
    for (int s = 0; s < segments; ++s) {
      std::uint32_t a = centre + 1 + s, b = a + 1;
      // The caps face opposite ways, so their triangles wind in opposite orders.
      if (y > 0) idx.insert(idx.end(), {centre, b, a});
      else idx.insert(idx.end(), {centre, a, b});
    }
  }
  return finish(m, "cylinder");
}

std::shared_ptr<Mesh> Mesh::plane(int divisions) {
  auto m = std::make_shared<Mesh>();
  m->subMeshes.resize(1);
  divisions = std::max(divisions, 1);
  for (int z = 0; z <= divisions; ++z)
    for (int x = 0; x <= divisions; ++x) {
      float u = float(x) / float(divisions), v = float(z) / float(divisions);
      m->vertices.push_back({(u - 0.5f) * 10.0f, 0.0f, (v - 0.5f) * 10.0f});
      m->normals.push_back({0, 1, 0});
      m->uv.push_back({u, v});
    }
  auto& idx = m->subMeshes[0];
  for (int z = 0; z < divisions; ++z)
    for (int x = 0; x < divisions; ++x) {
      std::uint32_t a = z * (divisions + 1) + x, b = a + 1, c = a + divisions + 1, d = c + 1;
      // Rows advance along +z, and this order makes the faces point up. With 10 divisions, z = 1
      // and x = 2 give a = 13, b = 14, c = 24 and d = 25.
      idx.insert(idx.end(), {a, c, b, b, c, d});
    }
  return finish(m, "plane");
}

// ---- file format -----------------------------------------------------------------------------

namespace {
constexpr char kMagic[4] = {'T', 'M', 'S', 'H'};
constexpr std::uint32_t kVersion = 1;
constexpr std::uint32_t kNormals = 1, kTangents = 2, kUv0 = 4, kUv1 = 8;

// Copies the values as they lie in memory, so the file's little-endian order relies on a
// little-endian host.
template <class T> void put(std::vector<std::uint8_t>& out, const T* data, size_t count) {
  auto* p = reinterpret_cast<const std::uint8_t*>(data);
  out.insert(out.end(), p, p + count * sizeof(T));
}
void putU32(std::vector<std::uint8_t>& out, std::uint32_t v) { put(out, &v, 1); }

struct Reader {
  const std::uint8_t* p;
  const std::uint8_t* end;
  bool get(void* dst, size_t bytes) {
    // Compares with the bytes left before moving, so p cannot pass end and a failed read consumes
    // nothing.
    if (static_cast<size_t>(end - p) < bytes) return false;
    if (bytes) std::memcpy(dst, p, bytes);  // an empty channel may hand a null pointer
    p += bytes;
    return true;
  }
  bool u32(std::uint32_t& v) { return get(&v, 4); }
  size_t left() const { return static_cast<size_t>(end - p); }
};
}  // namespace

// Turns a mesh into file bytes without validating it; writeMeshFile does that first, other callers
// must do so themselves.
std::vector<std::uint8_t> encodeMesh(const Mesh& m) {
  std::vector<std::uint8_t> out;
  const size_t n = m.vertices.size();
  // A channel is flagged when it has one entry per vertex, otherwise it is left out. A primitive
  // has normals, tangents and uv0, so its flags are 1 + 2 + 4 = 7.
  std::uint32_t flags = (m.normals.size() == n && n ? kNormals : 0) | (m.tangents.size() == n && n ? kTangents : 0) |
                        (m.uv.size() == n && n ? kUv0 : 0) | (m.uv2.size() == n && n ? kUv1 : 0);
  for (char c : kMagic) out.push_back(static_cast<std::uint8_t>(c));
  putU32(out, kVersion);
  putU32(out, static_cast<std::uint32_t>(n));
  putU32(out, flags);
  putU32(out, static_cast<std::uint32_t>(m.subMeshes.size()));
  for (auto& s : m.subMeshes) putU32(out, static_cast<std::uint32_t>(s.size()));
  // glm vectors are tightly packed floats; a cast of data() stays valid for an empty mesh.
  auto floats = [](const auto& v) { return reinterpret_cast<const float*>(v.data()); };
  put(out, floats(m.vertices), n * 3);
  if (flags & kNormals) put(out, floats(m.normals), n * 3);
  if (flags & kTangents) put(out, floats(m.tangents), n * 4);
  if (flags & kUv0) put(out, floats(m.uv), n * 2);
  if (flags & kUv1) put(out, floats(m.uv2), n * 2);
  for (auto& s : m.subMeshes) put(out, s.data(), s.size());
  return out;
}

// Checks the header and the total size first, then copies, then checks the content. On failure it
// returns null with the error set.
std::shared_ptr<Mesh> decodeMesh(const std::uint8_t* data, std::size_t size, const std::string& name,
                                 std::string& error) {
  Reader r{data, data + size};
  char magic[4];
  std::uint32_t version = 0, n = 0, flags = 0, subCount = 0;
  auto fail = [&](const std::string& why) -> std::shared_ptr<Mesh> {
    error = "mesh '" + name + "': " + why;
    return nullptr;
  };
  if (!r.get(magic, 4) || std::memcmp(magic, kMagic, 4) != 0) return fail("not a mesh file (no TMSH header)");
  if (!r.u32(version) || version != kVersion) return fail("unsupported mesh file version " + std::to_string(version));
  if (!r.u32(n) || !r.u32(flags) || !r.u32(subCount)) return fail("file is truncated");
  // Sizes are checked against the bytes left before anything is allocated.
  if (subCount > r.left() / 4) return fail("file is truncated");
  std::vector<std::uint32_t> counts(subCount);
  std::uint64_t totalIndices = 0;
  for (auto& c : counts) {
    // This read cannot fail, since the check above found four bytes for each count.
    r.u32(c);
    totalIndices += c;
  }
  std::uint64_t floatsPerVertex = 3 + (flags & kNormals ? 3 : 0) + (flags & kTangents ? 4 : 0) +
                                  (flags & kUv0 ? 2 : 0) + (flags & kUv1 ? 2 : 0);
  // The 64-bit sums cannot wrap for 32-bit counts. An encoded cube has 24 × 12 × 4 + 36 × 4 = 1296
  // bytes left here. Extra bytes at the end are refused as well.
  if (std::uint64_t(n) * floatsPerVertex * 4 + totalIndices * 4 != r.left())
    return fail("file size does not match its header");
  auto m = std::make_shared<Mesh>();
  m->name = name;
  m->vertices.resize(n);
  r.get(m->vertices.data(), n * 12);
  if (flags & kNormals) m->normals.resize(n), r.get(m->normals.data(), n * 12);
  if (flags & kTangents) m->tangents.resize(n), r.get(m->tangents.data(), n * 16);
  if (flags & kUv0) m->uv.resize(n), r.get(m->uv.data(), n * 8);
  if (flags & kUv1) m->uv2.resize(n), r.get(m->uv2.data(), n * 8);
  m->subMeshes.resize(subCount);
  for (std::uint32_t s = 0; s < subCount; ++s) {
    m->subMeshes[s].resize(counts[s]);
    r.get(m->subMeshes[s].data(), size_t(counts[s]) * 4);
  }
  if (!m->validate(error)) return nullptr;
  // A NaN or infinite vertex would reach the renderer's bounds and the physics' triangles.
  auto finiteAll = [](const auto& list) {
    for (const auto& v : list)
      for (int i = 0; i < v.length(); ++i)
        if (!std::isfinite(v[i])) return false;
    return true;
  };
  if (!finiteAll(m->vertices)) return fail("a vertex position is not a finite number");
  if (!finiteAll(m->normals) || !finiteAll(m->tangents) || !finiteAll(m->uv) || !finiteAll(m->uv2))
    return fail("a normal, tangent or texture coordinate is not a finite number");
  m->recalculateBounds();
  return m;
}

// Names the mesh after the file without folder and last extension: "models/car.body.mesh" becomes
// "car.body". Without a slash, npos + 1 wraps to 0 and the whole string is used.
std::shared_ptr<Mesh> readMeshFile(const std::string& file, std::string& error) {
  std::vector<std::uint8_t> bytes;
  if (!readWholeFile(file, bytes)) {
    error = "cannot open mesh file " + file;
    return nullptr;
  }
  std::string name = file.substr(file.find_last_of('/') + 1);
  if (auto dot = name.rfind('.'); dot != std::string::npos) name.resize(dot);
  auto m = decodeMesh(bytes.data(), bytes.size(), name, error);
  if (!m) error = file + ": " + error;
  return m;
}

bool writeMeshFile(const Mesh& mesh, const std::string& file, std::string& error) {
  // Checked before the file is opened, because opening truncates it: an invalid mesh leaves an
  // existing file as it was.
  if (!mesh.validate(error)) return false;
  auto bytes = encodeMesh(mesh);
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  if (!out || !out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()))) {
    error = "cannot write mesh file " + file;
    return false;
  }
  return true;
}

namespace {
// Meshes load wherever the geometry is linked in, with or without the renderer.
const bool g_meshLoader = [] {
  // "primitives/cube", "primitives/sphere", "primitives/cylinder", "primitives/plane" name the
  // built-in shapes; anything else is a mesh file.
  AssetDatabase::get().registerLoader<Mesh>([](const std::string& path, std::string& error) -> std::shared_ptr<Mesh> {
    std::shared_ptr<Mesh> m;
    // Built-in names are compared first, so a file stored under one of these paths is not looked
    // up.
    if (path == "primitives/cube") m = Mesh::cube();
    else if (path == "primitives/sphere") m = Mesh::sphere();
    else if (path == "primitives/cylinder") m = Mesh::cylinder();
    else if (path == "primitives/plane") m = Mesh::plane();
    else m = readMeshFile(AssetDatabase::get().resolve(path), error);
    // The requested path is stored, not the resolved one; decodeMesh leaves it unset.
    if (m) m->path = path;
    return m;
  });
  return true;
}();
}  // namespace

}  // namespace platform::geometry
