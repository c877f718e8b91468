#pragma once
// Runs the registered benchmarks and prints, after the usual table, the ratios between pairs of
// them measured in the same run (the machines are shared and noisy; ratios travel better).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace bench {

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> cpuNsPerIteration;
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs)
      if (r.run_type == Run::RT_Iteration || r.aggregate_name == "median")
        cpuNsPerIteration[r.benchmark_name()] = r.GetAdjustedCPUTime();
    ConsoleReporter::ReportRuns(runs);
  }
};

// pairs: {label, numerator benchmark name, denominator benchmark name}
inline int runWithRatios(int argc, char** argv,
                         const std::vector<std::tuple<std::string, std::string, std::string>>& pairs) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nratios (same run):\n");
  for (auto& [label, num, den] : pairs) {
    auto a = reporter.cpuNsPerIteration.find(num), b = reporter.cpuNsPerIteration.find(den);
    if (a == reporter.cpuNsPerIteration.end() || b == reporter.cpuNsPerIteration.end() || b->second <= 0) continue;
    std::printf("  %-48s %8.2fx\n", label.c_str(), a->second / b->second);
  }
  benchmark::Shutdown();
  return 0;
}

}  // namespace bench
