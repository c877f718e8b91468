/*
 * Samples, checks and serialises square height grids, and places them in the world. A terrain
 * asset is read whole by the loader and unpacked by decodeTerrainData, which turns 16-bit steps
 * back into metres. TerrainFrame::of reduces an object's pose to a position, a turn about y and a
 * positive scale. A world point goes through toGrid first, and the result is what sampleHeight
 * takes.
 */
#include "platform/geometry/TerrainData.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/Files.h"
#include "platform/core/Transform.h"
#include "stb_image.h"

// The zlib coder inside the stb image writer; its header keeps it in the implementation part.
extern "C" unsigned char* stbi_zlib_compress(unsigned char* data, int data_len, int* out_len, int quality);

namespace platform::geometry {

namespace {
void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  // Shifting byte by byte fixes the order whatever the host uses: 8193 is written as 01 20 00 00
  // in hex.
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void putF(std::vector<std::uint8_t>& out, float f) {
  std::uint32_t v;
  // memcpy takes the float's bits as they are, without breaking the aliasing rules.
  std::memcpy(&v, &f, 4);
  put32(out, v);
}
// Works at unaligned addresses. The caller must make sure that four bytes are there.
std::uint32_t get32(const std::uint8_t* p) {
  return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}
float getF(const std::uint8_t* p) {
  std::uint32_t v = get32(p);
  float f;
  std::memcpy(&f, &v, 4);
  return f;
}
}  // namespace

// ---- data ----------------------------------------------------------------------------------------

bool TerrainData::sampleHeight(float x, float z, float& height) const {
  if (resolution < 2 || cellSize <= 0 || heights.size() != std::size_t(resolution) * resolution) return false;
  const float fx = x / cellSize, fz = z / cellSize, last = float(resolution - 1);
  // Written as a negated test so that a NaN coordinate fails too.
  if (!(fx >= 0 && fz >= 0 && fx <= last && fz <= last)) return false;
  // A point on the far edge belongs to the last cell. With resolution 3 and cell size 2, x = 4
  // gives fx = 2, i = 1 and u = 1.
  int i = std::min(static_cast<int>(fx), resolution - 2), j = std::min(static_cast<int>(fz), resolution - 2);
  float u = fx - float(i), v = fz - float(j);
  // With a, b, c, d = 0, 1, 2, 5 and u = v = 0.75 the point is past the diagonal: 5 - 3 × 0.25 - 4
  // × 0.25 = 3.25. On the diagonal both formulas agree, so there is no step.
  float a = at(i, j), b = at(i + 1, j), c = at(i, j + 1), d = at(i + 1, j + 1);
  // The diagonal runs from b = (i + 1, j) to c = (i, j + 1).
  if (u + v <= 1.0f) height = a + (b - a) * u + (c - a) * v;
  else height = d + (c - d) * (1.0f - u) + (b - d) * (1.0f - v);
  return true;
}

// Takes the slope between the samples on either side, or one-sided at the border, divided by their
// real distance. A rise of 1 per metre along x gives (-1, 1, 0) before normalising. It needs a
// resolution of at least 2 and a sample inside the grid.
Vec3 TerrainData::normalAt(int x, int z) const {
  int x0 = std::max(x - 1, 0), x1 = std::min(x + 1, resolution - 1);
  int z0 = std::max(z - 1, 0), z1 = std::min(z + 1, resolution - 1);
  float dx = (at(x1, z) - at(x0, z)) / (float(x1 - x0) * cellSize);
  float dz = (at(x, z1) - at(x, z0)) / (float(z1 - z0) * cellSize);
  return math::normalized(Vec3(-dx, 1.0f, -dz));
}

bool TerrainData::validate(std::string& error) const {
  // The negated comparison refuses a NaN cell size as well.
  if (resolution < 2 || !(cellSize > 0) || heights.size() != std::size_t(resolution) * resolution) {
    error = "terrain '" + path + "': needs at least 2 × 2 samples, a positive cell size and one height per sample";
    return false;
  }
  for (float h : heights)
    if (!std::isfinite(h)) {
      error = "terrain '" + path + "': a height is not a finite number";
      return false;
    }
  return true;
}

// Stores heights as whole steps above the lowest one, so the error is about half a step at most.
// The default step of 0.005 covers 327.675 m; a range of 1000 m raises it to about 0.0153.
std::vector<std::uint8_t> encodeTerrainData(const TerrainData& d, float step) {
  float lo = d.heights.empty() ? 0.0f : *std::min_element(d.heights.begin(), d.heights.end());
  float hi = d.heights.empty() ? 0.0f : *std::max_element(d.heights.begin(), d.heights.end());
  // The step grows when the range would not fit in 16 bits.
  step = std::max(step, (hi - lo) / 65535.0f);
  std::vector<std::uint8_t> raw(d.heights.size() * 2);
  for (std::size_t i = 0; i < d.heights.size(); ++i) {
    // With lo = 10 and step 0.005, a height of 12.503 is 500.6 steps, is stored as 501 and reads
    // back as 12.505.
    long q = std::lround((d.heights[i] - lo) / step);
    auto s = static_cast<std::uint16_t>(std::clamp(q, 0L, 65535L));
    raw[2 * i] = static_cast<std::uint8_t>(s & 0xff);
    raw[2 * i + 1] = static_cast<std::uint8_t>(s >> 8);
  }
  int zlen = 0;
  unsigned char* z = stbi_zlib_compress(raw.data(), static_cast<int>(raw.size()), &zlen, 8);
  std::vector<std::uint8_t> out = {'T', 'R', 'H', 'F'};
  put32(out, 1);
  put32(out, static_cast<std::uint32_t>(d.resolution));
  putF(out, d.cellSize);
  putF(out, lo);
  putF(out, step);
  put32(out, static_cast<std::uint32_t>(zlen));
  if (z) out.insert(out.end(), z, z + zlen);
  // The compressed buffer is this function's to release once copied; free accepts null.
  std::free(z);
  return out;
}

std::shared_ptr<TerrainData> decodeTerrainData(const std::uint8_t* p, std::size_t size, const std::string& name,
                                               std::string& error) {
  auto fail = [&](const std::string& why) -> std::shared_ptr<TerrainData> {
    error = "terrain file " + name + ": " + why;
    return nullptr;
  };
  // The header takes 28 bytes: the tag and six 32-bit fields. Testing the size first keeps the
  // reads below in range.
  if (size < 28 || std::memcmp(p, "TRHF", 4) != 0) return fail("not a terrain file");
  if (get32(p + 4) != 1) return fail("unknown version " + std::to_string(get32(p + 4)));
  std::uint32_t res = get32(p + 8), zlen = get32(p + 24);
  float cell = getF(p + 12), lo = getF(p + 16), step = getF(p + 20);
  // The upper limit caps the sample buffer at 134,250,498 bytes, which still fits the int that the
  // decoder takes.
  if (res < 2 || res > 8193) return fail("resolution " + std::to_string(res) + " is outside 2 … 8193");
  if (!(cell > 0) || !std::isfinite(lo) || !(step > 0)) return fail("cell size, base or step is not valid");
  // The size is known to be at least 28, so the subtraction cannot wrap.
  if (zlen > size - 28) return fail("truncated");
  auto d = std::make_shared<TerrainData>();
  d->path = name;
  d->resolution = static_cast<int>(res);
  d->cellSize = cell;
  std::vector<char> raw(std::size_t(res) * res * 2);
  int got = stbi_zlib_decode_buffer(raw.data(), static_cast<int>(raw.size()), reinterpret_cast<const char*>(p + 28),
                                    static_cast<int>(zlen));
  // The decoder returns the number of bytes written, or -1 on failure, so damaged and short data
  // both fail this test.
  if (got != static_cast<int>(raw.size())) return fail("the height samples are damaged or short");
  d->heights.resize(std::size_t(res) * res);
  for (std::size_t i = 0; i < d->heights.size(); ++i) {
    // char may be signed; going through uint8_t keeps a byte such as 0xff from being
    // sign-extended.
    auto s = std::uint16_t(std::uint8_t(raw[2 * i])) | std::uint16_t(std::uint8_t(raw[2 * i + 1])) << 8;
    d->heights[i] = lo + float(s) * step;
  }
  return d;
}

namespace {
const bool g_loader = [] {
  AssetDatabase::get().registerLoader<TerrainData>(
      [](const std::string& path, std::string& error) -> std::shared_ptr<TerrainData> {
        std::vector<std::uint8_t> bytes;
        if (!readWholeFile(AssetDatabase::get().resolve(path), bytes)) {
          error = "terrain file " + path + " cannot be opened";
          return nullptr;
        }
        // The unresolved path becomes the asset's path and appears in error texts.
        return decodeTerrainData(bytes.data(), bytes.size(), path, error);
      });
  return true;
}();
}  // namespace

TerrainFrame TerrainFrame::of(const Transform& t) {
  TerrainFrame f;
  f.origin = t.position();
  const Quat q = t.rotation();
  const Vec3 s = t.lossyScale();
  f.valid = std::isfinite(f.origin.x) && std::isfinite(f.origin.y) && std::isfinite(f.origin.z) &&
            std::isfinite(q.w) && std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z);
  for (int i = 0; i < 3; ++i) {
    // An axis scaled to almost nothing would leave the matrix without a usable inverse.
    f.valid = f.valid && std::isfinite(s[i]) && std::abs(s[i]) > 1e-6f;
    f.mirrored = f.mirrored || s[i] < 0;
    f.scale[i] = std::abs(s[i]);
  }
  // Both matrices are still the identity here, so callers must look at valid before using toGrid.
  if (!f.valid) return f;
  // The turn about y, read from where the object's forward (or, looking straight up or down,
  // its right) points across the ground.
  const Vec3 fwd = q * math::kForward, right = q * math::kRight;
  // The limit corresponds to a tilt of about 0.26 degrees, which leaves room for rounding in the
  // rotation.
  f.tilted = (q * math::kUp).y < 0.99999f;
  // A forward of (1, 0, 0) gives atan2(1, 0), a turn of 90 degrees.
  float yaw = std::abs(fwd.x) + std::abs(fwd.z) > 1e-4f ? std::atan2(fwd.x, fwd.z) : std::atan2(-right.z, right.x);
  f.yaw = glm::angleAxis(yaw, math::kUp);
  // Applied from right to left: scale, turn, then move. The cell size is not included, so grid
  // coordinates are distances, not sample numbers.
  f.gridToWorld = glm::translate(Mat4(1.0f), f.origin) * glm::mat4_cast(f.yaw) * glm::scale(Mat4(1.0f), f.scale);
  f.worldToGrid = glm::inverse(f.gridToWorld);
  return f;
}

// The invalid case comes first because tilted is not worked out for it, and the combined case must
// precede the single ones to be reached.
std::string TerrainFrame::problem(const std::string& who) const {
  if (!valid) return who + ": a terrain needs a finite pose and a non-zero scale; it is left out";
  if (tilted && mirrored)
    return who + ": a terrain stays level and unmirrored; only its turn about y and the size of its scale are used";
  if (tilted) return who + ": a terrain stays level; only its turn about y is used";
  if (mirrored) return who + ": a terrain is not mirrored; its negative scale is used as positive";
  return {};
}

}  // namespace platform::geometry
