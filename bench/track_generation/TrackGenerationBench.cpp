// Track generation for 0.5, 1 and 2 km of gently curving track with a 2 000-vertex base mesh
// (auto split on), against a plain copy of the bytes that generation writes.
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include <sys/resource.h>

#include "common/RatioReporter.h"
#include "platform/core/Core.h"
#include "world/SMR_MeshGenerationProfile.h"
#include "world/Spline.h"
#include "world/SplineMeshRenderer.h"

using namespace platform;
using namespace Varnock::Splines;

namespace {

// 100 × 20 vertices over 4 m of width and 2 m of length.
std::shared_ptr<SplineMesh> gridMesh() {
  auto m = std::make_shared<SplineMesh>();
  m->name = "Grid2000";
  const int cols = 100, rows = 20;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) {
      // Dividing by cols - 1 puts the first column at -2 and the last, c = 99, at exactly +2. The
      // rows reach 2 m in the same way.
      const float x = -2.0f + 4.0f * static_cast<float>(c) / (cols - 1);
      const float z = 2.0f * static_cast<float>(r) / (rows - 1);
      m->vertices.emplace_back(x, 0.1f * std::sin(x * 3.0f), z);
      m->normals.emplace_back(0.0f, 1.0f, 0.0f);
      m->tangents.emplace_back(1.0f, 0.0f, 0.0f, 1.0f);
      m->uv.emplace_back(static_cast<float>(c) / (cols - 1), 0.0f);
    }
  std::vector<std::uint32_t> tri;
  for (int r = 0; r + 1 < rows; ++r)
    for (int c = 0; c + 1 < cols; ++c) {
      // The corners of one grid cell: for r = 0, c = 0 they are 0, 1, 100 and 101. Both triangles,
      // 0-100-1 and 1-100-101, wind the same way. The whole grid has 99 × 19 cells, or 3762
      // triangles.
      const std::uint32_t a = r * cols + c, b = a + 1, d = a + cols, e = d + 1;
      tri.insert(tri.end(), {a, d, b, b, d, e});
    }
  m->setTriangles(tri, 0);
  return m;
}

// Curves of 25 m swinging gently left and right and climbing a little.
void layTrack(Spline& s, float metres) {
  const int curves = static_cast<int>(std::round(metres / 25.0f));
  std::vector<Vec3> p;
  for (int k = 0; k <= curves; ++k) {
    // Joints lie 25 m apart along z, swing at most 6 m to either side and rise 0.125 m per curve.
    const Vec3 joint(6.0f * std::sin(0.35f * k), 0.005f * 25.0f * k, 25.0f * k);
    p.push_back(joint);
    // Neighbouring curves share a joint, so each curve adds three points and the last joint closes
    // the list: 500 m gives 20 curves and 61 points.
    if (k < curves) {
      p.push_back(joint + Vec3(0, 0, 8));
      p.push_back(joint + Vec3(0, 0, 17));
    }
  }
  s.SetControlPointsPositions(p);
  s.ResetRotations();
  // One mode per joint, hence one more than the number of curves.
  s.SetModes(std::vector<BezierHandlesAlignment>(curves + 1, BezierHandlesAlignment::Automatic));
  s.ResetNormals();
  s.UpdateAllHandlesAligment();
}

struct Scene {
  // Owns the scene that renderer points into. Assigning an empty Scene destroys the engine, after
  // which the old renderer pointer must not be used.
  std::unique_ptr<Engine> engine;
  SplineMeshRenderer* renderer = nullptr;
};

// Stops short of giving the renderer its profile. That call triggers the generation, so the
// callers make it themselves where they want it timed or untimed.
Scene makeScene(float metres, const std::shared_ptr<SMR_MeshGenerationProfile>& profile) {
  Scene sc;
  sc.engine = std::make_unique<Engine>(EngineConfig{"", 0.02f, 8, false});
  SceneObject* o = sc.engine->createObject("Track");
  auto* spline = o->addComponent<Spline>();
  layTrack(*spline, metres);
  sc.renderer = o->addComponent<SplineMeshRenderer>();
  sc.renderer->SetAutoSplit(true);
  (void)profile;
  return sc;
}

std::shared_ptr<SMR_MeshGenerationProfile> profile() {
  // Built once and shared by every scene. Generate first calls this while its timer is paused, so
  // building the grid mesh isn't counted.
  static auto p = [] {
    auto pr = std::make_shared<SMR_MeshGenerationProfile>();
    pr->baseMeshLODS.push_back(gridMesh());
    return pr;
  }();
  return p;
}

// Every byte generation wrote into the visible meshes of every piece.
std::vector<std::uint8_t> outputBytes(Engine& engine) {
  std::vector<std::uint8_t> bytes;
  auto append = [&](const void* data, size_t n) {
    const auto* b = static_cast<const std::uint8_t*>(data);
    bytes.insert(bytes.end(), b, b + n);
  };
  // Searches the whole engine and not just the first renderer, because auto split can spread the
  // track over several pieces.
  for (auto* r : engine.findObjectsOfType<SplineMeshRenderer>(true))
    for (auto& out : r->GeneratedMeshes()) {
      const SplineMesh& m = *out->HeldMesh();
      append(m.vertices.data(), m.vertices.size() * sizeof(Vec3));
      append(m.normals.data(), m.normals.size() * sizeof(Vec3));
      append(m.tangents.data(), m.tangents.size() * sizeof(Vec4));
      append(m.uv.data(), m.uv.size() * sizeof(Vec2));
      append(m.uv2.data(), m.uv2.size() * sizeof(Vec2));
      for (auto& sub : m.subMeshes) append(sub.data(), sub.size() * sizeof(std::uint32_t));
    }
  return bytes;
}

// The count is a running total for the whole process, so callers take the difference of two
// readings.
long minorFaults() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_minflt;
}

void Generate(benchmark::State& state) {
  const float metres = static_cast<float>(state.range(0));
  log::setEcho(false);
  // Holds the size of the output in bytes, taken from the latest iteration.
  size_t vertices = 0;
  long faults = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // Each iteration needs a fresh scene, so that generation starts from nothing every time.
    Scene sc = makeScene(metres, profile());
    const long before = minorFaults();
    state.ResumeTiming();
    sc.renderer->SetMeshGenerationProfile(profile());
    state.PauseTiming();
    faults += minorFaults() - before;
    vertices = outputBytes(*sc.engine).size();
    // Frees the scene while the timer is paused, which keeps its destruction out of the result.
    sc = Scene{};
    state.ResumeTiming();
  }
  state.counters["output_MB"] = static_cast<double>(vertices) / 1e6;
  // Fresh pages the generation itself touched (the copy's destination is touched before it is timed).
  state.counters["faults_per_m"] =
      static_cast<double>(faults) / (static_cast<double>(state.iterations()) * static_cast<double>(metres));
}

// FNV-1a of the output of each length, printed so that two builds can be seen to generate the same bytes.
std::map<int, std::uint64_t> g_checksums;

std::uint64_t checksum(const std::vector<std::uint8_t>& bytes) {
  // The starting value is also the result for empty output. The products wrap modulo 2^64, as the
  // hash intends.
  std::uint64_t h = 14695981039346656037ull;
  for (std::uint8_t b : bytes) h = (h ^ b) * 1099511628211ull;
  return h;
}

// Generates the track once, untimed, and records its checksum on the way. If a filter leaves this
// benchmark out, main has no checksum to print for that length.
void CopyOutput(benchmark::State& state) {
  const float metres = static_cast<float>(state.range(0));
  log::setEcho(false);
  Scene sc = makeScene(metres, profile());
  sc.renderer->SetMeshGenerationProfile(profile());
  const std::vector<std::uint8_t> src = outputBytes(*sc.engine);
  g_checksums[static_cast<int>(state.range(0))] = checksum(src);
  std::vector<std::uint8_t> dst(src.size());
  for (auto _ : state) {
    std::memcpy(dst.data(), src.data(), src.size());
    // Together with the line below, this keeps the compiler from dropping a copy whose result
    // isn't read.
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
  state.counters["output_MB"] = static_cast<double>(src.size()) / 1e6;
}

// MinTime adds "/min_time:2.000" to the benchmark's name. main looks the results up by that full
// name, so the two have to change together.
BENCHMARK(Generate)->Arg(500)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(CopyOutput)->Arg(500)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // Both benchmarks report milliseconds per iteration.
  auto ms = [&](const char* name) { return reporter.median(name); };
  std::printf("\nratios of medians (same run):\n");
  const double base = ms("Generate/500/min_time:2.000") / 500.0;
  for (int m : {500, 1000, 2000}) {
    const std::string g = "Generate/" + std::to_string(m) + "/min_time:2.000";
    const std::string c = "CopyOutput/" + std::to_string(m);
    // In milliseconds, printed as microseconds: 10 ms for 500 m is 0.02 ms, or 20 us, per metre. A
    // ratio near 1 to the 500 m figure means the cost grows in line with the length.
    const double perMetre = ms(g.c_str()) / m;
    std::printf("  %4d m: %8.1f us per metre, %5.2fx the cost per metre of 500 m, %7.1fx a memcpy of the output\n", m,
                perMetre * 1e3, base > 0 ? perMetre / base : 0.0, ms(c.c_str()) > 0 ? ms(g.c_str()) / ms(c.c_str()) : 0.0);
  }
  for (auto& [m, h] : g_checksums) std::printf("  %4d m: output checksum %016llx\n", m, static_cast<unsigned long long>(h));
  benchmark::Shutdown();
  return 0;
}
